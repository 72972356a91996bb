# Cross-build for 64-bit Windows 10 and 11 with Debian's mingw-w64 (posix threads, so that
# std::thread and std::mutex work). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAPTOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAPTOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAPTOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KAPTOR_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_FIND_ROOT_PATH /usr/${KAPTOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime goes into each executable, so nothing but the system's DLLs has
# to lie beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test executables run under Wine, each in a copy of one prefix made for the test run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)
