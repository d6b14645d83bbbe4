#!/bin/sh
# Compiles a precompiled header (or anything else), then writes beside the header its checksum: a
# digest of the files it was made from. The compiler cache reads that checksum in place of the
# precompiled header, which differs from build to build even when made from the same files.
set -e
"$@"
out=
depfile=
while [ $# -gt 0 ]; do
  case $1 in
    -o) out=$2; shift ;;
    -MF) depfile=$2; shift ;;
  esac
  shift
done
case $out in
  *.gch) ;;
  *) exit 0 ;;
esac
sed -e 's/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | grep -v '^$' | xargs sha256sum |
  cut -d' ' -f1 | sha256sum > "$out.sum"
