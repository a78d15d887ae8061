# A build folder made by an earlier version, as it was: data stamps in both
# game folders and the level set's build files in game/rules. After the
# removal the game folders hold the game and the player's files, nothing of
# the build; a game folder of the same shape from now is left as it is.
#   cmake -DWORK=DIR -DSCRIPT=old_build_files.cmake -P old_build_files_test.cmake
include(${SCRIPT})
set(failures "")
macro(expect_gone path)
  if(EXISTS ${WORK}/${path})
    list(APPEND failures "still there: ${path}")
  endif()
endmacro()
macro(expect_kept path)
  if(NOT EXISTS ${WORK}/${path})
    list(APPEND failures "removed: ${path}")
  endif()
endmacro()

file(REMOVE_RECURSE ${WORK})
set(game_files game/frelloons game/DATA/bubbles.cfg game/SOUNDS/pop.wav game/icons/hicolor/16x16/apps/frelloons.png
    game/options.dat game/Report.html game-ru/frelloons-ru game-ru/DATA/bubbles.cfg)
foreach(f IN LISTS game_files)
  file(WRITE ${WORK}/${f} "x")
endforeach()
file(WRITE ${WORK}/game/.data-stamp "")
file(WRITE ${WORK}/game-ru/.data-stamp "")
file(WRITE ${WORK}/game/rules/data/cmake_install.cmake "# build file")
file(WRITE ${WORK}/game/rules/data/CMakeFiles/level_config.dir/build.make "# build file")
file(WRITE ${WORK}/game/rules/data/Makefile "# build file")

frl_remove_old_build_files(${WORK})
foreach(path game/.data-stamp game-ru/.data-stamp game/rules)
  expect_gone(${path})
endforeach()
foreach(path IN LISTS game_files)
  expect_kept(${path})
endforeach()

# Nothing of an earlier build: nothing goes, and a second run changes nothing.
frl_remove_old_build_files(${WORK})
foreach(path IN LISTS game_files)
  expect_kept(${path})
endforeach()

# A "rules" folder that holds no build files is not the build's to remove.
file(WRITE ${WORK}/game/rules/notes.txt "a player's notes")
frl_remove_old_build_files(${WORK})
expect_kept(game/rules/notes.txt)

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "old build files:\n  ${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "old build files: removed, and only those")
