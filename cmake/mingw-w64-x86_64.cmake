# Cross compilation for 64-bit Windows with Debian's MinGW-w64 (posix thread model,
# which std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# The Qt that scripts/windows-qt cross-builds, when the window is wanted for Windows.
if(TESVANE_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TESVANE_WINDOWS_QT})
    list(APPEND CMAKE_PREFIX_PATH /)
    set(QT_HOST_PATH /usr CACHE PATH "Qt's host tools, of the same version")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESVANE_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no MinGW runtime DLLs to ship or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Windows test programs under Wine (tests/WineTests.cmake sets the prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
