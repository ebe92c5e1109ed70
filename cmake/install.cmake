# SPDX-License-Identifier: GPL-3.0-or-later
# Installation (the Debian package in debian/ installs the same): the programs and the track
# authors' tools in games/, the game data in share/games/duorace/ (data/CMakeLists.txt lists
# it), the man pages, and for each program a desktop entry, icons in the hicolor sizes and an
# AppStream metainfo file.
include(GNUInstallDirs)

set(DUORACE_HOMEPAGE "https://duorace.c-seed-1f9245ba.example" CACHE STRING
    "The project's home page: the metainfo files' links and screenshots are below it")
set(DUORACE_APPSTREAM_PREFIX "example.c_seed_1f9245ba" CACHE STRING
    "The reversed domain name that starts the AppStream component ids")

install(TARGETS duorace solorace duorace-relay RUNTIME DESTINATION ${DUORACE_INSTALL_GAMESDIR})
# The track authors' tools; the developers' generators in tools/dev are not installed.
foreach(tool IN LISTS DUORACE_AUTHOR_TOOLS)
  install(TARGETS ${tool} RUNTIME DESTINATION ${DUORACE_INSTALL_GAMESDIR})
endforeach()

# The tileset for track authors who paint in Tiled: a map looks for it beside itself, so it is
# copied from here; it is no game data, so it stays out of the game's data folder.
install(FILES data/tiled/duorace.tsx data/tiled/duorace.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/duorace/tiled)

install(FILES man/duorace.6 man/solorace.6 man/duorace-kspconvert.6 man/duorace-trackc.6 man/duorace-trackcheck.6
        man/duorace-relay.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The relay: its service (shipped disabled, run as its own system user, which the package
# makes) and the nginx site that puts TLS before it. Debian keeps units in /lib.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(duorace_unit_dir /lib/systemd/system)
else()
  set(duorace_unit_dir lib/systemd/system)
endif()
set(DUORACE_INSTALL_UNITDIR ${duorace_unit_dir} CACHE STRING "Folder of the relay's systemd unit")
install(FILES packaging/relay/nginx-duorace-relay.conf DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/duorace/relay)
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/packaging/relay/duorace-relay.service.in\" unit)
  string(REPLACE \"@GAMESDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${DUORACE_INSTALL_GAMESDIR}\" unit \"\${unit}\")
  set(dir \"${DUORACE_INSTALL_UNITDIR}\")
  if(NOT IS_ABSOLUTE \"\${dir}\")
    set(dir \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
  endif()
  set(target \"\$ENV{DESTDIR}\${dir}/duorace-relay.service\")
  message(STATUS \"Installing: \${target}\")
  file(WRITE \"\${target}\" \"\${unit}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
")

# The icons: each program's cars on a transparent ground, drawn from the built car pictures
# by a small tool of ours in every hicolor size. duorace shows the two players' cars, solorace
# the one player's.
add_executable(duorace_make_icon ${PROJECT_SOURCE_DIR}/packaging/make_icon.cpp)
target_link_libraries(duorace_make_icon PRIVATE platform PNG::PNG)
set(duorace_icon_cars ${PROJECT_BINARY_DIR}/gamedata/car0.ksp ${PROJECT_BINARY_DIR}/gamedata/car00.ksp)
set(solorace_icon_cars ${PROJECT_BINARY_DIR}/gamedata/car0.ksp)
set(icons)
foreach(program duorace solorace)
  foreach(size 16 32 48 64 128 256)
    set(icon ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${program}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
      COMMAND duorace_make_icon ${size} ${icon} ${${program}_icon_cars}
      DEPENDS duorace_make_icon gamedata ${${program}_icon_cars}
      COMMENT "Icon ${size}x${size}/${program}.png" VERBATIM)
    list(APPEND icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()
add_custom_target(duorace_icons ALL DEPENDS ${icons})

# The metainfo files name the home page and the version of this build.
foreach(program duorace solorace)
  set(DUORACE_APPSTREAM_ID ${DUORACE_APPSTREAM_PREFIX}.${program})
  configure_file(packaging/${program}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/packaging/${DUORACE_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${DUORACE_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
endforeach()

# The desktop entries name the installed program, so they are written when the installation
# runs, for the prefix it installs to.
foreach(program duorace solorace)
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/packaging/${program}.desktop.in\" entry)
    string(REPLACE \"@GAMESDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${DUORACE_INSTALL_GAMESDIR}\" entry \"\${entry}\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications/${program}.desktop\")
    message(STATUS \"Installing: \${target}\")
    file(WRITE \"\${target}\" \"\${entry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")
  ")
endforeach()
