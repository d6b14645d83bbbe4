#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: optimised, then under ASan+UBSan,
# then the threading tests under TSan. The tests run on a virtual X display (xvfb-run), which the
# window tests (label x11) need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)

run_tree() {
  local dir=$1; shift
  "$root/scripts/build.sh" "$dir" "$@"
  (cd "$root/$dir" && xvfb-run -a ctest --output-on-failure -j "$jobs" $CTEST_ARGS)
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

CTEST_ARGS="" run_tree build
CTEST_ARGS="" run_tree build-asan -DKORVANA_SANITIZE=address
CTEST_ARGS="-L threading" run_tree build-tsan -DKORVANA_SANITIZE=thread
echo "All tests passed."
