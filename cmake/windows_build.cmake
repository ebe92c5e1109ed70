# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build (cmake/mingw-w64.cmake, scripts/windows.sh): the programs and the track
# authors' tools as .exe files that need no DLL. SDL2 comes built from Debian's source package
# (DUORACE_WINDOWS_SDL2, installed there by scripts/windows.sh); ENet, libpng and zlib are
# compiled here from Debian's source packages (DUORACE_WINDOWS_SOURCES), libpng and zlib as the
# browser build does, so the screenshots are byte for byte the Linux ones. The game data and
# the console font's glyph table come from the native build (scripts/windows.sh), which also
# runs the data tools.
set(DUORACE_WINDOWS_SOURCES "" CACHE PATH "Folder of the unpacked zlib/, libpng/ and enet/ sources")
set(DUORACE_WINDOWS_SDL2 "" CACHE PATH "Prefix of SDL2 built for Windows")
set(DUORACE_WINDOWS_GAMEDATA "" CACHE PATH "The gamedata folder of the native build")
if(NOT EXISTS ${DUORACE_WINDOWS_SOURCES}/enet/host.c)
  message(FATAL_ERROR "No ENet sources in \"${DUORACE_WINDOWS_SOURCES}\": run scripts/windows.sh")
endif()
enable_language(RC)

set(DUORACE_WEB_SOURCES ${DUORACE_WINDOWS_SOURCES})
include(${PROJECT_SOURCE_DIR}/cmake/web_png.cmake)

set(enet_dir ${DUORACE_WINDOWS_SOURCES}/enet)
add_library(windows_enet STATIC
  ${enet_dir}/callbacks.c ${enet_dir}/compress.c ${enet_dir}/host.c ${enet_dir}/list.c ${enet_dir}/packet.c
  ${enet_dir}/peer.c ${enet_dir}/protocol.c ${enet_dir}/win32.c)
target_include_directories(windows_enet SYSTEM PUBLIC ${enet_dir}/include)
target_compile_options(windows_enet PRIVATE -O2 -w)
target_link_libraries(windows_enet PUBLIC ws2_32 winmm)
add_library(PkgConfig::ENET INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::ENET INTERFACE windows_enet)

find_package(SDL2 CONFIG REQUIRED PATHS ${DUORACE_WINDOWS_SDL2} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
# The programs' main is their own: SDL does not take it over.
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)
find_package(Threads REQUIRED)

# open()'s POSIX flags that Windows' C library lacks, for every C++ file.
string(APPEND CMAKE_CXX_FLAGS " -include ${PROJECT_SOURCE_DIR}/platform/posix_on_windows.h")
set(DUORACE_DATA_BESIDE_PROGRAM data)

include(${PROJECT_SOURCE_DIR}/cmake/game_layers.cmake)

# Every program: binary standard streams from its start, UTF-8 as its code page.
set(DUORACE_WINDOWS_PROGRAMS duorace solorace ${DUORACE_AUTHOR_TOOLS})
foreach(program IN LISTS DUORACE_WINDOWS_PROGRAMS)
  target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/platform/windows_start.cpp
                 ${PROJECT_SOURCE_DIR}/packaging/windows/duorace.rc)
endforeach()

# The zip's folder (scripts/windows.sh): the programs and tools, the data in data\, the README
# and in licences\ the licence of every part: the game's, and the copyright files of Debian's
# source packages of the libraries linked in (scripts/windows.sh adds the font's and the
# compiler runtime's).
install(TARGETS ${DUORACE_WINDOWS_PROGRAMS} RUNTIME DESTINATION .)
install(DIRECTORY ${DUORACE_WINDOWS_GAMEDATA}/ DESTINATION data)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/COPYING DESTINATION licences RENAME duorace.txt)
foreach(part sdl2 enet libpng zlib)
  install(FILES ${DUORACE_WINDOWS_SOURCES}/${part}/debian/copyright DESTINATION licences RENAME ${part}.txt)
endforeach()
install(FILES ${DUORACE_WINDOWS_SOURCES}/VERSIONS DESTINATION licences RENAME sources.txt)
