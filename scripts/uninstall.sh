#!/usr/bin/env bash
# Removes what scripts/install.sh placed for the user who runs it, as install.sh recorded it in
# the data folder, and nothing of the library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/install-places.sh"

usage() {
  cat <<'EOF'
usage: scripts/uninstall.sh
Removes what scripts/install.sh placed for you, as it recorded in the data folder's
installed-files.txt: the two plug-ins, the tools and the factory bank's file in the autoload
folder. The library stays as it is: your presets, the banks the plug-in imported (the factory
bank too; presetlib delete removes a bank), the sound map and the MIDI control maps.
The data folder is found as install.sh finds it: KORVANAV2_DATA_DIR, else
$XDG_DATA_HOME/korvanav2, else ~/.local/share/korvanav2.
Exit status: 0 done, 1 failed, 2 wrong usage.
EOF
}

case ${1:-} in
  "") ;;
  -h | --help)
    usage
    exit 0
    ;;
  *)
    echo "uninstall.sh: unknown argument '$1' (see scripts/uninstall.sh --help)" >&2
    exit 2
    ;;
esac

data=$(data_folder)
manifest=$(manifest_of "$data")
if [ ! -f "$manifest" ]; then
  echo "Nothing to remove: no $manifest. If you installed with KORVANAV2_DATA_DIR or XDG_DATA_HOME set, set it the same way."
  exit 0
fi
while IFS= read -r file; do
  [[ "$file" == /* ]] || continue
  if [ -f "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
done <"$manifest"
rm -f -- "$manifest"
# The autoload folder was made for the bank; anything else put there stays, and the folder with it.
rmdir -- "$data/autoload" 2>/dev/null || true
