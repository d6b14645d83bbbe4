# Where an installation for one user goes and how it is recorded; sourced by install.sh and
# uninstall.sh. Paths live in variables only, never in lines of text or $(...), so that any
# character in HOME, VST_PATH or the data folder, a newline included, comes through whole.

# What install.sh places, by name: uninstall.sh removes nothing named otherwise.
plugin_names=(Korvanav2.so Korvanav2Efx.so)
tool_names=(vsthost korvana-render presetlib ctlmap korvana-artgen korvana-snapshot korvana-soundmap)

bin_folder=$HOME/.local/bin
# Where Ardour looks for Linux VST plug-ins by default; install.sh links the plug-ins there.
lxvst_folder=$HOME/.lxvst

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
# and the file's SHA-256 as placed, or "link" and the link's target; then the absolute path.
# read_record fills entry_paths (in the record's order) and entry_kind and entry_check by path.
read_record() {
  entry_paths=()
  declare -gA entry_kind=() entry_check=()
  [ -f "$record" ] || return 0
  local kind check path
  while IFS= read -r -d '' kind && IFS= read -r -d '' check && IFS= read -r -d '' path; do
    [ -n "$path" ] || continue
    [ -n "${entry_kind[$path]+set}" ] || entry_paths+=("$path")
    entry_kind[$path]=$kind
    entry_check[$path]=$check
  done <"$record"
}
