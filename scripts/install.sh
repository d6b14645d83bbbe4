#!/usr/bin/env bash
# Installs Korvanav2 for the user who runs it, without root: the two plug-ins where hosts look,
# links to them where Ardour looks, the tools, and the factory bank into the data folder's library
# as a factory bank; then builds the data folder's sound map. The files are those `cmake --install`
# installs, as the build tree lists them in install-files.txt: they are read from the tree, and
# nothing is written into it. scripts/install.sh --help tells where each goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/install-places.sh"

usage() {
  cat <<'EOF'
usage: scripts/install.sh [--build DIR] [--force]
Installs Korvanav2 for you, without root:
  Korvanav2.so, Korvanav2Efx.so  the plug-ins, into ~/.vst (with VST_PATH set: into the first of
                                 its folders, separated by ':', that you can write to), and links
                                 to them in ~/.lxvst, where Ardour looks
  vsthost, presetlib, ...        the tools, into ~/.local/bin
  Factory                        the factory bank, into the library of the data folder
                                 (KORVANAV2_DATA_DIR, else $XDG_DATA_HOME/korvanav2, else
                                 ~/.local/share/korvanav2) as a factory bank, which the editor
                                 does not save over, rename or delete. It is given once: a
                                 factory bank you delete does not come back, and a bank of yours
                                 of that name is left as it is.
Then it builds the sound map of the data folder (korvana-soundmap build), so that the Sound MAP
shows every preset when it first opens. Running it again changes nothing. Every file placed is
recorded with its checksum in the data folder's installed-files, from which scripts/uninstall.sh
removes them.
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
mkdir -p -- "$data" || fail "cannot make the data folder $data; check that you can write there"
take_lock

vst=
for folder in "${vst_folders[@]}"; do
  if mkdir -p -- "$folder" 2>/dev/null && [ -w "$folder" ]; then
    vst=$folder
    break
  fi
done
[ -n "$vst" ] || fail "cannot write to ${VST_PATH:-$HOME/.vst}; set VST_PATH to a folder your host scans and you can write to"

# What to place: each target's path, kind (file or link) and the check it is to have (the file's
# checksum or the link's target), and where a file's content comes from.
targets=() kinds=() wants=() origins=() plugins=() tools=() banks=()
plan() {
  targets+=("$1")
  kinds+=("$2")
  wants+=("$3")
  origins+=("${4:-}")
}
for index in "${!sources[@]}"; do
  source=${sources[$index]}
  name=${source##*/}
  case ${destinations[$index]} in
    lib/vst)
      named_among "$name" "${plugin_names[@]}" || fail "$list names a plug-in $name that install-places.sh does not know"
      plan "$vst/$name" file "$(sha256_of "$source")" "$source"
      plugins+=("$name")
      ;;
    bin)
      named_among "$name" "${tool_names[@]}" || fail "$list names a tool $name that install-places.sh does not know"
      plan "$bin_folder/$name" file "$(sha256_of "$source")" "$source"
      tools+=("$name")
      ;;
    share/korvanav2) banks+=("$source") ;;
    *) fail "$list names a folder ${destinations[$index]} that install.sh does not know" ;;
  esac
done
# Links, unless ~/.lxvst is the plug-ins' folder itself (or a link to it).
if [ ! "$lxvst_folder" -ef "$vst" ]; then
  for name in "${plugins[@]}"; do plan "$lxvst_folder/$name" link "$vst/$name"; done
fi

read_record
declare -A earlier=()
if [ -f "$old_record" ]; then
  while IFS= read -r path; do [ -z "$path" ] || earlier[$path]=1; done <"$old_record"
fi

# Whether the target at index $1 may be written: nothing there, what is to be placed already, what
# install.sh placed and nobody changed since, or a file an earlier install.sh placed.
ours() {
  local path=${targets[$1]} kind=${kinds[$1]}
  [ -e "$path" ] || [ -L "$path" ] || return 0
  current_check "$kind" "$path"
  [ -n "$now" ] || return 1
  [ "$now" = "${wants[$1]}" ] && return 0
  [ "${entry_kind[$path]:-}" = "$kind" ] && [ "${entry_check[$path]}" = "$now" ] && return 0
  [ "$kind" = file ] && [ -n "${earlier[$path]:-}" ]
}
conflicts=0
for index in "${!targets[@]}"; do
  ours "$index" && continue
  if [ $force = 1 ]; then
    echo "replacing ${targets[$index]}, which install.sh did not place or which changed since"
  else
    echo "install.sh: ${targets[$index]} was not placed by install.sh, or it changed since" >&2
    conflicts=1
  fi
done
[ $conflicts = 0 ] || fail "nothing was installed; move the files above away, or run scripts/install.sh --force to replace them"

temporary=
trap '[ -z "$temporary" ] || rm -f -- "$temporary"' EXIT
write_record() {
  local path
  temporary=$(mktemp -- "$data/.installed-files.XXXXXX") || fail "cannot write in $data; check that you can write there"
  for path in "${entry_paths[@]}"; do
    printf '%s\0%s\0%s\0' "${entry_kind[$path]}" "${entry_check[$path]}" "$path"
  done >"$temporary"
  mv -fT -- "$temporary" "$record" || fail "cannot write $record; check that you can write there"
  temporary=
}
# Each target written beside its place and renamed over it, so that a host running the old
# plug-in keeps its copy intact; the record follows every step.
for index in "${!targets[@]}"; do
  path=${targets[$index]}
  kind=${kinds[$index]}
  current_check "$kind" "$path"
  if [ "$now" != "${wants[$index]}" ]; then
    folder=${path%/*}
    mkdir -p -- "$folder" || fail "cannot make $folder; check that you can write there"
    temporary=$(mktemp -- "$folder/.${path##*/}.XXXXXX") || fail "cannot write in $folder; check that you can write there"
    if [ "$kind" = link ]; then
      ln -sfT -- "${wants[$index]}" "$temporary"
    else
      cp -- "${origins[$index]}" "$temporary" && chmod 755 -- "$temporary"
    fi && mv -fT -- "$temporary" "$path" || fail "cannot write $path; check that you can write there"
    temporary=
  fi
  if [ "${entry_kind[$path]:-}" != "$kind" ] || [ "${entry_check[$path]}" != "${wants[$index]}" ]; then
    [ -n "${entry_kind[$path]+set}" ] || entry_paths+=("$path")
    entry_kind[$path]=$kind
    entry_check[$path]=${wants[$index]}
    write_record
  fi
done
[ -f "$record" ] || write_record

# The record of earlier versions, one path a line, which put the factory bank into the autoload
# folder: that copy would come back as a user bank once the factory bank is deleted.
if [ -f "$old_record" ]; then
  while IFS= read -r path; do
    [ -n "$path" ] && [ -z "${entry_kind[$path]+set}" ] && [ -e "$path" ] || continue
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

# The map is built from the whole library, as the Sound MAP's "Rebuild map..." does.
map=$("$bin_folder/korvana-soundmap" build --data "$data") ||
  fail "the sound map could not be built; the message above says why. Run $bin_folder/korvana-soundmap build --data $data once that is mended"
presets=$(grep -vc '^lock=' <<<"$map" || true)

echo "Installed Korvanav2:"
echo "  plug-ins   $vst: ${plugins[*]}"
if [ ! "$lxvst_folder" -ef "$vst" ]; then echo "  links      $lxvst_folder: ${plugins[*]}"; fi
echo "  tools      $bin_folder: ${tools[*]}"
for line in "${given[@]}"; do echo "  bank       $line"; done
echo "  sound map  $presets presets in $data/save"
case ":$PATH:" in
  *":$bin_folder:"*) ;;
  *) echo "Add $bin_folder to your PATH to run the tools by their names." ;;
esac
