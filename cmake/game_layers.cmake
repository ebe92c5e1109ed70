# SPDX-License-Identifier: GPL-3.0-or-later
# The game's libraries, its programs and the track authors' tools, layer by layer: the native
# build (CMakeLists.txt) and the Windows build (cmake/windows_build.cmake) both take them so.
# Included, not called, so that what tools/ leaves for its includer (DUORACE_AUTHOR_TOOLS)
# reaches the top.
add_subdirectory(platform)
add_subdirectory(platform_sdl)
add_subdirectory(core)
add_subdirectory(editions)
add_subdirectory(display)
add_subdirectory(game)
add_subdirectory(net)
add_subdirectory(programs)
add_subdirectory(tools)
