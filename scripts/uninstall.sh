#!/usr/bin/env bash
# Removes what scripts/install.sh placed for the user who runs it, as it recorded in the data
# folder, and nothing else: an entry goes only where install.sh places files, under a name it
# gives, and while the file is still as it was placed. Nothing of the library goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/install-places.sh"

usage() {
  cat <<'EOF'
usage: scripts/uninstall.sh
Removes what scripts/install.sh placed for you, as it recorded in the data folder's
installed-files: the two plug-ins, their links in ~/.lxvst and the tools. A file goes only when it
lies where install.sh places files (a folder of VST_PATH, else ~/.vst; ~/.lxvst; ~/.local/bin),
bears a name install.sh gives, and is still as install.sh placed it; any other is named and left.
Set VST_PATH as when you installed.
The library stays as it is: your presets, the factory bank (presetlib delete removes a bank), the
sound map and the MIDI control maps.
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

find_data_folder
find_vst_folders
if [ ! -f "$record" ]; then
  if [ -f "$old_record" ]; then
    echo "uninstall.sh: $old_record was written by an earlier install.sh, without checksums; run scripts/install.sh once (it takes that record over), then scripts/uninstall.sh" >&2
    exit 1
  fi
  echo "Nothing to remove: no $record. If you installed with KORVANAV2_DATA_DIR or XDG_DATA_HOME set, set it the same way."
  exit 0
fi
take_lock
read_record

# Sets refusal to why the recorded entry $1 must stay; empty when it may go.
judge() {
  local path=$1 kind=${entry_kind[$1]} folder=${1%/*} name=${1##*/} place_known=0
  refusal=
  case $path/ in
    /*/./* | /*/../* | /*//*) ;; # a path that could lead out of the folder it names
    /*)
      if named_among "$name" "${plugin_names[@]}"; then
        named_among "$folder" "${vst_folders[@]}" "$lxvst_folder" && place_known=1
      elif named_among "$name" "${tool_names[@]}"; then
        [ "$folder" = "$bin_folder" ] && place_known=1
      fi
      ;;
  esac
  if [ "$kind" != file ] && [ "$kind" != link ]; then
    refusal="not an entry install.sh writes"
  elif [ $place_known = 0 ]; then
    refusal="not a place and name install.sh gives"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    current_check "$kind" "$path"
    [ -n "$now" ] && [ "$now" = "${entry_check[$path]}" ] || refusal="changed since install.sh placed it"
  fi
}
for path in "${entry_paths[@]}"; do
  judge "$path"
  if [ -n "$refusal" ]; then
    echo "left $path: $refusal"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    rm -f -- "$path" || { echo "uninstall.sh: cannot remove $path; check that you can write to its folder" >&2; exit 1; }
    echo "removed $path"
  fi
done
rm -f -- "$record"
