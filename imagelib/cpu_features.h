// The one place that knows about processors: the instruction sets that row
// kernels are written for, which of them this build carries, which of them
// this CPU runs, and the choice among them. Each kernel family (the
// conversion, the packing) has a plain kernel `c` and one kernel per SIMD
// instruction set of the architecture, in files named by instruction set and
// compiled only for theirs, and a table of them in the order below.
#ifndef TOLVEX_CPU_FEATURES_H
#define TOLVEX_CPU_FEATURES_H

enum class pm_isa { c, avx2, avx512bw, avx512vbmi, neon, wasm_simd128 };

// The architecture this file is compiled for. Kernel files hold code only
// for their own, so that a build for several at once (a macOS universal
// binary) can compile every file for each.
#if defined(__x86_64__) || defined(_M_X64)
#define PM_ARCH_X86_64 1
#elif (defined(__aarch64__) && !defined(__AARCH64EB__)) || defined(_M_ARM64)
// Little-endian only: the NEON kernels store 32-bit samples two to a 64-bit
// word. A big-endian build runs the plain kernels.
#define PM_ARCH_AARCH64 1
#elif defined(__wasm__) && defined(__wasm_simd128__)
// WebAssembly has no run-time test of its own: a module with SIMD128
// instructions does not load where they are missing. The browser page
// carries a module with them and one without, and picks by what loads.
#define PM_ARCH_WASM_SIMD128 1
#endif

// The SIMD instruction sets this build has kernels for, slowest first.
#if defined(PM_ARCH_X86_64)
#define PM_SIMD_ISAS(X) X(avx2) X(avx512bw) X(avx512vbmi)
#elif defined(PM_ARCH_AARCH64)
#define PM_SIMD_ISAS(X) X(neon)
#elif defined(PM_ARCH_WASM_SIMD128)
#define PM_SIMD_ISAS(X) X(wasm_simd128)
#else
#define PM_SIMD_ISAS(X)
#endif

// The instruction set and name of each entry of a family's table: `c` first,
// then PM_SIMD_ISAS in order.
extern const pm_isa pm_kernel_isas[];
extern const char* const pm_kernel_names[];
extern const int pm_kernel_count;

// Whether this CPU, and the system under it, runs the instruction set.
bool pm_cpu_has(pm_isa isa);

// The table index of the kernel to run: the fastest this CPU has. Test
// builds let the environment variable `variable` name another; a kernel the
// CPU cannot run ends the run with status 2.
int pm_choose_kernel(const char* variable);

#endif
