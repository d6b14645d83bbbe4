# One test program per tests/ folder, from every *Test.cpp in it. Files whose name contains
# "Thread" go into a second program labelled "threading", which the TSan pass runs; files whose
# name contains "X11" open windows and go into a third, labelled "x11", run under Xvfb. Every label
# has a target, korvana_tests_<label>, that builds just the programs carrying it.
find_package(GTest REQUIRED)
include(GoogleTest)

function(korvana_add_test_folder name)
  cmake_parse_arguments(arg "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  set(plain)
  set(threading)
  set(x11)
  foreach(f ${all_tests})
    get_filename_component(base ${f} NAME)
    if(base MATCHES "X11")
      list(APPEND x11 ${f})
    elseif(base MATCHES "Thread")
      list(APPEND threading ${f})
    else()
      list(APPEND plain ${f})
    endif()
  endforeach()
  if(plain)
    korvana_add_test(${name} SOURCES ${plain} ${arg_SOURCES} LIBS ${arg_LIBS})
  endif()
  if(threading)
    korvana_add_test(${name}_threading SOURCES ${threading} ${arg_SOURCES} LIBS ${arg_LIBS} LABEL threading)
  endif()
  if(x11)
    korvana_add_test(${name}_x11 SOURCES ${x11} ${arg_SOURCES} LIBS ${arg_LIBS} LABEL x11)
  endif()
endfunction()

function(korvana_add_test name)
  cmake_parse_arguments(arg "" "LABEL" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main GTest::gmock korvana_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KORVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVANA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(props)
  if(arg_LABEL)
    set(props LABELS ${arg_LABEL})
    if(NOT TARGET korvana_tests_${arg_LABEL})
      add_custom_target(korvana_tests_${arg_LABEL})
    endif()
    add_dependencies(korvana_tests_${arg_LABEL} ${name})
  endif()
  # Window tests share one display and its pointer, and the input they inject is timed by a real
  # X server that a busy machine delays: each runs alone.
  if(arg_LABEL STREQUAL "x11")
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Parameterised cases are named by their generators (or their index), never by the bytes of
  # their parameter, so that test names stay the same from build to build.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${props} TIMEOUT 600)
endfunction()
