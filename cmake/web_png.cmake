# SPDX-License-Identifier: GPL-3.0-or-later
# libpng and zlib for the browser build, compiled from Debian's source packages (unpacked by
# scripts/web.sh into DUORACE_WEB_SOURCES) with the settings Debian builds them with, so a
# screenshot written in the page is byte for byte the one the native program writes with
# Debian's libpng16-16 and zlib1g. Provides the target PNG::PNG, as find_package(PNG) does.
set(DUORACE_WEB_SOURCES "" CACHE PATH "Folder holding the unpacked zlib/ and libpng/ sources")
set(zlib_dir ${DUORACE_WEB_SOURCES}/zlib)
set(png_dir ${DUORACE_WEB_SOURCES}/libpng)
if(NOT EXISTS ${zlib_dir}/deflate.c OR NOT EXISTS ${png_dir}/pngwrite.c)
  message(FATAL_ERROR "No zlib and libpng sources in \"${DUORACE_WEB_SOURCES}\": run scripts/web.sh")
endif()

# zlib: the library part of Debian's build (its rules add UNALIGNED_OK and _REENTRANT).
add_library(web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c ${zlib_dir}/infback.c
  ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c
  ${zlib_dir}/zutil.c ${zlib_dir}/compress.c ${zlib_dir}/uncompr.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_definitions(web_zlib PRIVATE UNALIGNED_OK _REENTRANT HAVE_UNISTD_H HAVE_STDARG_H)
target_compile_options(web_zlib PRIVATE -O3 -w)

# libpng: the configuration Debian's configure generates is the shipped default one with the
# zlib version filled in.
file(STRINGS ${zlib_dir}/zlib.h zlib_vernum REGEX "^#define ZLIB_VERNUM ")
string(REGEX REPLACE ".*ZLIB_VERNUM (0x[0-9a-fA-F]+).*" "\\1" zlib_vernum "${zlib_vernum}")
file(READ ${png_dir}/scripts/pnglibconf.h.prebuilt pnglibconf)
string(REPLACE "#define PNG_ZLIB_VERNUM 0 /* unknown */" "#define PNG_ZLIB_VERNUM ${zlib_vernum}"
  pnglibconf "${pnglibconf}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/web_png/pnglibconf.h CONTENT "${pnglibconf}" @ONLY)
add_library(web_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngpread.c ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c
  ${png_dir}/pngrutil.c ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c
  ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(web_png SYSTEM PUBLIC ${png_dir} ${CMAKE_BINARY_DIR}/web_png)
target_compile_definitions(web_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(web_png PRIVATE -O2 -w)
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)
