cmake_minimum_required(VERSION 3.20)
# Run as: cmake -DLIBS="a;b;..." -DALLOWED="x;y;..." -P check_links.cmake
# Fails when a library that the rules reach is not one of the allowed ones.
set(bad "")
foreach(lib IN LISTS LIBS)
  if(NOT lib IN_LIST ALLOWED)
    list(APPEND bad ${lib})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "frl_rules reaches libraries it must not link: ${bad}")
endif()
message(STATUS "frl_rules links: ${LIBS}")
