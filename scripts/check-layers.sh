#!/usr/bin/env bash
# Checks that the project's includes run downward through its layers and that no include circle
# spans two folders: scripts/check-layers.sh [ROOT] (the repository by default).
#
# Layers, bottom to top: engine/ and platform/; presets/; controlmaps/; soundmap/; gui/toolkit/;
# gui/editor/ and gui/learn/; plugin/; tools/common/ and tools/support/; the tools and bench/;
# tests/. Every #include "..." is found from the root, from the including file's folder or from
# tests/ (the test programs' include folders); includes of files outside the tree (generated
# headers) are not checked. The soundmap/ folder holds the browser beside the core and counts at the
# core's layer, the stricter of the two.
#
# Prints one line per include that runs upward (FILE:LINE -> INCLUDED) or joins a circle of
# includes across folders (the same, followed by "(include circle)") and exits 1 when there is any;
# one summary line goes to stderr.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
folders=(engine platform presets controlmaps soundmap gui plugin tools bench tests)
present=()
for folder in "${folders[@]}"; do [ -d "$folder" ] && present+=("$folder"); done

{
  find "${present[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -printf 'file %p\n' | LC_ALL=C sort
  find "${present[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | LC_ALL=C sort -z |
    xargs -0 -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | sed 's/^/include /' || true
} | awk '
function layer(path) {
  if (path ~ /^(engine|platform)\//) return 0
  if (path ~ /^presets\//) return 1
  if (path ~ /^controlmaps\//) return 2
  if (path ~ /^soundmap\//) return 3
  if (path ~ /^gui\/toolkit\//) return 4
  if (path ~ /^gui\//) return 5
  if (path ~ /^plugin\//) return 6
  if (path ~ /^tools\/(common|support)\//) return 7
  if (path ~ /^(tools|bench)\//) return 8
  return 9
}
function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
# a/b/../c -> a/c, a/./b -> a/b
function normal(path,   parts, n, i, out, kept, k) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0) { k--; continue }
    kept[++k] = parts[i]
  }
  out = kept[1]
  for (i = 2; i <= k; i++) out = out "/" kept[i]
  return out
}
function resolve(from, name,   candidate) {
  if (name in known) return name
  candidate = normal(folder(from) "/" name)
  if (candidate in known) return candidate
  candidate = normal("tests/" name)
  if (candidate in known) return candidate
  return ""
}
# Tarjan: the strongly connected components of the include graph.
function visit(v,   i, w) {
  index_[v] = low[v] = ++counter
  stack[++top] = v
  onStack[v] = 1
  for (i = 1; i <= outCount[v]; i++) {
    w = target[v, i]
    if (!(w in index_)) {
      visit(w)
      if (low[w] < low[v]) low[v] = low[w]
    } else if (onStack[w] && index_[w] < low[v]) {
      low[v] = index_[w]
    }
  }
  if (low[v] == index_[v]) {
    ++components
    do {
      w = stack[top--]
      onStack[w] = 0
      component[w] = components
    } while (w != v)
  }
}
$1 == "file" { known[$2] = 1; files[++fileCount] = $2; next }
$1 == "include" {
  line = substr($0, 9)
  split(line, head, ":")
  from = head[1]
  at = head[2]
  name = line
  sub(/^[^"]*"/, "", name)
  sub(/".*$/, "", name)
  to = resolve(from, name)
  if (to == "" || to == from) next
  edges++
  edgeFrom[edges] = from; edgeTo[edges] = to; edgeAt[edges] = at
  target[from, ++outCount[from]] = to
}
END {
  for (f = 1; f <= fileCount; f++) if (!(files[f] in index_)) visit(files[f])
  failures = 0
  for (e = 1; e <= edges; e++) {
    from = edgeFrom[e]; to = edgeTo[e]
    if (layer(to) > layer(from)) {
      print from ":" edgeAt[e] " -> " to
      failures++
    } else if (component[from] == component[to] && folder(from) != folder(to)) {
      print from ":" edgeAt[e] " -> " to " (include circle)"
      failures++
    }
  }
  if (failures > 0) {
    print "layers: " failures " includes run upward or close a circle across folders" > "/dev/stderr"
    exit 1
  }
  print "layers: all " edges " includes of " fileCount " files run downward" > "/dev/stderr"
}'
