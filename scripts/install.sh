#!/usr/bin/env bash
# Installs Korvanav2 for the user who runs it, without root: the two plug-ins where hosts look, the
# tools, and the factory bank in the data folder's autoload folder; then builds the data folder's
# sound map, which makes the plug-in import the bank. The files are the ones `cmake --install`
# installs, taken from a scratch prefix. scripts/install.sh --help tells where each goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/install-places.sh"

usage() {
  cat <<'EOF'
usage: scripts/install.sh [--build DIR]
Installs Korvanav2 for you, without root:
  Korvanav2.so, Korvanav2Efx.so  the plug-ins, into ~/.vst (with VST_PATH set: into the first of
                                 its folders, separated by ':', that you can write to)
  vsthost, presetlib, ...        the tools, into ~/.local/bin
  Factory.korbank2               the factory bank, into the autoload folder of the data folder
                                 (KORVANAV2_DATA_DIR, else $XDG_DATA_HOME/korvanav2, else
                                 ~/.local/share/korvanav2), from which the plug-in imports it
Then it builds the sound map of the data folder (korvana-soundmap build), which imports the bank,
so that the Sound MAP shows every preset when it first opens. Running it again changes nothing: a
bank whose name the library knows is not imported again. scripts/uninstall.sh removes the files.
  --build DIR  the build tree to install from (default: build/ in the project). When it lacks a
               file to install, that is built first, after scripts/deps.sh has installed the
               Debian packages the build misses (with sudo); after changing the sources, build
               the tree yourself (scripts/build.sh) before installing.
Exit status: 0 done, 1 failed, 2 wrong usage.
EOF
}

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

build=$root/build
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help)
      usage
      exit 0
      ;;
    --build)
      if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "install.sh: --build needs a folder (see scripts/install.sh --help)" >&2
        exit 2
      fi
      build=$2
      shift 2
      ;;
    *)
      echo "install.sh: unknown argument '$1' (see scripts/install.sh --help)" >&2
      exit 2
      ;;
  esac
done
[[ "$build" == /* ]] || build=$PWD/$build

# The first folder of VST_PATH (or ~/.vst) that exists or can be made, and can be written.
vst_folder() {
  local folders folder
  IFS=: read -r -a folders <<<"${VST_PATH:-$HOME/.vst}"
  for folder in "${folders[@]}"; do
    [ -n "$folder" ] || continue
    [[ "$folder" == /* ]] || folder=$PWD/$folder
    if mkdir -p -- "$folder" 2>/dev/null && [ -w "$folder" ]; then
      printf '%s\n' "$folder"
      return 0
    fi
  done
  return 1
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if ! cmake --install "$build" --prefix "$stage" >/dev/null 2>&1; then
  echo "Building what the installation needs in $build ..."
  "$root/scripts/deps.sh"
  KORVANA_BUILD_TARGETS=korvana_installed_files "$root/scripts/build.sh" "$build" ||
    fail "the build failed; the messages above say why"
  cmake --install "$build" --prefix "$stage" >/dev/null ||
    fail "the build in $build lacks files to install; build it with scripts/build.sh and try again"
fi

data=$(data_folder)
bin=$HOME/.local/bin
vst=$(vst_folder) || fail "cannot write to ${VST_PATH:-$HOME/.vst}; set VST_PATH to a folder your host scans and you can write to"

placed=()
# place FILE FOLDER MODE. An unchanged file is left alone; a changed one is written beside and
# renamed over the old one, so that a host running the old plug-in keeps its copy intact.
place() {
  local target
  target=$2/$(basename "$1")
  mkdir -p -- "$2" || fail "cannot make $2; check that you can write there"
  if ! cmp -s -- "$1" "$target"; then
    install -m "$3" -- "$1" "$target.new" && mv -f -- "$target.new" "$target" ||
      fail "cannot write $target; check that you can write there"
  fi
  placed+=("$target")
}
for file in "$stage"/lib/vst/*; do place "$file" "$vst" 755; done
for file in "$stage"/bin/*; do place "$file" "$bin" 755; done
for file in "$stage"/share/korvanav2/*; do place "$file" "$data/autoload" 644; done

# What was placed, added to what earlier runs placed, for uninstall.sh.
manifest=$(manifest_of "$data")
{
  if [ -f "$manifest" ]; then cat -- "$manifest"; fi
  printf '%s\n' "${placed[@]}"
} | LC_ALL=C sort -u >"$manifest.new"
mv -f -- "$manifest.new" "$manifest"

# The plug-in object of the build imports the autoload folder's bank as it is made, then the map
# is built from the whole library, as the Sound MAP's "Rebuild map..." does.
map=$("$bin/korvana-soundmap" build --data "$data") ||
  fail "the sound map could not be built; the message above says why. Run $bin/korvana-soundmap build --data $data once that is mended"
presets=$(grep -vc '^lock=' <<<"$map" || true)

echo "Installed Korvanav2:"
echo "  plug-ins   $vst: $(cd "$stage/lib/vst" && echo *)"
echo "  tools      $bin: $(cd "$stage/bin" && echo *)"
echo "  bank       $data/autoload: $(cd "$stage/share/korvanav2" && echo *)"
echo "  sound map  $presets presets in $data/save"
case ":$PATH:" in
  *":$bin:"*) ;;
  *) echo "Add $bin to your PATH to run the tools by their names." ;;
esac
