# 64-bit RISC-V Linux (riscv64), run under qemu-riscv64.
set(cross_triple riscv64-linux-gnu)
set(cross_processor riscv64)
set(cross_qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
