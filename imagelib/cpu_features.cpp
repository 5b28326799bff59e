// Which instruction sets this CPU runs, and the choice of kernel.
#include "cpu_features.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define PM_ISA_ENTRY(isa) pm_isa::isa,
#define PM_NAME_ENTRY(isa) #isa,
const pm_isa pm_kernel_isas[] = {pm_isa::c, PM_SIMD_ISAS(PM_ISA_ENTRY)};
const char* const pm_kernel_names[] = {"c", PM_SIMD_ISAS(PM_NAME_ENTRY)};
const int pm_kernel_count = sizeof pm_kernel_isas / sizeof pm_kernel_isas[0];

bool pm_cpu_has(pm_isa isa) {
#if defined(__x86_64__)
    __builtin_cpu_init();
#endif
    switch (isa) {
        case pm_isa::c:
            return true;
#if defined(__x86_64__)
        // These also ask whether the system saves the wide registers.
        case pm_isa::avx2:
            return __builtin_cpu_supports("avx2");
        case pm_isa::avx512bw:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        case pm_isa::avx512vbmi:
            return pm_cpu_has(pm_isa::avx512bw) && __builtin_cpu_supports("avx512vbmi");
#endif
#if defined(PM_ARCH_AARCH64)
        case pm_isa::neon:
            return true;  // Advanced SIMD is part of every AArch64 processor
#endif
#if defined(PM_ARCH_WASM_SIMD128)
        case pm_isa::wasm_simd128:
            return true;  // this module loaded, so the engine runs it
#endif
        default:
            return false;
    }
}

int pm_choose_kernel(const char* variable) {
#ifdef PM_KERNEL_OVERRIDE
    // Test builds only: so that every path of the program can be run on a
    // CPU that has them all.
    if (const char* name = getenv(variable)) {
        for (int i = 0; i < pm_kernel_count; ++i)
            if (strcmp(pm_kernel_names[i], name) == 0 && pm_cpu_has(pm_kernel_isas[i])) return i;
        fprintf(stderr, "%s=%s: no such kernel on this CPU\n", variable, name);
        exit(2);
    }
#else
    (void)variable;
#endif
    int best = 0;
    for (int i = 0; i < pm_kernel_count; ++i)
        if (pm_cpu_has(pm_kernel_isas[i])) best = i;  // listed slowest first
    return best;
}
