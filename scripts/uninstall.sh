#!/usr/bin/env bash
# Removes what scripts/install.sh placed for the user who runs it, as it recorded in the data
# folder, and nothing else: an entry goes only under a name install.sh gives, where it places files
# of that name, and while the file is still as it was placed. What stays stays in the record.
# Nothing of the library goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/install-places.sh"

usage() {
  cat <<'EOF'
usage: scripts/uninstall.sh
Removes what scripts/install.sh placed for you, as it recorded in the data folder's
installed-files: the two plug-ins, wherever they went (whatever VST_PATH was then or is now),
links to them in ~/.lxvst that earlier versions made, and the tools in ~/.local/bin. A file goes
only when it bears a name install.sh gives and is still as install.sh placed it; any other is
named, left and kept in the record, and uninstall.sh then exits with 1: remove those files
yourself if you do not need them, and run it again to clear the record.
The library stays as it is: your presets, the factory bank (presetlib delete removes a bank), the
sound map and the MIDI control maps.
The data folder is found as install.sh finds it: KORVANAV2_DATA_DIR, else
$XDG_DATA_HOME/korvanav2, else ~/.local/share/korvanav2.
Exit status: 0 done, 1 failed or something left, 2 wrong usage.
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

if ! home_is_absolute; then
  echo "uninstall.sh: $home_problem" >&2
  exit 1
fi
find_data_folder
find_vst_folders
if [ ! -d "$data" ]; then
  echo "Nothing to remove: no $record. If you installed with KORVANAV2_DATA_DIR or XDG_DATA_HOME set, set it the same way."
  exit 0
fi
take_lock
read_record
if [ -n "$record_damage" ]; then
  echo "uninstall.sh: $record is damaged ($record_damage): nothing was removed, and it was left as it is. See what it names with: tr '\0' '\n' <\"$record\"; remove those files yourself, then delete it" >&2
  exit 1
fi
for path in "${entry_paths[@]}"; do
  if named_among "${path##*/}" "${plugin_names[@]}"; then remove_scratch "${path%/*}" "${plugin_names[@]}"; fi
done
for folder in "${vst_folders[@]}"; do remove_scratch "$folder" "${plugin_names[@]}"; done
remove_scratch "$bin_folder" "${tool_names[@]}"
remove_scratch "$data" installed-files
if [ ! -f "$record" ]; then
  if [ -f "$old_record" ]; then
    echo "uninstall.sh: $old_record was written by an earlier install.sh, without checksums; run scripts/install.sh once (it takes that record over), then scripts/uninstall.sh" >&2
    exit 1
  fi
  echo "Nothing to remove: no $record. If you installed with KORVANAV2_DATA_DIR or XDG_DATA_HOME set, set it the same way."
  exit 0
fi

# Sets refusal to why the recorded entry $1 must stay; empty when it may go. The plug-ins went
# into a folder of VST_PATH as it was then, so any folder will do for them; the tools went into
# ~/.local/bin.
judge() {
  local path=$1 name=${1##*/} place_known=0
  refusal=
  case $path/ in
    /*/./* | /*/../* | /*//*) ;; # a path that could lead out of the folder it names
    *)
      if named_among "$name" "${plugin_names[@]}"; then
        place_known=1
      elif named_among "$name" "${tool_names[@]}"; then
        [ "${path%/*}" = "$bin_folder" ] && [ "${entry_kind[$path]}" = file ] && place_known=1
      fi
      ;;
  esac
  if [ $place_known = 0 ]; then
    refusal="not a place and name install.sh gives"
  else
    current_check "${entry_kind[$path]}" "$path"
    [ -n "$now" ] && [ "$now" = "${entry_check[$path]}" ] || refusal="changed since install.sh placed it"
  fi
}
left=() removed=0
for path in "${entry_paths[@]}"; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  judge "$path"
  if [ -z "$refusal" ] && ! rm -f -- "$path"; then refusal="cannot be removed; check that you can write to its folder"; fi
  if [ -n "$refusal" ]; then
    echo "left $path: $refusal"
    left+=("$path")
  else
    echo "removed $path"
    removed=$((removed + 1))
  fi
done
entry_paths=("${left[@]}")
write_record || {
  echo "uninstall.sh: cannot write $record; check that you can write to $data" >&2
  exit 1
}
if [ ${#left[@]} -gt 0 ]; then
  echo "uninstall.sh: the files named \"left\" above stay, and so do their entries in $record; remove them yourself if you do not need them, then run scripts/uninstall.sh again to clear the record" >&2
  exit 1
fi
[ $removed -gt 0 ] || echo "Nothing to remove: what $record named is gone already."
