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
$XDG_DATA_HOME/korvanav2, else ~/.local/share/korvanav2. When its record leaves nothing to remove
while files of yours bearing install.sh's names are where it places them (~/.vst or the folders of
VST_PATH, ~/.local/bin), uninstall.sh names them and the data folder whose record names them, or
says that none does, leaves them and exits with 1.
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
# No record read yet.
entry_paths=()
declare -A entry_kind=()

# Files of install.sh's names, yours, in the places it gives, that the record does not name: the
# plug-ins in ~/.vst or the folders of VST_PATH, the tools in ~/.local/bin. Each is named with the
# other data folder whose record names it, or as named by none, and uninstall.sh exits with 1:
# it would otherwise say there was nothing to remove while they stay. Returns when there is none.
name_unrecorded() {
  local places=() strays=() folder name path index
  for folder in "${vst_folders[@]}"; do
    for name in "${plugin_names[@]}"; do places+=("${folder%/}/$name"); done
  done
  for name in "${tool_names[@]}"; do places+=("$bin_folder/$name"); done
  for path in "${places[@]}"; do
    if [ -f "$path" ] && [ ! -L "$path" ] && [ -O "$path" ] && [ -z "${entry_kind[$path]+set}" ]; then strays+=("$path"); fi
  done
  [ ${#strays[@]} -gt 0 ] || return 0
  local recorders=() found=() unfound=0
  other_data_folders
  for folder in "${others[@]}"; do
    read_record "$folder/installed-files"
    for index in "${!strays[@]}"; do
      [ -z "${recorders[index]:-}" ] && [ -n "${entry_kind[${strays[index]}]+set}" ] || continue
      recorders[index]=$folder
      named_among "$folder" "${found[@]}" || found+=("$folder")
    done
  done
  for index in "${!strays[@]}"; do
    if [ -n "${recorders[index]:-}" ]; then
      echo "left ${strays[index]}: recorded in ${recorders[index]}/installed-files"
    else
      echo "left ${strays[index]}: no record names it"
      unfound=1
    fi
  done
  {
    printf 'uninstall.sh: %s does not name the files "left" above, which bear names install.sh gives, so they stay' "$record"
    for folder in "${found[@]}"; do
      printf '; to remove those recorded in %s/installed-files, set KORVANAV2_DATA_DIR to %s and run scripts/uninstall.sh again' "$folder" "$folder"
    done
    if [ $unfound = 1 ]; then
      printf '; no record names those said so (none in %s' "$data"
      printf ', %s' "${others[@]}"
      printf '): if install.sh placed them, set KORVANAV2_DATA_DIR to the data folder it installed with and run scripts/uninstall.sh again; if not, they are yours'
    fi
    echo
  } >&2
  exit 1
}
nothing_to_remove() {
  name_unrecorded
  echo "Nothing to remove: $1"
  exit 0
}
no_record="no $record. If you installed with KORVANAV2_DATA_DIR or XDG_DATA_HOME set, set it the same way."

[ -d "$data" ] || nothing_to_remove "$no_record"
take_lock
read_record "$record"
if [ -n "$record_damage" ]; then
  echo "uninstall.sh: $record is damaged ($record_damage): nothing was removed, and it was left as it is. See what it names with: tr '\0' '\n' <\"$record\"; remove those files yourself, then delete it" >&2
  exit 1
fi
read_notes
settle_notes || exit 1
if [ ! -f "$record" ]; then
  if [ -f "$old_record" ]; then
    echo "uninstall.sh: $old_record was written by an earlier install.sh, without checksums; run scripts/install.sh once (it takes that record over), then scripts/uninstall.sh" >&2
    exit 1
  fi
  nothing_to_remove "$no_record"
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
: >"$lock_file"
if [ ${#left[@]} -gt 0 ]; then
  echo "uninstall.sh: the files named \"left\" above stay, and so do their entries in $record; remove them yourself if you do not need them, then run scripts/uninstall.sh again to clear the record" >&2
  exit 1
fi
[ $removed -gt 0 ] || nothing_to_remove "what $record named is gone already."
