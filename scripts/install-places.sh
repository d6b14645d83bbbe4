# Where an installation for one user goes; sourced by install.sh and uninstall.sh.

# The data folder, by the rule the plug-in follows: KORVANAV2_DATA_DIR, else
# $XDG_DATA_HOME/korvanav2 (an absolute one only), else ~/.local/share/korvanav2. Made absolute, so
# that the record of what was installed names the files wherever it is read from.
data_folder() {
  local folder
  if [ -n "${KORVANAV2_DATA_DIR:-}" ]; then
    folder=$KORVANAV2_DATA_DIR
  elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    folder=$XDG_DATA_HOME/korvanav2
  else
    folder=$HOME/.local/share/korvanav2
  fi
  [[ "$folder" == /* ]] || folder=$PWD/$folder
  printf '%s\n' "$folder"
}

# The record of every file install.sh placed, one absolute path a line, kept in the data folder.
manifest_of() { printf '%s\n' "$1/installed-files.txt"; }
