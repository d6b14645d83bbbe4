#pragma once
// The set-up window's rows of the editor's layout tables: where each of its controls and texts
// lies, and its pictures. The rows are named by what they stand for ("Controller", "Min", ...).

#include <stdexcept>
#include <string>
#include <string_view>

#include "gui/editor/layout/EditorLayout.h"
#include "platform/gui/CRect.h"

namespace LearnWindowLayout {

using EditorLayout::WindowId;
using EditorLayout::WindowKind;
using EditorLayout::WindowRow;

// The row of that kind and name; the tables always hold it.
inline const WindowRow& row(WindowId window, WindowKind kind, std::string_view name) {
  for (const WindowRow& r : EditorLayout::windowRows(window)) {
    if (r.kind == kind && name == r.name) return r;
  }
  throw std::logic_error("the set-up window's layout has no row " + std::string(name));
}

inline CRect rectOf(const EditorLayout::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }

}  // namespace LearnWindowLayout
