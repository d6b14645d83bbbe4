# Where an installation for one user goes and how it is recorded; sourced by install.sh and
# uninstall.sh. Paths live in variables only, never in lines of text or $(...), so that any
# character in HOME, VST_PATH or the data folder, a newline included, comes through whole.

# What install.sh places, by name: uninstall.sh removes nothing named otherwise.
plugin_names=(Korvanav2.so Korvanav2Efx.so)
tool_names=(vsthost korvana-render presetlib ctlmap korvana-artgen korvana-snapshot korvana-soundmap)

bin_folder=${HOME:-}/.local/bin

# Whether HOME names a folder by an absolute path: every place the scripts use hangs off it, and an
# empty or relative one would put them at the root of the file system or in the current folder.
home_is_absolute() { [[ "${HOME:-}" == /* ]]; }
home_problem="HOME is not set to your home folder by an absolute path (it is '${HOME:-}'); set it and run the script again"

# Sets data (the data folder, by the rule the plug-in follows: KORVANAV2_DATA_DIR, else
# $XDG_DATA_HOME/korvanav2 for an absolute one, else ~/.local/share/korvanav2), the record of what
# install.sh placed, the record of earlier versions, and the lock both scripts take.
find_data_folder() {
  if [ -n "${KORVANAV2_DATA_DIR:-}" ]; then
    data=$KORVANAV2_DATA_DIR
  elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    data=$XDG_DATA_HOME/korvanav2
  else
    data=$HOME/.local/share/korvanav2
  fi
  [[ "$data" == /* ]] || data=$PWD/$data
  record=$data/installed-files
  old_record=$data/installed-files.txt
  lock_file=$data/.install.lock
}

# Sets vst_folders: the folders of VST_PATH, separated by ':', made absolute; else ~/.vst.
find_vst_folders() {
  vst_folders=()
  if [ -z "${VST_PATH:-}" ]; then
    vst_folders=("$HOME/.vst")
    return
  fi
  local rest=$VST_PATH folder
  while :; do
    folder=${rest%%:*}
    if [ -n "$folder" ]; then
      [[ "$folder" == /* ]] || folder=$PWD/$folder
      vst_folders+=("$folder")
    fi
    [[ "$rest" == *:* ]] || break
    rest=${rest#*:}
  done
}

# Whether install.sh can write in the folder $1: a folder you can write to, or one that mkdir -p can
# make, below the nearest existing folder you can write to.
can_write_in() {
  local folder=$1
  while [ ! -e "$folder" ] && [ ! -L "$folder" ]; do
    [[ "$folder" == */?* ]] || return 1
    folder=${folder%/*}
    folder=${folder:-/}
  done
  [ -d "$folder" ] && [ -w "$folder" ] && [ -x "$folder" ]
}

# Waits for another install.sh or uninstall.sh of the same data folder to end.
take_lock() {
  exec {lock_descriptor}>>"$lock_file"
  if ! flock -n "$lock_descriptor"; then
    echo "Waiting for another install.sh or uninstall.sh to finish ..."
    flock "$lock_descriptor"
  fi
}

# The SHA-256 of the file named $1 (read through standard input: sha256sum marks names that hold
# a newline).
sha256_of() {
  local sum
  sum=$(sha256sum <"$1") || return 1
  printf '%s' "${sum%% *}"
}

# Whether $1 is one of the names after it.
named_among() {
  local name=$1 known
  shift
  for known; do [ "$name" = "$known" ] && return 0; done
  return 1
}

# Sets now: the checksum of the regular file at $2 (kind file) or the target of the link at $2
# (kind link); empty when it is neither.
current_check() {
  now=
  if [ "$1" = link ]; then
    if [ -L "$2" ]; then now=$(readlink -- "$2"); fi
  elif [ -f "$2" ] && [ ! -L "$2" ]; then
    now=$(sha256_of "$2")
  fi
}

# The record: one entry per file or link placed, three fields each ended by a zero byte: "file"
# and the file's SHA-256 as placed, or "link" and the link's target (earlier versions linked the
# plug-ins into ~/.lxvst); then the absolute path. read_record fills entry_paths (in the record's
# order) and entry_kind and entry_check by path; or, when the record is not as install.sh writes
# it, record_damage with what is wrong, and no entry: a part of it would name only part of what
# was placed.
read_record() {
  entry_paths=()
  declare -gA entry_kind=() entry_check=()
  record_damage=
  [ -f "$record" ] || return 0
  if [ ! -s "$record" ]; then
    record_damage="it is empty"
    return 0
  fi
  local fields=() field= index kind check path
  while IFS= read -r -d '' field; do fields+=("$field"); done <"$record"
  # Bytes after the last zero byte.
  if [ -n "$field" ]; then
    if [ ${#fields[@]} = 0 ]; then record_damage="it holds no zero bytes, which end its fields"; else record_damage="it is cut short"; fi
    return 0
  fi
  if [ $((${#fields[@]} % 3)) != 0 ]; then
    record_damage="its fields do not make whole entries"
    return 0
  fi
  for ((index = 0; index < ${#fields[@]}; index += 3)); do
    kind=${fields[index]} check=${fields[index + 1]} path=${fields[index + 2]}
    if ! { [[ "$kind" == file && "$check" =~ ^[0-9a-f]{64}$ ]] || [[ "$kind" == link && -n "$check" ]]; } ||
      [[ "$path" != /* ]]; then
      record_damage="its entry $((index / 3 + 1)) is not one install.sh writes"
      entry_paths=()
      entry_kind=() entry_check=()
      return 0
    fi
    [ -n "${entry_kind[$path]+set}" ] || entry_paths+=("$path")
    entry_kind[$path]=$kind
    entry_check[$path]=$check
  done
}

# Writes the record anew from entry_paths, entry_kind and entry_check: beside it, then renamed over
# it, so that a stop halfway leaves the previous record whole. Without entries, removes it.
write_record() {
  local path
  if [ ${#entry_paths[@]} = 0 ]; then
    rm -f -- "$record"
    return
  fi
  scratch=$(mktemp -- "$data/.installed-files.XXXXXX") || return 1
  for path in "${entry_paths[@]}"; do
    printf '%s\0%s\0%s\0' "${entry_kind[$path]}" "${entry_check[$path]}" "$path"
  done >"$scratch" && mv -fT -- "$scratch" "$record" || return 1
  scratch=
}
# The file a step is writing beside its place, removed when the script stops before renaming it.
scratch=
trap '[ -z "$scratch" ] || rm -f -- "$scratch"' EXIT

# Removes, in the folder $1, the scratch files that a stopped install.sh or uninstall.sh left
# beside the names after it: ".NAME.XXXXXX", as mktemp makes them. Only under the lock, which a
# running script holds while it has one.
remove_scratch() {
  local folder=$1 name file
  shift
  for name; do
    for file in "$folder/.$name."[[:alnum:]][[:alnum:]][[:alnum:]][[:alnum:]][[:alnum:]][[:alnum:]]; do
      if { [ -f "$file" ] || [ -L "$file" ]; } && [ ! -d "$file" ] && rm -f -- "$file"; then
        echo "removed $file, left by an install.sh or uninstall.sh that was stopped"
      fi
    done
  done
}
