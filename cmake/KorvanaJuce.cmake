# JUCE 7 from Debian's module sources, compiled once per build tree as one static library.
# JUCE's own code is built without sanitizers or debug info: instrumenting it costs more build
# time than the rest of the project and checks none of our code.
set(KORVANA_JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE 7 modules folder")
set(KORVANA_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_audio_basics)

if(NOT EXISTS ${KORVANA_JUCE_MODULES_DIR}/juce_core/juce_core.cpp)
  message(FATAL_ERROR "JUCE modules not found in ${KORVANA_JUCE_MODULES_DIR}: run scripts/deps.sh")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(KORVANA_JUCE_DEPS REQUIRED IMPORTED_TARGET freetype2 libpng libjpeg zlib)
find_package(Threads REQUIRED)

set(juce_sources)
foreach(m ${KORVANA_JUCE_MODULES})
  list(APPEND juce_sources ${KORVANA_JUCE_MODULES_DIR}/${m}/${m}.cpp)
endforeach()
add_library(korvana_juce STATIC ${juce_sources})
# Its modules are large files of their own that cannot share one translation unit.
set_target_properties(korvana_juce PROPERTIES CXX_VISIBILITY_PRESET hidden UNITY_BUILD OFF)
# The tree's own options (sanitizers, optimisation, debug info) replaced: JUCE compiles alike in
# every tree, so that the compiler cache builds it once for all of them. Frame pointers let the
# sanitizers' stack traces pass through its frames.
set_property(TARGET korvana_juce PROPERTY COMPILE_OPTIONS -w -g0 -O2 -fno-omit-frame-pointer)
# juce_core writes its compile date into a function we never call: without that sloppiness the
# cache would compile it again in every tree.
if(KORVANA_CCACHE)
  set_property(TARGET korvana_juce PROPERTY CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${KORVANA_CCACHE})
endif()
target_include_directories(korvana_juce SYSTEM PUBLIC ${KORVANA_JUCE_MODULES_DIR})
target_compile_definitions(korvana_juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_STANDALONE_APPLICATION=0)
foreach(m ${KORVANA_JUCE_MODULES})
  target_compile_definitions(korvana_juce PUBLIC JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
target_link_libraries(korvana_juce PUBLIC PkgConfig::KORVANA_JUCE_DEPS Threads::Threads dl rt)
