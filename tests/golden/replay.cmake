# SPDX-License-Identifier: GPL-3.0-or-later
# Replays one golden race headless and compares its trace, screenshot and output byte for byte
# with the files made when the race was first recorded. Any difference is a change of the game.
#   cmake -DPROGRAM=... -DGOLDEN=dir/name -DDATA=gamedata -DOUT=dir/name [-DTIMES=1] -P replay.cmake
# With TIMES the race also writes its lap times (--times), which must change nothing else.
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(REMOVE ${OUT}.trace ${OUT}.png ${OUT}.stdout ${OUT}.times)
set(more)
if(TIMES)
  set(more --times ${OUT}.times)
endif()
execute_process(
  COMMAND ${PROGRAM} --headless --replay ${GOLDEN}.demo --trace ${OUT}.trace --screenshot ${OUT}.png ${more}
  WORKING_DIRECTORY ${DATA}
  INPUT_FILE /dev/null
  OUTPUT_FILE ${OUT}.stdout
  ERROR_VARIABLE errors
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}, expected 0: ${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "unexpected output on stderr: ${errors}")
endif()
foreach(kind trace png stdout)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GOLDEN}.${kind} ${OUT}.${kind} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${OUT}.${kind} differs from ${GOLDEN}.${kind}")
  endif()
endforeach()
if(TIMES AND NOT EXISTS ${OUT}.times)
  message(FATAL_ERROR "no lap times in ${OUT}.times")
endif()
