#pragma once
// The toolbar's editable name fields: a kit text field that records whether it holds the keyboard
// focus, so that its owner knows whether the field is being edited.

#include "platform/gui/CTextEdit.h"

class ToolbarTextEdit : public CTextEdit {
 public:
  using CTextEdit::CTextEdit;

  // Set before the field's own focus handling runs, cleared after it.
  void takeFocus() override;
  void looseFocus() override;
  bool hasFocus() const { return focus_; }

 protected:
  ~ToolbarTextEdit() override = default;

 private:
  bool focus_ = false;
};
