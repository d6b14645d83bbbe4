#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: optimised, then under ASan+UBSan, then
# the threading tests under TSan. The tests run on a virtual X display (xvfb-run), never the
# user's, and each window test (label x11) on one of its own. Prints one line per tree; the
# compiler's messages when a build fails or warns, and the output of the tests that failed. Each
# tree keeps its full build.log and test.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" || exit 1
# The tests wait on child processes and the X server part of the time: one job more than there are
# cores keeps every core busy.
jobs=$(($(nproc) + 1))
status=0

# Compiler messages of a build log, without ninja's progress lines.
messages() { grep -v '^\[[0-9]*/[0-9]*\] ' "$1"; }

# build_tree DIR [cmake args...]: builds the tree (only KORVANA_BUILD_TARGETS when set).
build_tree() {
  local dir=$1; shift
  mkdir -p "$root/$dir"
  local log="$root/$dir/build.log"
  if ! "$root/scripts/build.sh" "$dir" "$@" > "$log" 2>&1; then
    echo "$dir: build FAILED"
    messages "$log"
    return 1
  fi
  if grep -q 'warning:' "$log"; then
    echo "$dir: the build warns:"
    messages "$log"
  fi
}

# test_tree DIR [ctest args...]: runs the tree's tests; one summary line, and the output of
# every test that did not pass.
test_tree() {
  local dir=$1; shift
  local log="$root/$dir/test.log"
  local passed=0
  (cd "$root/$dir" && xvfb-run -a ctest --output-on-failure -j "$jobs" "$@") > "$log" 2>&1 && passed=1
  local counts seconds
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$log")
  seconds=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec$/\1/p' "$log")
  if [ -z "$counts" ]; then
    echo "$dir: the tests did not run:"
    tail -n 20 "$log"
    return 1
  fi
  read -r failures total <<< "$counts"
  echo "$dir: $total tests run, $((total - failures)) passed, in ${seconds} s"
  [ "$passed" = 1 ] && return 0
  # A test's output follows its result line, up to the next result or start line.
  awk '/^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 !~ / Passed /) }
       /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { show = 0 }
       /^The following tests FAILED:/ { show = 1 }
       /^Errors while running CTest/ { show = 0 }
       show { print }' "$log"
  return 1
}

# tree DIR [cmake args...] -- [ctest args...]
tree() {
  local dir=$1; shift
  local cmake_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  if build_tree "$dir" "${cmake_args[@]}"; then
    test_tree "$dir" "$@" || status=1
  else
    status=1
  fi
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan-suppressions.txt

"$root/scripts/check-layers.sh" || status=1
tree build
KORVANA_BUILD_TARGETS=korvana_tests tree build-asan -DKORVANA_SANITIZE=address
KORVANA_BUILD_TARGETS=korvana_tests_threading tree build-tsan -DKORVANA_SANITIZE=thread -- -L threading

if [ "$status" = 0 ]; then echo "All tests passed."; else echo "Some tests FAILED (see above)."; fi
exit "$status"
