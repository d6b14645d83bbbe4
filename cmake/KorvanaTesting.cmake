# One test program per tests/ folder, from every *Test.cpp in it. Files whose name contains
# "Thread" go into a second program labelled "threading", which the TSan pass runs; files whose
# name contains "X11" open windows and go into a third, labelled "x11", each test run on an X server
# of its own.
find_package(GTest REQUIRED)
include(GoogleTest)

# korvana_add_test_folder(<name> [SOURCES ...] [LIBS ...] [DEPENDS ...] [DEFINITIONS ...]
#                         [PLAIN_LIBS|PLAIN_DEPENDS|THREADING_LIBS|THREADING_DEPENDS|X11_LIBS|X11_DEPENDS ...])
# SOURCES, LIBS, DEPENDS (targets the tests run, built first) and DEFINITIONS go to every program
# of the folder; the <KIND>_ forms to that one program only, so that the TSan pass, which builds
# the threading programs alone, builds nothing the other programs need.
function(korvana_add_test_folder name)
  set(kinds PLAIN THREADING X11)
  set(lists SOURCES LIBS DEPENDS DEFINITIONS)
  foreach(kind ${kinds})
    list(APPEND lists ${kind}_LIBS ${kind}_DEPENDS)
  endforeach()
  cmake_parse_arguments(arg "" "" "${lists}" ${ARGN})
  file(GLOB all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  set(PLAIN_files)
  set(THREADING_files)
  set(X11_files)
  foreach(f ${all_tests})
    get_filename_component(base ${f} NAME)
    if(base MATCHES "X11")
      list(APPEND X11_files ${f})
    elseif(base MATCHES "Thread")
      list(APPEND THREADING_files ${f})
    else()
      list(APPEND PLAIN_files ${f})
    endif()
  endforeach()
  set(PLAIN_program ${name})
  set(THREADING_program ${name}_threading)
  set(THREADING_label threading)
  set(X11_program ${name}_x11)
  set(X11_label x11)
  foreach(kind ${kinds})
    if(${kind}_files)
      korvana_add_test(${${kind}_program} LABEL "${${kind}_label}"
        SOURCES ${${kind}_files} ${arg_SOURCES}
        LIBS ${arg_LIBS} ${arg_${kind}_LIBS}
        DEPENDS ${arg_DEPENDS} ${arg_${kind}_DEPENDS}
        DEFINITIONS ${arg_DEFINITIONS})
    endif()
  endforeach()
endfunction()

# Every label has its target, korvana_tests_<label>, that builds the programs carrying it;
# korvana_tests builds every test program and what the tests run, and nothing else.
set(korvana_test_labels threading x11)
foreach(label ${korvana_test_labels})
  add_custom_target(korvana_tests_${label})
endforeach()
add_custom_target(korvana_tests)

function(korvana_add_test name)
  cmake_parse_arguments(arg "" "LABEL" "LIBS;SOURCES;DEPENDS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main GTest::gmock korvana_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KORVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVANA_BINARY_DIR="${CMAKE_BINARY_DIR}" ${arg_DEFINITIONS})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  add_dependencies(korvana_tests ${name})
  set_property(GLOBAL APPEND PROPERTY korvana_test_programs ${name})
  # Test files are compiled in batches as every target's (each keeps its helpers in a namespace
  # named after the file). A file that sets one of JUCE's switches before including it parses
  # JUCE's headers itself, without the precompiled ones (korvana_precompile_test_headers below), and
  # alone; so does a file that replaces the global allocator, which the files beside it would
  # otherwise see inlined.
  foreach(source ${arg_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    file(STRINGS ${source} switches REGEX "^#define JUCE_")
    file(STRINGS ${source} allocator REGEX "^void\\* operator new")
    if(switches)
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    elseif(allocator)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set(props)
  if(arg_LABEL)
    if(NOT arg_LABEL IN_LIST korvana_test_labels)
      message(FATAL_ERROR "korvana_add_test(${name}): unknown label ${arg_LABEL}")
    endif()
    set(props LABELS ${arg_LABEL})
    add_dependencies(korvana_tests_${arg_LABEL} ${name})
  endif()
  # Each window test runs on an X server of its own (tests/scripts/OwnDisplay.sh, put before the
  # program as CMake 3.25 lets GoogleTest's discovery put a cross-compiling emulator): no test sees
  # another's windows, pointer or focus, so they run beside each other and beside the other tests.
  if(arg_LABEL STREQUAL "x11")
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/scripts/OwnDisplay.sh)
  endif()
  # Parameterised cases are named by their generators (or their index), never by the bytes of
  # their parameter, so that test names stay the same from build to build.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${props} TIMEOUT 600)
endfunction()

# GoogleTest's header, and JUCE's in the programs that see JUCE, take most of a test file's compile
# time. Every test program reuses one precompiled copy of them per tree: the programs that see JUCE's
# headers that of GoogleTest and JUCE, the others that of GoogleTest alone. Each copy is made by a
# small program of its own, compiled with the same options as the tests.
function(korvana_sees_juce target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending item)
    if(item STREQUAL "korvana_juce")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    # A library linked privately by a static library is linked, not seen: its headers stay its own.
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(item STREQUAL target)
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    foreach(link ${links})
      if(link AND NOT link MATCHES "^\\$<")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(korvana_precompile_test_headers)
  set(source ${CMAKE_BINARY_DIR}/test-headers/main.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  foreach(kind gtest juce)
    add_executable(korvana_test_headers_${kind} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(korvana_test_headers_${kind} PRIVATE GTest::gtest korvana_warnings)
    target_precompile_headers(korvana_test_headers_${kind} PRIVATE <gtest/gtest.h>)
    set_property(TARGET korvana_test_headers_${kind} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_SOURCE_DIR}/cmake/PrecompiledHeaderLauncher.sh)
  endforeach()
  target_link_libraries(korvana_test_headers_juce PRIVATE korvana_juce)
  foreach(m ${KORVANA_JUCE_MODULES})
    target_precompile_headers(korvana_test_headers_juce PRIVATE <${m}/${m}.h>)
  endforeach()
  get_property(programs GLOBAL PROPERTY korvana_test_programs)
  foreach(program ${programs})
    korvana_sees_juce(${program} juce)
    if(juce)
      target_precompile_headers(${program} REUSE_FROM korvana_test_headers_juce)
    else()
      target_precompile_headers(${program} REUSE_FROM korvana_test_headers_gtest)
    endif()
    # The cache takes the header's checksum for the precompiled header itself.
    if(KORVANA_CCACHE)
      set_property(TARGET ${program} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=1 ${KORVANA_CCACHE})
    endif()
    # With the standard library's headers precompiled, GCC 12 takes std::string's inlined code for
    # ours and reports bounds it never crosses.
    target_compile_options(${program} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
  endforeach()
endfunction()
