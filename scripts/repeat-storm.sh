#!/usr/bin/env bash
# Runs threading tests of a built tree again and again, several copies side by side on a few cores,
# as a busy machine runs them, and counts how often they fail. By default the suspend storm through
# the built instrument's VST entry: two tests a run, a storm against host blocks of 64 and of 4096
# frames, each ending with the first key struck after it and its level.
#   scripts/repeat-storm.sh [BUILD_DIR [COUNT [CPUS [COPIES [FILTER]]]]]
# BUILD_DIR is build by default (build-tsan for the TSan tree), COUNT (runs in all) 100, CPUS (a
# taskset list) 0,1, COPIES (runs at a time) 6, FILTER a gtest filter of the tree's
# korvana_plugin_tests_threading. Each run has a data folder of its own under TMPDIR, no display,
# and 600 s at most. Prints one line per failed run, then how many runs and tests passed and the
# failed tests by how often; each failed run's log is kept under the tree's repeat-storm/.
# Exits 0 when every run passed, 1 when one failed, 2 on a wrong command line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: scripts/repeat-storm.sh [BUILD_DIR [COUNT [CPUS [COPIES [FILTER]]]]]"; }
case "${1:-}" in -h | --help) usage; exit 0 ;; esac
[ $# -le 5 ] || { usage >&2; exit 2; }
dir=${1:-build}
count=${2:-100}
cpus=${3:-0,1}
copies=${4:-6}
filter=${5:-HostBlocks/SuspendStormThroughTheModuleThreadTest.*}
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
program="$dir/bin/korvana_plugin_tests_threading"
[ -x "$program" ] || { echo "no $program: KORVANA_BUILD_TARGETS=korvana_plugin_tests_threading scripts/build.sh makes it" >&2; exit 2; }
[[ "$count" =~ ^[1-9][0-9]*$ ]] || { echo "count: not a positive number: $count" >&2; exit 2; }
[[ "$copies" =~ ^[1-9][0-9]*$ ]] || { echo "copies: not a positive number: $copies" >&2; exit 2; }
taskset -c "$cpus" true 2>/dev/null || { echo "cpus: not a CPU list taskset takes here: $cpus" >&2; exit 2; }
# gtest lists each test's name indented under its suite's.
per_run=$("$program" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')
[ "$per_run" -gt 0 ] || { echo "filter: no test of $program matches $filter" >&2; exit 2; }
# As scripts/test.sh runs the sanitizer trees.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}

logs="$dir/repeat-storm"
rm -rf "$logs"
mkdir -p "$logs"

# run N: one run of the program, its log kept as run-N.log, its exit status in run-N.status.
run() {
  local data status=0
  data=$(mktemp -d "${TMPDIR:-/tmp}/repeat-storm.XXXXXX")
  env -u DISPLAY -u WAYLAND_DISPLAY KORVANAV2_DATA_DIR="$data" \
    timeout 600 taskset -c "$cpus" "$program" --gtest_filter="$filter" > "$logs/run-$1.log" 2>&1 || status=$?
  rm -rf "$data"
  echo "$status" > "$logs/run-$1.status"
}

start=$(date +%s)
for n in $(seq "$count"); do
  while [ "$(jobs -rp | wc -l)" -ge "$copies" ]; do wait -n; done
  run "$n" &
done
wait
seconds=$(($(date +%s) - start))

failed_runs=0
for n in $(seq "$count"); do
  log="$logs/run-$n.log"
  if [ "$(cat "$logs/run-$n.status")" = 0 ]; then
    rm -f "$log"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $n: FAILED (exit $(cat "$logs/run-$n.status")), log: $log"
  fi
  rm -f "$logs/run-$n.status"
done
# gtest's result lines: "[       OK ] Name (12 ms)", "[  FAILED  ] Name (12 ms)"; only the failed
# runs' logs are left.
passed_tests=$(cat "$logs"/run-*.log 2>/dev/null | grep -c '^\[       OK \] ')
passed_tests=$((passed_tests + (count - failed_runs) * per_run))
grep -h '^\[  FAILED  \] .* ([0-9]* ms)$' "$logs"/run-*.log 2>/dev/null | sed 's/^\[  FAILED  \] \(.*\) ([0-9]* ms)$/\1/' > "$logs/failures"
failed_tests=$(wc -l < "$logs/failures")

echo "$((count - failed_runs)) of $count runs passed, $copies at a time on CPUs $cpus, in $seconds s;" \
  "tests: $passed_tests of $((count * per_run)) passed, $failed_tests failed."
if [ "$failed_runs" -gt 0 ]; then
  echo "Failed tests, by how often (a run that hung or crashed counts none):"
  sort "$logs/failures" | uniq -c | sort -rn
  exit 1
fi
rm -rf "$logs"
