# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build with Debian's own emscripten package, offline: no SDK and no port downloads.
#   cmake -S . -B build-web/wasm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# (scripts/web.sh does this and everything around it).
set(DUORACE_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where Debian's emscripten package lives")
include(${DUORACE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc runs its JavaScript helpers with the node on PATH and finds their modules
# (acorn) only through Debian's NODE_PATH; a node from elsewhere does not look there. Every
# compile and link gets it, so the build works from any shell.
set(duorace_emcc_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${duorace_emcc_env})
set(CMAKE_CXX_COMPILER_LAUNCHER ${duorace_emcc_env})
set(CMAKE_C_LINKER_LAUNCHER ${duorace_emcc_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${duorace_emcc_env})
set(ENV{NODE_PATH} /usr/share/nodejs)

# The host's SDL2 and libpng must stay out of sight: no pkg-config, and packages and
# libraries only from emscripten's own sysroot.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "No pkg-config in the browser build" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The page's second build, for browsers with WebAssembly's SIMD and bulk memory: the compiler
# vectorises loops and memcpy/memset become single instructions, which makes a race two to four
# times faster. Everything is compiled with them, libraries included; scripts/web.sh builds the
# plain edition and this one into the same site, and the page picks the one the browser runs.
set(DUORACE_WEB_SIMD OFF CACHE BOOL "Build the edition for browsers with SIMD and bulk memory")
if(DUORACE_WEB_SIMD)
  foreach(lang C CXX)
    string(APPEND CMAKE_${lang}_FLAGS_INIT " -msimd128 -mbulk-memory")
  endforeach()
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -msimd128 -mbulk-memory")
endif()
