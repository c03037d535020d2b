# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (package mingw-w64).
# The posix-thread variant of the compilers (g++-mingw-w64-x86-64-posix), whatever the machine's
# default: Qt's test library and the program use std::mutex and std::thread, which the win32-thread
# variant lacks. Programs built with it load libwinpthread-1.dll unless linked statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSARO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSARO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSARO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSARO_MINGW_PREFIX}-windres)

# Prefixes named on the command line (the cross-built Qt) are roots too, so that packages there are
# found where they lie.
set(CMAKE_FIND_ROOT_PATH /usr/${TESSARO_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
