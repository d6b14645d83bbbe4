#!/usr/bin/env bash
# Installs what is missing, builds both plug-ins and renders a short demo through the
# instrument's VST entry with its default programme into out/demo.wav.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build
mkdir -p "$root/out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
KORVANAV2_DATA_DIR="$data" "$root/build/bin/vsthost" render "$root/build/lib/Korvanav2.so" \
  --seconds 6 --notes "$root/tools/vsthost/demo-notes.txt" -o "$root/out/demo.wav"
echo "Rendered $root/out/demo.wav"
