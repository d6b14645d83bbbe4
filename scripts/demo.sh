#!/usr/bin/env bash
# Installs what is missing, builds the two plug-ins with vsthost and presetlib, installs the
# factory bank into a temporary data folder and renders through the VST entries:
# - out/demo.wav: the instrument playing a phrase with chords and a melody on four factory
#   presets, each chosen by a MIDI program change;
# - out/demo-efx.wav: the effect processing a plucked riff made here, on the effect's start
#   preset (the first preset of the effects sub-bank).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
KORVANA_BUILD_TARGETS="Korvanav2 Korvanav2Efx vsthost presetlib" "$root/scripts/build.sh" build
bin="$root/build/bin"
out="$root/out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORVANAV2_DATA_DIR="$work/data"

"$bin/presetlib" --data "$KORVANAV2_DATA_DIR" --create add-bank "$root/presets/factory/Factory"

# The preset changes of the phrase: at SECONDS, sub-bank select (controller 32, the sub-bank's
# index in the "All" bank plus one), then the program change with the preset's index in it.
changes=(
  "5.95 6 3 Keyboards/Soft_EPiano"
  "11.95 7 0 Leads/Saw_Lead"
  "16.95 10 1 Sequences/Arp_Bells"
)

# A variable-length quantity and a 32-bit big-endian number, as printf escapes.
vlq() {
  local value=$1 escapes
  escapes=$(printf '\\x%02x' $((value & 0x7f)))
  while ((value >>= 7)); do escapes=$(printf '\\x%02x' $(((value & 0x7f) | 0x80)))$escapes; done
  printf '%s' "$escapes"
}
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }

# The changes as a standard MIDI file: one track, 480 ticks per beat at the default tempo of
# 120 beats per minute, so 960 ticks per second.
track="$work/track"
: >"$track"
previous=0
for change in "${changes[@]}"; do
  read -r seconds subBank program _ <<<"$change"
  tick=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 960 + 0.5 }')
  printf "$(vlq $((tick - previous)))\\xb0\\x20$(printf '\\x%02x' "$subBank")" >>"$track"
  printf "\\x00\\xc0$(printf '\\x%02x' "$program")" >>"$track"
  previous=$tick
done
printf '\x00\xff\x2f\x00' >>"$track"
{
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk'
  printf "$(be32 "$(stat -c %s "$track")")"
  cat "$track"
} >"$work/changes.mid"

"$bin/vsthost" render "$root/build/lib/Korvanav2.so" --seconds 24 --tempo 120 \
  --notes "$root/tools/vsthost/demo-notes.txt" --midi "$work/changes.mid" -o "$out/demo.wav"

# A plucked riff, twice, then silence for the effect's echoes to ring out.
notes=()
for pitch in E3 G3 A3 B3 D4 B3 A3 G3 E3 G3 A3 B3 D4 E4 D4 B3; do
  notes+=("$work/$((${#notes[@]})).wav")
  sox -R -n -r 44100 -b 16 -c 1 "${notes[-1]}" synth 0.25 pluck "$pitch" fade 0 0.25 0.05
done
sox -R "${notes[@]}" "$work/riff.wav" gain -n -6 pad 0 4
"$bin/vsthost" render "$root/build/lib/Korvanav2Efx.so" --tempo 120 --input "$work/riff.wav" -o "$out/demo-efx.wav"

echo
echo "Played on the instrument: Pads/Analog_Pad (the start preset)$(printf ', %s' "${changes[@]##* }")"
echo "  -> $out/demo.wav"
echo "Played through the effect: a plucked riff on EFX/Ambient_Echo (the effect's start preset)"
echo "  -> $out/demo-efx.wav"
