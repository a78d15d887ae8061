# What earlier builds put in the game folders and no longer do: the stamps
# that marked a data set made, and the build files of the level set's rule.
# A build folder made before keeps them unless they are removed, and its game
# folders would hold more than the game. Runs at every configure; also as a
# script: cmake -DFRL_BUILD_DIR=DIR -P old_build_files.cmake
function(frl_remove_old_build_files build_dir)
  foreach(folder IN ITEMS game game-ru)
    if(EXISTS ${build_dir}/${folder}/.data-stamp AND NOT IS_DIRECTORY ${build_dir}/${folder}/.data-stamp)
      message(STATUS "Removing ${folder}/.data-stamp, left by an earlier build")
      file(REMOVE ${build_dir}/${folder}/.data-stamp)
    endif()
  endforeach()
  # The level set's rule had its build files in game/rules/data; the game
  # itself never has a "rules" folder.
  set(rules ${build_dir}/game/rules)
  if(EXISTS ${rules}/data/cmake_install.cmake OR IS_DIRECTORY ${rules}/data/CMakeFiles)
    message(STATUS "Removing game/rules, build files left by an earlier build")
    file(REMOVE_RECURSE ${rules})
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED FRL_BUILD_DIR)
  frl_remove_old_build_files(${FRL_BUILD_DIR})
endif()
