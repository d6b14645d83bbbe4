#!/usr/bin/env bash
# Runs a window test on a virtual X server of its own: tests/scripts/OwnDisplay.sh PROGRAM [ARGS...]
# The server (Xvfb, a 1280x1024 screen in 24-bit colour, as xvfb-run gives) serves this test alone
# and goes when the test goes, however it ends (a timeout kills it and what it started): window tests
# that run side by side never see each other's windows, pointer or keyboard focus, and nothing a test
# leaves running keeps a display.
# It takes the first free display from :1 to :98: JUCE opens :0 when DISPLAY is unset, and
# xvfb-run -a starts at :99. Listing a program's tests needs no server.
set -uo pipefail
if [ "${2:-}" = --gtest_list_tests ]; then exec "$@"; fi

log=$(mktemp)
server=
for number in $(seq 1 98); do
  # Xvfb writes the display's number on the pipe once it takes connections, and ends at once
  # when another server has the display. The system ends it when its parent, this process and
  # then the test, ends.
  exec {ready}< <(exec setpriv --pdeathsig TERM Xvfb ":$number" -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$log")
  server=$!
  read -r _ <&"$ready" && break
  exec {ready}<&-
  server=
done
if [ -z "$server" ]; then
  echo "OwnDisplay.sh: Xvfb took none of the displays :1 to :98; the last said:" >&2
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
exec {ready}<&-
rm -f "$log"
DISPLAY=":$number" exec "$@"
