#!/usr/bin/env bash
# scripts/check-layers.sh on small trees made here: a tree whose includes run downward passes;
# one upward include and one circle across two folders are each reported on a line of their own.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
out=$work/out
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$tree"/engine "$tree"/presets "$tree"/gui/toolkit "$tree"/gui/editor "$tree"/plugin "$tree"/tests/plugin
printf '#pragma once\n' > "$tree/engine/Voice.h"
printf '#include "engine/Voice.h"\n' > "$tree/presets/Bank.h"
printf '#include "presets/Bank.h"\n#include <vector>\n' > "$tree/gui/toolkit/Panel.h"
printf '#include "gui/toolkit/Panel.h"\n' > "$tree/gui/editor/Editor.h"
printf '#include "gui/editor/Editor.h"\n#include "Local.h"\n' > "$tree/plugin/Plugin.cpp"
printf '#pragma once\n' > "$tree/plugin/Local.h"
# The test programs find headers in tests/ too.
printf '#include "plugin/Helper.h"\n#include "generated/Missing.h"\n' > "$tree/tests/plugin/PluginTest.cpp"
printf '#include "plugin/Local.h"\n' > "$tree/tests/plugin/Helper.h"

"$check" "$tree" > "$out" 2>/dev/null || fail "a downward tree is refused: $(cat "$out")"
[ ! -s "$out" ] || fail "a downward tree prints $(cat "$out")"

# One upward include, engine/ into plugin/.
printf '#pragma once\n\n#include "plugin/Local.h"\n' > "$tree/engine/Voice.h"
if "$check" "$tree" > "$out" 2>/dev/null; then fail "the upward include passes"; fi
[ "$(cat "$out")" = "engine/Voice.h:3 -> plugin/Local.h" ] || fail "upward include reported as: $(cat "$out")"
printf '#pragma once\n' > "$tree/engine/Voice.h"

# A circle across two folders of one layer: both includes close it.
printf '#include "gui/editor/Editor.h"\n' > "$tree/gui/editor/Toolbar.h"
printf '#include "gui/editor/Toolbar.h"\n' > "$tree/gui/editor/Learn.h"
mkdir -p "$tree/gui/learn"
printf '#include "gui/editor/Learn.h"\n' > "$tree/gui/learn/Menu.h"
printf '#include "gui/learn/Menu.h"\n' >> "$tree/gui/editor/Editor.h"
if "$check" "$tree" > "$out" 2>/dev/null; then fail "the circle passes"; fi
expected='gui/editor/Editor.h:2 -> gui/learn/Menu.h (include circle)
gui/learn/Menu.h:1 -> gui/editor/Learn.h (include circle)'
[ "$(LC_ALL=C sort "$out")" = "$expected" ] || fail "circle reported as: $(cat "$out")"
echo "check-layers: all cases passed"
