#!/usr/bin/env bash
# Installs Korvanav2 for the user who runs it, without root: the two plug-ins into the user's VST
# folder, the tools, and the factory bank into the data folder's library as a factory bank; then
# builds the data folder's sound map, unless it shows the library's presets as they are. The files
# are those `cmake --install` installs, as the build tree lists them in install-files.txt: they are
# read from the tree, and nothing is written into it. scripts/install.sh --help tells where each
# goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/install-places.sh"

usage() {
  cat <<'EOF'
usage: scripts/install.sh [--build DIR] [--force]
Installs Korvanav2 for you, without root:
  Korvanav2.so, Korvanav2Efx.so  the plug-ins, into ~/.vst (with VST_PATH set: into the first of
                                 its folders, separated by ':', that you can write to or that
                                 holds both as install.sh would place them)
  vsthost, presetlib, ...        the tools, into ~/.local/bin
  Factory                        the factory bank, into the library of the data folder
                                 (KORVANAV2_DATA_DIR, else $XDG_DATA_HOME/korvanav2, else
                                 ~/.local/share/korvanav2) as a factory bank, which the editor
                                 does not save over, rename or delete. It is given once: a
                                 factory bank you delete does not come back, and a bank of yours
                                 of that name is left as it is.
Then it builds the sound map of the data folder (korvana-soundmap build), so that the Sound MAP
shows every preset when it first opens; a map that lists the library's presets and is newer than
each of them is kept, one you rebuilt with weights of your own too. Running it again changes
nothing that is as it should be. Every file placed is recorded with its checksum in the data
folder's installed-files, from which scripts/uninstall.sh removes them; a file already there with
the content install.sh would place, which it did not place, is left as it is and not recorded. A
folder that holds every file install.sh places there so is not written, and need not be yours.
Ardour does not look in ~/.vst: add the plug-ins' folder to its Linux VST2 Path (Preferences,
Plugins, VST) and rescan (Window, Plugin Manager, Rescan Plugins); or install for every user with
`sudo cmake --install build --prefix /usr/local`, whose lib/vst Ardour searches.
  --build DIR  the build tree to install from (default: build/ in the project, which is built
               first when it lacks a file to install, after scripts/deps.sh has installed the
               Debian packages the build misses, with sudo). A tree named here is only read, so it
               may belong to someone else, and must be complete. A tree built with
               KORVANA_SANITIZE is refused: hosts cannot load its plug-ins.
  --force      replace files of those names that install.sh did not place, or that changed since
               it placed them; without it, install.sh names them and stops before writing anything
Exit status: 0 done, 1 failed, 2 wrong usage.
EOF
}

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

build=$root/build
force=0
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
    --force)
      force=1
      shift
      ;;
    *)
      echo "install.sh: unknown argument '$1' (see scripts/install.sh --help)" >&2
      exit 2
      ;;
  esac
done
home_is_absolute || fail "$home_problem"
[[ "$build" == /* ]] || build=$PWD/$build
list=$build/install-files.txt

# A sanitizer's plug-ins load only into a host that loads its runtime first, which hosts do not.
refuse_sanitizer_tree() {
  fail "$build is a sanitizer build ($1): hosts cannot load its plug-ins. Install from a tree built without KORVANA_SANITIZE, such as build/: scripts/install.sh --build $root/build"
}
sanitizer=$(sed -n 's/^KORVANA_SANITIZE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -z "$sanitizer" ] || refuse_sanitizer_tree "configured with KORVANA_SANITIZE=$sanitizer"

# Sets destinations (folders under an installation's prefix) and sources (files of the tree) from
# the tree's list; sets missing to what the tree lacks, when it lacks the list or a file it names.
read_list() {
  destinations=()
  sources=()
  missing=
  if [ ! -f "$list" ]; then
    missing=${list##*/}
    return
  fi
  local destination source
  while IFS=$'\t' read -r destination source; do
    [ -f "$build/$source" ] || missing=${missing:-$source}
    destinations+=("$destination")
    sources+=("$build/$source")
  done <"$list"
  [ ${#sources[@]} -gt 0 ] || missing=${missing:-files to install in ${list##*/}}
}
build_command="KORVANA_BUILD_TARGETS=korvana_installed_files scripts/build.sh $build"
read_list
# The project's own tree is built when it is not yet; a tree named with --build is only named, as
# it may be someone else's.
if [ -n "$missing" ]; then
  [ "$build" = "$root/build" ] ||
    fail "$build is not built: it lacks $missing. Build it first ($build_command), then run install.sh again"
  echo "$build is not built yet (it lacks $missing); building what the installation needs ..."
  "$root/scripts/deps.sh" || fail "the Debian packages the build needs could not be installed; the messages above say why"
  KORVANA_BUILD_TARGETS=korvana_installed_files "$root/scripts/build.sh" "$build" ||
    fail "the build failed; the messages above say why"
  read_list
  [ -z "$missing" ] || fail "$build still lacks $missing after the build; build it with $build_command and try again"
fi
for index in "${!sources[@]}"; do
  if [ "${destinations[$index]}" = lib/vst ] && LC_ALL=C grep -qaE 'lib(a|hwa|l|t|ub)san\.so' -- "${sources[$index]}"; then
    refuse_sanitizer_tree "${sources[$index]##*/} needs a sanitizer's runtime library"
  fi
done

find_data_folder
find_vst_folders
# The plug-in reaches its data folder through a library that reads paths as UTF-8 text: any other
# bytes would send its presets to a folder of another name.
printf '%s' "$data" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
  fail "the data folder's path is not UTF-8 text, which the plug-in cannot use: $data. Set KORVANAV2_DATA_DIR to another folder"
# Every check comes before the first folder is made: a refused install writes nothing.
can_write_in "$data" || fail "cannot make the data folder $data; check that you can write there"

# What to place, by kind: each file's name, its checksum and where its content comes from.
plugins=() plugin_sums=() plugin_origins=() tools=() tool_sums=() tool_origins=() banks=()
for index in "${!sources[@]}"; do
  source=${sources[$index]}
  name=${source##*/}
  case ${destinations[$index]} in
    lib/vst)
      named_among "$name" "${plugin_names[@]}" || fail "$list names a plug-in $name that install-places.sh does not know"
      checksum_of "$source" || fail "cannot read $source"
      plugins+=("$name") plugin_sums+=("$sum") plugin_origins+=("$source")
      ;;
    bin)
      named_among "$name" "${tool_names[@]}" || fail "$list names a tool $name that install-places.sh does not know"
      checksum_of "$source" || fail "cannot read $source"
      tools+=("$name") tool_sums+=("$sum") tool_origins+=("$source")
      ;;
    share/korvanav2) banks+=("$source") ;;
    *) fail "$list names a folder ${destinations[$index]} that install.sh does not know" ;;
  esac
done

# Whether the folder $1 holds every plug-in already, with the content install.sh would place:
# such a folder needs no writing.
holds_the_plugins() {
  local index
  for index in "${!plugins[@]}"; do
    current_check file "$1/${plugins[index]}"
    [ "$now" = "${plugin_sums[index]}" ] || return 1
  done
}
vst=
for folder in "${vst_folders[@]}"; do
  if can_write_in "$folder" || holds_the_plugins "$folder"; then
    vst=$folder
    break
  fi
done
[ -n "$vst" ] || fail "cannot write to ${VST_PATH:-$home/.vst}; set VST_PATH to a folder your host scans and you can write to"
targets=() wants=() origins=()
for index in "${!plugins[@]}"; do
  targets+=("${vst%/}/${plugins[index]}") wants+=("${plugin_sums[index]}") origins+=("${plugin_origins[index]}")
done
for index in "${!tools[@]}"; do
  targets+=("$bin_folder/${tools[index]}") wants+=("${tool_sums[index]}") origins+=("${tool_origins[index]}")
done

# Reads the record, the record of earlier versions and the notes of a run that was stopped.
load_state() {
  read_record "$record"
  [ -z "$record_damage" ] ||
    fail "$record is damaged ($record_damage), so it no longer tells which files install.sh placed; it was left as it is. See what it names with: tr '\0' '\n' <\"$record\"; remove those files yourself, delete it, and run scripts/install.sh again"
  declare -gA earlier=()
  if [ -f "$old_record" ]; then
    while IFS= read -r path; do
      [ -n "$path" ] || continue
      normal_path "$path"
      earlier[$normal]=1
    done <"$old_record"
  fi
  read_notes
}

# Sets actions: for each target, "write" (nothing there, what install.sh placed, or a file the
# user lets it replace), "keep" (placed by install.sh and as it is to be) or "leave" (what is to
# be placed, but not placed by install.sh: it is not recorded, so that uninstall.sh leaves it).
# Fails, naming them, when files of the user's stand in the way or a folder to write in cannot be.
judge_targets() {
  actions=()
  local index path conflicts=0
  for index in "${!targets[@]}"; do
    path=${targets[$index]}
    actions[index]="write"
    [ -e "$path" ] || [ -L "$path" ] || continue
    current_check file "$path"
    if [ -n "${earlier[$path]:-}" ] || { [ "${entry_kind[$path]:-}" = file ] && [ "${entry_check[$path]}" = "$now" ]; }; then
      [ "$now" != "${wants[$index]}" ] || actions[index]="keep"
    elif [ -n "$now" ] && [ "$now" = "${wants[$index]}" ]; then
      actions[index]="leave"
    elif [ $force = 1 ]; then
      echo "replacing $path, which install.sh did not place or which changed since"
    else
      echo "install.sh: $path was not placed by install.sh, or it changed since" >&2
      conflicts=1
    fi
  done
  [ $conflicts = 0 ] || fail "nothing was installed; move the files above away, or run scripts/install.sh --force to replace them"
  # Only a folder where something is to be written needs to be one you can write to.
  for index in "${!targets[@]}"; do
    path=${targets[$index]}
    [ "${actions[index]}" != write ] || can_write_in "${path%/*}" ||
      fail "cannot write to ${path%/*}, where $path is to go; check that you can write there"
  done
}
load_state
judge_targets >/dev/null

mkdir -p -- "$data" || fail "cannot make the data folder $data; check that you can write there"
take_lock
# Read and judged again under the lock: another install.sh may have placed files since.
load_state
settle_notes || fail "what an install.sh that was stopped left could not be settled; the message above says why"
judge_targets

# Forgets the entry of the path $1 (a file another hand put in the place of the one recorded).
forget() {
  local index
  [ -n "${entry_kind[$1]+set}" ] || return 0
  unset 'entry_kind[$1]' 'entry_check[$1]'
  for index in "${!entry_paths[@]}"; do [ "${entry_paths[index]}" != "$1" ] || unset "entry_paths[index]"; done
  entry_paths=("${entry_paths[@]}")
  write_record || fail "cannot write $record; check that you can write there"
}
# Each file written beside its place and renamed over it, so that a host running the old plug-in
# keeps its copy intact; noted before the rename, so that a stop before the record follows leaves
# it known as install.sh's; the record follows every step.
for index in "${!targets[@]}"; do
  path=${targets[$index]}
  case ${actions[index]} in
    leave)
      echo "left $path as it is: it holds what install.sh would place, but install.sh did not place it, so uninstall.sh will leave it too"
      forget "$path"
      continue
      ;;
    write)
      folder=${path%/*}
      mkdir -p -- "$folder" || fail "cannot make $folder; check that you can write there"
      make_scratch "$path" || fail "cannot write in $folder; check that you can write there"
      note placing "${wants[$index]}" "$path" || fail "cannot write $lock_file; check that you can write there"
      cp -- "${origins[$index]}" "$scratch" && chmod 755 -- "$scratch" && mv -fT -- "$scratch" "$path" ||
        fail "cannot write $path; check that you can write there"
      scratch=
      ;;
  esac
  if [ "${entry_kind[$path]:-}" != file ] || [ "${entry_check[$path]}" != "${wants[$index]}" ]; then
    [ -n "${entry_kind[$path]+set}" ] || entry_paths+=("$path")
    entry_kind[$path]="file"
    entry_check[$path]=${wants[$index]}
    write_record || fail "cannot write $record; check that you can write there"
  fi
done
# Everything placed is recorded: the notes are of no more use.
: >"$lock_file"

# The record of earlier versions, one path a line, which put the factory bank into the autoload
# folder: that copy would come back as a user bank once the factory bank is deleted.
if [ -f "$old_record" ]; then
  while IFS= read -r path; do
    [ -n "$path" ] || continue
    normal_path "$path"
    path=$normal
    [ -z "${entry_kind[$path]+set}" ] && [ -e "$path" ] || continue
    for bank in "${banks[@]}"; do
      if [ "$path" = "$data/autoload/${bank##*/}" ] && cmp -s -- "$bank" "$path"; then
        rm -f -- "$path"
        echo "removed $path: the factory bank goes into the library now"
        continue 2
      fi
    done
    echo "left $path: an earlier install.sh placed it where this one places nothing; remove it if you do not need it"
  done <"$old_record"
  rm -f -- "$old_record"
  rmdir -- "$data/autoload" 2>/dev/null || true
fi

given=()
for bank in "${banks[@]}"; do
  line=$("$bin_folder/presetlib" --data "$data" --create install-bank "$bank") ||
    fail "the factory bank was not installed; the message above says why. Run scripts/install.sh again once that is mended"
  given+=("$line")
done

soundmap=$bin_folder/korvana-soundmap
# Whether the sound map shows the library's presets as they are: its cache lists the presets the
# library has, and no preset was saved, renamed or deleted after the cache was written. A map the
# user rebuilt, with weights of their own, is then theirs to keep. Sets mapped to the map's ids.
map_is_current() {
  local cache=$data/save/presetCache.dat library banks
  [ -f "$cache" ] && [ -f "$data/save/mapBackground.png" ] || return 1
  banks=("$data/save"/P*)
  [ ! -e "${banks[0]}" ] || [ -z "$(find "${banks[@]}" -newer "$cache" -print -quit)" ] || return 1
  library=$("$soundmap" features --data "$data" | cut -d ' ' -f 1 | sort) &&
    mapped=$("$soundmap" positions --data "$data" | cut -d ' ' -f 1 | sort) &&
    [ "$library" = "$mapped" ]
}
# "1 preset", "2 presets".
presets_text() { if [ "$1" = 1 ]; then echo "1 preset"; else echo "$1 presets"; fi; }
if map_is_current; then
  map_line="$(presets_text "$(grep -c . <<<"$mapped" || true)") in $data/save, kept: no preset changed since it was built"
else
  # The map is built from the whole library, as the Sound MAP's "Rebuild map..." does.
  map=$("$soundmap" build --data "$data") ||
    fail "the sound map could not be built; the message above says why. Run $soundmap build --data $data once that is mended"
  map_line="$(presets_text "$(grep -vc '^lock=' <<<"$map" || true)") in $data/save"
fi

echo "Installed Korvanav2:"
echo "  plug-ins   $vst: ${plugins[*]}"
echo "  tools      $bin_folder: ${tools[*]}"
for line in "${given[@]}"; do echo "  bank       $line"; done
echo "  sound map  $map_line"
echo "For Ardour, add $vst to its Linux VST2 Path (Preferences, Plugins, VST) unless it is there, and rescan (Window, Plugin Manager, Rescan Plugins); or install for every user with: sudo cmake --install $build --prefix /usr/local"
case ":$PATH:" in
  *":$bin_folder:"*) ;;
  *) echo "Add $bin_folder to your PATH to run the tools by their names." ;;
esac
