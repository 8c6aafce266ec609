# The release chainer.exe: the same cross toolchain with the win32 thread model. The product
# starts and synchronises its threads with Win32 calls and uses no std::thread, std::mutex or
# std::call_once, so it needs nothing from winpthread (about 25 KB); the runtime's thread-safe
# statics and exception bookkeeping then sit on Win32 primitives. The tests keep the posix
# model, which GoogleTest needs.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_AR i686-w64-mingw32-gcc-ar-win32 CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB i686-w64-mingw32-gcc-ranlib-win32 CACHE FILEPATH "" FORCE)
