# Every header of the project compiled alone: each one is the only include of a source file of its
# own (twice, for its include guard), so a header that leans on what its includers happened to
# include before it fails the build here, not in the next file that includes it first. The sources
# name every project target whose headers they may include, for their include folders and flags.
# Headers do not change with a sanitizer: only the tree built without one compiles them.
function(korvana_check_headers)
  cmake_parse_arguments(arg "" "" "FOLDERS;LIBS" ${ARGN})
  if(NOT KORVANA_SANITIZE STREQUAL "")
    return()
  endif()
  set(sources)
  foreach(folder ${arg_FOLDERS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} name)
      set(source ${CMAKE_BINARY_DIR}/header-check/${name}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(korvana_header_check OBJECT ${sources})
  target_include_directories(korvana_header_check PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(korvana_header_check PRIVATE
    KORVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVANA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(korvana_header_check PRIVATE ${arg_LIBS} korvana_warnings)
  # Only the compiler's verdict counts: no optimiser, no debug information.
  target_compile_options(korvana_header_check PRIVATE -O0 -g0)
endfunction()
