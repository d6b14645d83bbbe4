#!/usr/bin/env bash
# Runs the window tests (label x11) of a built tree again and again, as a busy two-core machine
# runs them, to show whether any of them fails now and then:
#   scripts/repeat-x11.sh [BUILD_DIR [COUNT [CPUS]]]
# BUILD_DIR is build by default, COUNT 20, CPUS (a taskset list) 0,1. Each run is
# `xvfb-run -a taskset -c CPUS ctest -L x11 -j 3` in the tree; one line per run, then the tests
# that failed with how often, and each failed run's log kept under the tree's repeat-x11/.
# Exits 0 when every run passed, 1 when one failed, 2 on a wrong command line.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: scripts/repeat-x11.sh [BUILD_DIR [COUNT [CPUS]]]"; }
case "${1:-}" in -h | --help) usage; exit 0 ;; esac
[ $# -le 3 ] || { usage >&2; exit 2; }
dir=${1:-build}
count=${2:-20}
cpus=${3:-0,1}
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
[ -f "$dir/CTestTestfile.cmake" ] || { echo "no built tree with tests in $dir: scripts/build.sh makes one" >&2; exit 2; }
[[ "$count" =~ ^[1-9][0-9]*$ ]] || { echo "count: not a positive number: $count" >&2; exit 2; }
taskset -c "$cpus" true 2>/dev/null || { echo "cpus: not a CPU list taskset takes here: $cpus" >&2; exit 2; }

logs="$dir/repeat-x11"
rm -rf "$logs"
mkdir -p "$logs"
: > "$logs/failures"
failed_runs=0
for run in $(seq "$count"); do
  log="$logs/run-$run.log"
  start=$(date +%s)
  (cd "$dir" && xvfb-run -a taskset -c "$cpus" ctest -L x11 -j 3 --output-on-failure) > "$log" 2>&1
  status=$?
  seconds=$(($(date +%s) - start))
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "the tests did not run")
  if [ "$status" = 0 ]; then
    echo "run $run: passed in $seconds s ($summary)"
    rm -f "$log"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run: FAILED in $seconds s ($summary), log: $log"
    # ctest's list of failures: "  12 - Suite.Name (Failed)".
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" |
      sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' | tee -a "$logs/failures" | sed 's/^/  /'
  fi
done

echo "$((count - failed_runs)) of $count runs passed."
if [ "$failed_runs" -gt 0 ]; then
  echo "Failures, by how often:"
  sort "$logs/failures" | uniq -c | sort -rn
  exit 1
fi
rm -rf "$logs"
