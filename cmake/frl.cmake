# Build helpers shared by every layer.

set(FRL_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(FRL_WERROR)
  list(APPEND FRL_WARNINGS -Werror)
endif()

set(FRL_SAN_FLAGS "")
if(FRL_SANITIZE)
  set(FRL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${FRL_SAN_FLAGS})
  add_link_options(${FRL_SAN_FLAGS})
endif()

# frl_program(target): what every program of the build gets. Under the
# sanitizers, libraries stay loaded to the end, so that the leak check at exit
# can name them (see keep_libraries_loaded.cpp).
function(frl_program target)
  if(FRL_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/3DLIB/platform/sanitizer/keep_libraries_loaded.cpp)
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
endfunction()
if(FRL_FUZZ)
  # Libraries get coverage instrumentation; only the fuzz executables link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# frl_layer(name DIRS dir... DEPS dep...)
# A static library of every .cpp/.c directly inside the listed folders.
function(frl_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS" ${ARGN})
  set(srcs "")
  foreach(d IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// empty layer\nnamespace { [[maybe_unused]] int unused_${name}; }\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC
    ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/3DLIB)
  target_compile_options(${name} PRIVATE ${FRL_WARNINGS})
  if(L_DEPS)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
endfunction()

# frl_edition(exe EN|RU folder): one game program on top of the shell, laid
# out in its edition's game folder.
function(frl_edition exe lang folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/shell/edition/*.cpp)
  add_executable(${exe} ${srcs})
  target_compile_definitions(${exe} PRIVATE FRL_EDITION_${lang}=1)
  target_compile_options(${exe} PRIVATE ${FRL_WARNINGS})
  target_link_libraries(${exe} PRIVATE frl_shell)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
  frl_program(${exe})
endfunction()

# frl_tool(name src...)
function(frl_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${FRL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  frl_program(${name})
endfunction()
