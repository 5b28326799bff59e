// Per-row cost of each conversion kernel and each packing kernel, on a 4K row
// of natural-looking input (hot in cache, as in the program's row loop),
// beside the floor each is judged against, measured in the same run:
//   store floor  memset of the 46 KB pixel row that a conversion writes
//   copy floor   memcpy of the 46 KB pixel row that the packing reads
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "convert_yuv_row.h"
#include "pack_bytes.h"

static const int width = 3840;

static std::vector<uint8_t> input_row() {
    std::vector<uint8_t> yuv(2 * width);
    std::mt19937 random(1);
    for (size_t i = 0; i < yuv.size(); ++i)
        yuv[i] = static_cast<uint8_t>(i % 2 ? 16 + random() % 220 : 100 + random() % 56);
    return yuv;
}

static void convert(benchmark::State& state, yuv_row_kernel kernel) {
    const std::vector<uint8_t> yuv = input_row();
    std::vector<pixel> row(width);
    for (auto _ : state) {
        kernel(yuv.data(), width, row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static void store_floor(benchmark::State& state) {
    std::vector<pixel> row(width);
    for (auto _ : state) {
        benchmark::DoNotOptimize(row.data());
        memset(row.data(), 0, row.size() * sizeof(pixel));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static void pack(benchmark::State& state, pm_pack_kernel kernel) {
    std::vector<pixel> row(width);
    convert_yuv_row_c(input_row().data(), width, row.data());
    std::vector<uint8_t> out(3 * width);
    for (auto _ : state) {
        kernel(&row[0].r, 3 * width, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static void copy_floor(benchmark::State& state) {
    std::vector<pixel> row(width), copy(width);
    for (auto _ : state) {
        benchmark::DoNotOptimize(row.data());
        memcpy(copy.data(), row.data(), row.size() * sizeof(pixel));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}

static int register_all() {
    benchmark::RegisterBenchmark("convert/floor", store_floor);
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i]))
            benchmark::RegisterBenchmark((std::string("convert/") + pm_kernel_names[i]).c_str(), convert,
                                         yuv_row_kernels[i]);
    benchmark::RegisterBenchmark("pack/floor", copy_floor);
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i]))
            benchmark::RegisterBenchmark((std::string("pack/") + pm_kernel_names[i]).c_str(), pack, pm_pack_kernels[i]);
    return 0;
}
static const int registered = register_all();

BENCHMARK_MAIN();
