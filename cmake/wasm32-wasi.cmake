# WebAssembly (wasm32, WASI) with Debian's clang, wasi-libc and libc++ for
# wasm32. Programs run under Node.js (cmake/wasi-run.js); the browser page
# is built from the same sources (figures/, web/). UYVY2PPM_WASM_SIMD128 builds with
# the SIMD128 instructions, which every current browser has; without it the
# module runs on any.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No exceptions or threads on wasm32-wasi.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
option(UYVY2PPM_WASM_SIMD128 "Build with the SIMD128 instructions" ON)
if(UYVY2PPM_WASM_SIMD128)
    string(APPEND CMAKE_C_FLAGS_INIT " -msimd128")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -msimd128")
endif()
find_program(NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE} ${CMAKE_CURRENT_LIST_DIR}/wasi-run.js)
