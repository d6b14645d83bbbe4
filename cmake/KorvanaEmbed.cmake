# korvana_embed(<target> SET <name> FILES <resource-name>=<path>...)
# korvana_embed(<target> SET <name> DIRECTORIES <dir>... DEPENDS <file-the-build-makes>...)
# Makes the OBJECT library <target> holding the files, registered at start-up with
# korvana::EmbeddedResources (platform/os/EmbeddedResources.h) under their resource names; every
# file of a DIRECTORIES folder under its file name (for folders that a build step fills, whose
# files are known only once it has run: DEPENDS names what that step makes).
# Link <target> into the executable or module that needs the files: an object library's objects
# go straight into the binary, so nothing is dropped. A static library that needs a set itself
# calls the generated korvana_embedded_<name>_anchor() once, which keeps the set in every binary
# linking that library. Paths may be files the build makes; they are dependencies.
function(korvana_embed target)
  cmake_parse_arguments(arg "" "SET" "FILES;DIRECTORIES;DEPENDS" ${ARGN})
  if(NOT arg_SET OR (NOT arg_FILES AND NOT arg_DIRECTORIES))
    message(FATAL_ERROR "korvana_embed(${target}): SET and FILES or DIRECTORIES are required")
  endif()
  set(paths)
  foreach(item ${arg_FILES})
    string(REGEX REPLACE "^[^=]*=" "" path "${item}")
    list(APPEND paths "${path}")
  endforeach()
  set(dirs)
  foreach(dir ${arg_DIRECTORIES})
    list(APPEND dirs --dir ${dir})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${arg_SET}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND korvana-embed --set ${arg_SET} --out ${out} ${dirs} ${arg_FILES}
    DEPENDS korvana-embed ${paths} ${arg_DEPENDS}
    COMMENT "Embedding ${arg_SET}"
    VERBATIM)
  add_library(${target} OBJECT ${out})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${target} PUBLIC korvana_os)
endfunction()
