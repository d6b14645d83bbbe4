# Every header of the project compiled alone: each one is the only include of a source file of its
# own (twice, for its include guard), so a header that leans on what its includers happened to
# include before it fails the build here, not in the next file that includes it first. The sources
# name every project target whose headers they may include, for their include folders and flags.
# Headers do not change with a sanitizer: only the tree built without one compiles them.
#
# Parsing JUCE's headers is most of the time a header that reaches them takes. Such a header is
# compiled against one precompiled copy of them: as it includes JUCE itself, directly or through a
# project header, the copy hides nothing it would otherwise miss (each of its project headers has
# its own check). The other headers are compiled without it.
function(korvana_check_headers)
  cmake_parse_arguments(arg "" "" "FOLDERS;LIBS" ${ARGN})
  if(NOT KORVANA_SANITIZE STREQUAL "")
    return()
  endif()
  set(headers)
  foreach(folder ${arg_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND headers ${found})
  endforeach()
  korvana_headers_reaching_juce("${headers}" reaching)
  set(plain)
  set(juce)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${CMAKE_BINARY_DIR}/header-check/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
    if(header IN_LIST reaching)
      list(APPEND juce ${source})
    else()
      list(APPEND plain ${source})
    endif()
  endforeach()
  korvana_header_check_target(korvana_header_check ${plain} LIBS ${arg_LIBS})
  korvana_header_check_target(korvana_header_check_juce ${juce} LIBS ${arg_LIBS})

  # The precompiled copy is made by a small target of its own, with the same options.
  set(source ${CMAKE_BINARY_DIR}/header-check/juce-headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "\n")
  korvana_header_check_target(korvana_header_check_juce_headers ${source} LIBS ${arg_LIBS})
  foreach(m ${KORVANA_JUCE_MODULES})
    target_precompile_headers(korvana_header_check_juce_headers PRIVATE <${m}/${m}.h>)
  endforeach()
  target_precompile_headers(korvana_header_check_juce REUSE_FROM korvana_header_check_juce_headers)
  # The cache takes the checksum written beside the precompiled copy for the copy itself.
  set_property(TARGET korvana_header_check_juce_headers PROPERTY CXX_COMPILER_LAUNCHER
    ${CMAKE_SOURCE_DIR}/cmake/PrecompiledHeaderLauncher.sh)
  if(KORVANA_CCACHE)
    set_property(TARGET korvana_header_check_juce PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=1 ${KORVANA_CCACHE})
  endif()
endfunction()

# korvana_header_check_target(<name> <sources>... LIBS <libs>...)
function(korvana_header_check_target name)
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  add_library(${name} OBJECT ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KORVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVANA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${arg_LIBS} korvana_warnings)
  # Only the compiler's verdict counts: no optimiser, no debug information; each header alone.
  target_compile_options(${name} PRIVATE -O0 -g0)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# The headers (paths from the source folder) that include one of JUCE's, directly or through other
# project headers. A quoted include names a path from the source folder, or from tests/.
function(korvana_headers_reaching_juce headers out)
  set(reaching)
  foreach(header ${headers})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${header} lines REGEX "^#include [<\"]")
    string(MAKE_C_IDENTIFIER ${header} id)
    set(includes_${id})
    foreach(line ${lines})
      if(line MATCHES "^#include <juce_")
        list(APPEND reaching ${header})
      elseif(line MATCHES "^#include \"([^\"]+)\"")
        list(APPEND includes_${id} ${CMAKE_MATCH_1} tests/${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  # A header reaches JUCE when one of its includes does: grow the set until nothing is added.
  set(grown TRUE)
  while(grown)
    set(grown FALSE)
    foreach(header ${headers})
      if(header IN_LIST reaching)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER ${header} id)
      foreach(include ${includes_${id}})
        if(include IN_LIST reaching)
          list(APPEND reaching ${header})
          set(grown TRUE)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${reaching} PARENT_SCOPE)
endfunction()
