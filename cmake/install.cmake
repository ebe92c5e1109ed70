# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package: the programs and tools in games/, the game data in
# share/games/duorace/, the man pages, a desktop entry for each program and its icon.
include(GNUInstallDirs)

set(DUORACE_GAMEDATA_DIR ${PROJECT_BINARY_DIR}/gamedata)
set(DUORACE_DATA_DESTINATION ${DUORACE_INSTALL_GAMEDATADIR})

install(TARGETS duorace solorace RUNTIME DESTINATION ${DUORACE_INSTALL_GAMESDIR})

# The track authors' tools are installed beside the games (the developers' generators are
# built in a folder of their own and are not).
get_property(duorace_tool_targets DIRECTORY ${PROJECT_SOURCE_DIR}/tools PROPERTY BUILDSYSTEM_TARGETS)
foreach(tool IN LISTS duorace_tool_targets)
  get_target_property(tool_type ${tool} TYPE)
  if(tool_type STREQUAL "EXECUTABLE")
    install(TARGETS ${tool} RUNTIME DESTINATION ${DUORACE_INSTALL_GAMESDIR})
  endif()
endforeach()

# The programs find the installed data from their own place.
install(DIRECTORY ${DUORACE_GAMEDATA_DIR}/ DESTINATION ${DUORACE_DATA_DESTINATION} OPTIONAL
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT TARGET gamedata)
  message(STATUS "No game data target: the installation holds only what ${DUORACE_GAMEDATA_DIR} holds")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/man/duorace.6 ${PROJECT_SOURCE_DIR}/man/solorace.6
        ${PROJECT_SOURCE_DIR}/man/duorace-kspconvert.6 ${PROJECT_SOURCE_DIR}/man/duorace-trackc.6
        ${PROJECT_SOURCE_DIR}/man/duorace-trackcheck.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icon: car 1's picture facing north, made from the game data by a small tool.
add_executable(duorace_make_icon ${PROJECT_SOURCE_DIR}/packaging/make_icon.cpp)
target_link_libraries(duorace_make_icon PRIVATE platform)
if(TARGET gamedata OR EXISTS ${DUORACE_GAMEDATA_DIR}/car0.ksp)
  set(duorace_icon ${PROJECT_BINARY_DIR}/packaging/duorace.png)
  set(duorace_icon_depends duorace_make_icon ${DUORACE_GAMEDATA_DIR}/car0.ksp)
  if(TARGET gamedata)
    list(APPEND duorace_icon_depends gamedata)
  endif()
  add_custom_command(OUTPUT ${duorace_icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND duorace_make_icon ${DUORACE_GAMEDATA_DIR}/car0.ksp ${duorace_icon}
    DEPENDS ${duorace_icon_depends}
    COMMENT "Making the desktop icon from car0.ksp")
  add_custom_target(duorace_icon ALL DEPENDS ${duorace_icon})
  install(FILES ${duorace_icon} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/64x64/apps)
endif()

# The desktop entries name the installed program and data folder, so they are written when
# the installation runs, for the prefix it installs to (cpack stages with its own prefix).
foreach(program duorace solorace)
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/packaging/${program}.desktop.in\" entry)
    string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${DUORACE_INSTALL_GAMESDIR}\" entry \"\${entry}\")
    string(REPLACE \"@DATADIR@\" \"\${CMAKE_INSTALL_PREFIX}/${DUORACE_DATA_DESTINATION}\" entry \"\${entry}\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications/${program}.desktop\")
    message(STATUS \"Installing: \${target}\")
    file(WRITE \"\${target}\" \"\${entry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
  ")
endforeach()

# cpack -G DEB in the build folder builds the Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duorace)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The duorace developers")
set(CPACK_PACKAGE_CONTACT "The duorace developers <duorace@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down car race for two players on a split screen, or one on a wide screen")
set(CPACK_PACKAGE_DESCRIPTION
  "Four cars race cell by cell on a grid of 99 x 99 tiles: road, grass, sand, mud,\nwater, jumps and trees. duorace shows two views side by side for up to two players;\nsolorace shows one wide view for one player and a computer rival. Both ask their\nquestions on the terminal, race in a window until Esc, and print the laps.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The duorace developers <duorace@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16")
set(CPACK_STRIP_FILES ON)
include(CPack)
