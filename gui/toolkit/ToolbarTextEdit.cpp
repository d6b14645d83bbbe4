/*
 * Keeps hasFocus() true for the whole of the base class's focus handling.
 */
#include "gui/toolkit/ToolbarTextEdit.h"

void ToolbarTextEdit::takeFocus() {
  focus_ = true;
  CTextEdit::takeFocus();
}

void ToolbarTextEdit::looseFocus() {
  CTextEdit::looseFocus();
  focus_ = false;
}
