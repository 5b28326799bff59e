# 32-bit ARM Linux (armhf: ARMv7, hard float), run under qemu-arm.
set(cross_triple arm-linux-gnueabihf)
set(cross_processor armv7l)
set(cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
