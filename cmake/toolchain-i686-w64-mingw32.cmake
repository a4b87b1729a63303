# Cross-compiling the 32-bit Windows program with mingw-w64 on Debian.
# The -posix compilers: the -win32 thread model has no std::thread.
# The static libraries of the dependencies are in ORVANE_WINDEPS (made by
# scripts/setup-windows; default: the prefix it last made or found).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ORVANE_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW}-windres)
set(CMAKE_AR ${ORVANE_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVANE_MINGW}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${ORVANE_MINGW}-objdump CACHE FILEPATH "")

if(NOT ORVANE_WINDEPS)
  if(DEFINED ENV{ORVANE_WINDEPS})
    set(ORVANE_WINDEPS "$ENV{ORVANE_WINDEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(ORVANE_WINDEPS "$ENV{XDG_CACHE_HOME}/orvane-windeps/current")
  else()
    set(ORVANE_WINDEPS "$ENV{HOME}/.cache/orvane-windeps/current")
  endif()
endif()
# Try-compile projects see the same prefix.
set(ENV{ORVANE_WINDEPS} "${ORVANE_WINDEPS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WINDEPS)

# Only the target's own files: the host's /usr/include never reaches the cross compiler.
set(CMAKE_FIND_ROOT_PATH "${ORVANE_WINDEPS}" /usr/${ORVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 on; wide Win32 calls; 64-bit time_t on this runtime (dates after 2038).
set(orvane_win_defs "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DUNICODE -D_UNICODE -D__MINGW_USE_VC2005_COMPAT")
set(CMAKE_C_FLAGS_INIT "${orvane_win_defs}")
set(CMAKE_CXX_FLAGS_INIT "${orvane_win_defs}")
# No DLL but the system's: the C and C++ runtimes and winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
