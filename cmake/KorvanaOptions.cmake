# Warnings, sanitizers and the compiler cache, for our own targets.
set(KORVANA_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")

find_program(KORVANA_CCACHE ccache)
if(KORVANA_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KORVANA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KORVANA_CCACHE})
endif()

# mold (scripts/deps.sh installs it) links the big test programs and plug-ins several times faster
# than the system linker. As the system linker does, it lets a module's export list name an entry
# point the module does without (the test plug-in has no legacy entry).
find_program(KORVANA_MOLD mold)
if(KORVANA_MOLD)
  add_link_options(-fuse-ld=mold -Wl,--undefined-version)
endif()

add_library(korvana_warnings INTERFACE)
target_compile_options(korvana_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-unused-parameter)

if(KORVANA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KORVANA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KORVANA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KORVANA_SANITIZE must be empty, address or thread")
endif()

# A sanitizer tree is built to run the tests: light optimisation and line tables only (no variables)
# build it in half the time, and its reports still name file and line. Targets that set their own
# level (the engine's inner loops, JUCE) keep it.
if(KORVANA_SANITIZE)
  add_compile_options(-Og -g1)
else()
  # The optimised tree's backtraces and profiles need file and line, not variables: line tables save
  # a sixth of its compile time. A Debug tree keeps full debug information.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
