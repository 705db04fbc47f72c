# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant, which
# std::thread and std::jthread need). The dependencies that Debian does not carry for mingw-w64
# are built by scripts/windows-build.sh into ROOMDESK_WINDOWS_PREFIX (build-windows/deps/prefix
# unless told otherwise); they and the mingw-w64 root are the only places searched for libraries,
# headers and packages, so nothing of the Linux system leaks into the build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROOMDESK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROOMDESK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROOMDESK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ROOMDESK_MINGW}-windres)

if(NOT ROOMDESK_WINDOWS_PREFIX)
  set(ROOMDESK_WINDOWS_PREFIX "$ENV{ROOMDESK_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ROOMDESK_MINGW} ${ROOMDESK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files only, never the Linux system's.
if(ROOMDESK_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${ROOMDESK_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# One executable to copy: the C and C++ runtimes and winpthread linked in, so that only the
# system's own DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)  # Debian's zlib for mingw-w64 also has an import library

# Test programs and try-runs run under Wine.
find_program(ROOMDESK_WINE NAMES wine64 wine)
if(ROOMDESK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROOMDESK_WINE})
endif()
