// Per-row cost of each conversion kernel and each packing kernel, on a 4K row
// of natural-looking input (hot in cache, as in the program's row loop, and
// in a pixel row from pm_allocrow, as the program's is), beside the floor
// each is judged against, measured in the same run:
//   store floor  memset of the 46 KB pixel row that a conversion writes
//   copy floor   memcpy of the 46 KB pixel row that the packing reads
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "convert_yuv_row.h"
#include "pack_bytes.h"
#include "tolvex.h"

const pm_program_info pm_program = {"kernels_bench", "0", "Times the row kernels."};

static const int width = 3840;

// A pixel row as the program has it.
struct pixel_row {
    pixel* pixels = static_cast<pixel*>(pm_allocrow(width, sizeof(pixel)));
    pixel_row() { memset(pixels, 0, width * sizeof(pixel)); }
    pixel_row(const pixel_row&) = delete;
    pixel_row& operator=(const pixel_row&) = delete;
    ~pixel_row() { pm_freerow(pixels); }
};

static std::vector<uint8_t> input_row() {
    std::vector<uint8_t> yuv(2 * width);
    std::mt19937 random(1);
    for (size_t i = 0; i < yuv.size(); ++i)
        yuv[i] = static_cast<uint8_t>(i % 2 ? 16 + random() % 220 : 100 + random() % 56);
    return yuv;
}

static void convert(benchmark::State& state, yuv_row_kernel kernel) {
    const std::vector<uint8_t> yuv = input_row();
    pixel_row row;
    for (auto _ : state) {
        kernel(yuv.data(), width, row.pixels, bt601_matrix);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static void store_floor(benchmark::State& state) {
    pixel_row row;
    for (auto _ : state) {
        benchmark::DoNotOptimize(row.pixels);
        memset(row.pixels, 0, width * sizeof(pixel));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static void pack(benchmark::State& state, pm_pack_kernel kernel) {
    pixel_row row;
    convert_yuv_row_c(input_row().data(), width, row.pixels, bt601_matrix);
    std::vector<uint8_t> out(3 * width);
    for (auto _ : state) {
        kernel(&row.pixels[0].r, 3 * width, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static void copy_floor(benchmark::State& state) {
    pixel_row row, copy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(row.pixels);
        memcpy(copy.pixels, row.pixels, width * sizeof(pixel));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

// Besides the mean and median, each benchmark reports its fastest
// repetition: on a shared machine, load from elsewhere only ever adds time,
// so with the repetitions of all benchmarks interleaved
// (--benchmark_enable_random_interleaving) the fastest ones compare each
// kernel with its floor under the same, quietest conditions.
static double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

static int register_all() {
    std::vector<benchmark::internal::Benchmark*> all;
    all.push_back(benchmark::RegisterBenchmark("convert/floor", store_floor));
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i]))
            all.push_back(benchmark::RegisterBenchmark((std::string("convert/") + pm_kernel_names[i]).c_str(), convert,
                                                       yuv_row_kernels[i]));
    all.push_back(benchmark::RegisterBenchmark("pack/floor", copy_floor));
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i]))
            all.push_back(benchmark::RegisterBenchmark((std::string("pack/") + pm_kernel_names[i]).c_str(), pack,
                                                       pm_pack_kernels[i]));
    for (benchmark::internal::Benchmark* b : all) b->ComputeStatistics("min", fastest);
    return 0;
}
static const int registered = register_all();

BENCHMARK_MAIN();
