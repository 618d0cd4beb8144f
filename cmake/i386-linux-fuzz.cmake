# The fuzzing build: clang with libFuzzer and AddressSanitizer, for 32-bit
# x86 like every other build (cmake/i386-linux.cmake). The fuzzer's own
# entry is linked into the fuzz programs only (fuzz/CMakeLists.txt).
include(${CMAKE_CURRENT_LIST_DIR}/i386-linux.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
string(APPEND CMAKE_C_FLAGS_INIT " -fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer")
string(APPEND CMAKE_CXX_FLAGS_INIT " -fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer")
# clang's 32-bit runtime calls the atomic helpers of libatomic.
set(CMAKE_C_STANDARD_LIBRARIES_INIT "-latomic")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-latomic")
