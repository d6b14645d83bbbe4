# Where an installation for one user goes and how it is recorded; sourced by install.sh and
# uninstall.sh. Paths live in variables only, never in lines of text or $(...), so that any
# character in HOME, VST_PATH or the data folder, a newline included, comes through whole.

# What install.sh places, by name: uninstall.sh removes nothing named otherwise.
plugin_names=(Korvanav2.so Korvanav2Efx.so)
tool_names=(vsthost korvana-render presetlib ctlmap korvana-artgen korvana-snapshot korvana-soundmap)

# Sets normal to the absolute path $1 in the one form both scripts record and compare places in:
# no empty or "." part and no "/" at the end, so that /home/ann/, /home//ann and /home/./ann are
# one place; a ".." is taken to the folder it leads to, as the system takes it (links before it
# followed), so that no recorded path holds one.
normal_path() {
  local rest=$1 part
  normal=
  while [ -n "$rest" ]; do
    part=${rest%%/*}
    if [[ "$rest" == */* ]]; then rest=${rest#*/}; else rest=; fi
    case $part in
      "" | .) ;;
      ..)
        IFS= read -r -d '' normal < <(realpath -m -z -- "$normal/..") || return 1
        normal=${normal%/}
        ;;
      *) normal+=/$part ;;
    esac
  done
  normal=${normal:-/}
}

# Whether HOME names a folder by an absolute path: every place the scripts use hangs off it, and an
# empty or relative one would put them at the root of the file system or in the current folder.
home_is_absolute() { [[ "${HOME:-}" == /* ]]; }
home_problem="HOME is not set to your home folder by an absolute path (it is '${HOME:-}'); set it and run the script again"
if home_is_absolute; then
  normal_path "$HOME"
  home=${normal%/}
fi
bin_folder=${home:-}/.local/bin

# Sets data to the data folder found by the rule the plug-in follows (KORVANAV2_DATA_DIR, else
# $XDG_DATA_HOME/korvanav2 for an absolute one, else ~/.local/share/korvanav2), then the record of
# what install.sh placed, the record of earlier versions, and the lock both scripts take.
find_data_folder() {
  if [ -n "${KORVANAV2_DATA_DIR:-}" ]; then
    data=$KORVANAV2_DATA_DIR
  elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    data=$XDG_DATA_HOME/korvanav2
  else
    data=$home/.local/share/korvanav2
  fi
  [[ "$data" == /* ]] || data=$PWD/$data
  normal_path "$data"
  data=$normal
  record=${data%/}/installed-files
  old_record=${data%/}/installed-files.txt
  lock_file=${data%/}/.install.lock
}

# The data folders the rule above finds with one variable or another set: where uninstall.sh
# looks for the record of files that the data folder it uses does not name.
other_data_folders() {
  local candidates=("$home/.local/share/korvanav2") candidate
  [[ "${XDG_DATA_HOME:-}" != /* ]] || candidates+=("$XDG_DATA_HOME/korvanav2")
  if [ -n "${KORVANAV2_DATA_DIR:-}" ]; then
    candidate=$KORVANAV2_DATA_DIR
    [[ "$candidate" == /* ]] || candidate=$PWD/$candidate
    candidates+=("$candidate")
  fi
  others=()
  for candidate in "${candidates[@]}"; do
    normal_path "$candidate"
    [ "$normal" = "$data" ] || named_among "$normal" "${others[@]}" || others+=("$normal")
  done
}

# Sets vst_folders: the folders of VST_PATH, separated by ':', made absolute; else ~/.vst.
find_vst_folders() {
  vst_folders=()
  if [ -z "${VST_PATH:-}" ]; then
    vst_folders=("$home/.vst")
    return
  fi
  local rest=$VST_PATH folder
  while :; do
    folder=${rest%%:*}
    if [ -n "$folder" ]; then
      [[ "$folder" == /* ]] || folder=$PWD/$folder
      normal_path "$folder"
      vst_folders+=("$normal")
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

# Sets sum to the SHA-256 of the file named $1, read through standard input (sha256sum marks names
# that hold a newline).
checksum_of() {
  sum=$(sha256sum <"$1") || return 1
  sum=${sum%% *}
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
  elif [ -f "$2" ] && [ ! -L "$2" ] && checksum_of "$2"; then
    now=$sum
  fi
}

# The record: one entry per file or link placed, three fields each ended by a zero byte: "file"
# and the file's SHA-256 as placed, or "link" and the link's target (earlier versions linked the
# plug-ins into ~/.lxvst); then the absolute path. read_record FILE fills entry_paths (in the
# record's order, each path in its normal form) and entry_kind and entry_check by path; or, when
# the record is not as install.sh writes it, record_damage with what is wrong, and no entry: a
# part of it would name only part of what was placed.
read_record() {
  entry_paths=()
  declare -gA entry_kind=() entry_check=()
  record_damage=
  [ -f "$1" ] || return 0
  if [ ! -s "$1" ]; then
    record_damage="it is empty"
    return 0
  fi
  local fields=() field= index kind check path
  while IFS= read -r -d '' field; do fields+=("$field"); done <"$1"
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
    # Earlier versions recorded a place as HOME or VST_PATH gave it, "//" and "/./" included; a
    # ".." stays, and uninstall.sh leaves what such a path names.
    case /$path/ in
      */../*) ;;
      *)
        normal_path "$path"
        path=$normal
        ;;
    esac
    [ -n "${entry_kind[$path]+set}" ] || entry_paths+=("$path")
    entry_kind[$path]=$kind
    entry_check[$path]=$check
  done
}

# A run notes in the lock file, before each step that a stop could leave half done, what that step
# makes, so that the next run (under the lock) knows it as its own by its exact name: "scratch" and
# the path of a file about to be made beside its place, and "placing", the checksum and the path
# of a file about to be renamed into its place. Each note is one write of fields ended by a zero
# byte; a note cut short by a stop is no note.
note() {
  printf '%s\0' "$@" >>"$lock_file"
}

# Reads the notes of a run that was stopped: sets noted_scratch to the files it noted before making
# them, and records in entry_paths, entry_kind and entry_check each file it noted before renaming
# it into its place that is there with the content it placed (sets claimed to their paths). Call
# after read_record.
read_notes() {
  noted_scratch=() claimed=()
  [ -s "$lock_file" ] || return 0
  local fields=() field index=0 path
  while IFS= read -r -d '' field; do fields+=("$field"); done <"$lock_file"
  while ((index < ${#fields[@]})); do
    case ${fields[index]} in
      scratch)
        ((index + 1 < ${#fields[@]})) || break
        noted_scratch+=("${fields[index + 1]}")
        index=$((index + 2))
        ;;
      placing)
        ((index + 2 < ${#fields[@]})) || break
        path=${fields[index + 2]}
        current_check file "$path"
        if [ -n "$now" ] && [ "$now" = "${fields[index + 1]}" ] &&
          { [ "${entry_kind[$path]:-}" != file ] || [ "${entry_check[$path]}" != "$now" ]; }; then
          [ -n "${entry_kind[$path]+set}" ] || entry_paths+=("$path")
          entry_kind[$path]=file
          entry_check[$path]=$now
          claimed+=("$path")
        fi
        index=$((index + 3))
        ;;
      *) break ;;
    esac
  done
}

# Under the lock, after read_record and read_notes: records what a stopped run placed, removes the
# scratch files it made, and clears the notes. Returns 1, naming what, when it cannot.
settle_notes() {
  local path
  [ -s "$lock_file" ] || return 0
  if [ ${#claimed[@]} -gt 0 ]; then
    write_record || {
      echo "cannot write $record; check that you can write to $data" >&2
      return 1
    }
    for path in "${claimed[@]}"; do echo "recorded $path, which an install.sh that was stopped placed"; done
  fi
  for path in "${noted_scratch[@]}"; do
    if [ -f "$path" ] && [ ! -L "$path" ] && rm -f -- "$path"; then
      echo "removed $path, left half made by an install.sh or uninstall.sh that was stopped"
    fi
  done
  : >"$lock_file"
}

# Sets scratch to a new empty file beside the path $1, named ".NAME.XXXXXX", noted before it is
# made; returns 1 when it cannot be noted or made.
make_scratch() {
  local folder=${1%/*} candidate
  scratch=
  candidate=$(mktemp -u -- "${folder:-}/.${1##*/}.XXXXXX") || return 1
  note scratch "$candidate" || return 1
  (set -C && : >"$candidate") 2>/dev/null || return 1
  scratch=$candidate
}
# The scratch file a step is writing beside its place, removed when the script stops before
# renaming it.
scratch=
trap '[ -z "$scratch" ] || rm -f -- "$scratch"' EXIT

# Writes the record anew from entry_paths, entry_kind and entry_check: beside it, then renamed over
# it, so that a stop halfway leaves the previous record whole. Without entries, removes it.
write_record() {
  local path
  if [ ${#entry_paths[@]} = 0 ]; then
    rm -f -- "$record"
    return
  fi
  make_scratch "$record" || return 1
  for path in "${entry_paths[@]}"; do
    printf '%s\0%s\0%s\0' "${entry_kind[$path]}" "${entry_check[$path]}" "$path"
  done >"$scratch" && mv -fT -- "$scratch" "$record" || return 1
  scratch=
}
