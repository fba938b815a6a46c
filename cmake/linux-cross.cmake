# Cross build for another of Debian's architectures with Debian's own cross
# compiler (g++-<triplet>), run under qemu-user (qemu-user-static):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DCOINGAME_TARGET=aarch64-linux-gnu ...
# The target's libraries are the cross compiler's, in /usr/<triplet>, unless
# COINGAME_TARGET_ROOT names others for qemu (tests/cross-test does).
set(COINGAME_TARGET "" CACHE STRING "The GNU triplet to build for, e.g. aarch64-linux-gnu")
if(NOT COINGAME_TARGET)
    message(FATAL_ERROR "Name the target with -DCOINGAME_TARGET=<triplet>, e.g. aarch64-linux-gnu")
endif()
# The try_compile projects of the flag checks configure with this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COINGAME_TARGET)

string(REGEX REPLACE "-.*" "" processor "${COINGAME_TARGET}")
# qemu names the 32-bit x86 and Arm machines by their family.
if(processor MATCHES "^i[3-6]86$")
    set(emulator_processor i386)
elseif(processor MATCHES "^arm")
    set(emulator_processor arm)
elseif(processor STREQUAL "powerpc64le")
    set(emulator_processor ppc64le)
else()
    set(emulator_processor ${processor})
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${COINGAME_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${COINGAME_TARGET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${COINGAME_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# qemu takes the target's libraries from this root first.
set(COINGAME_TARGET_ROOT /usr/${COINGAME_TARGET} CACHE PATH "The target's libraries for qemu-user")
find_program(COINGAME_QEMU qemu-${emulator_processor}-static qemu-${emulator_processor})
if(COINGAME_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${COINGAME_QEMU} -L ${COINGAME_TARGET_ROOT})
endif()
