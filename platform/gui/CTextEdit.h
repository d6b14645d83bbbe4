#pragma once
// A one-line text field. A click gives it the focus and starts an edit of its text, shown whole
// and selected: typing replaces the selection and then adds characters, Backspace and Delete take
// away the selection or the last character. Return (or losing the focus) ends the edit, Escape
// ends it and puts the text back. The listener hears of an edit's end only when the text changed.

#include <string>

#include "platform/gui/CParamDisplay.h"

class CTextEdit : public CParamDisplay {
 public:
  CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
            CBitmap* background = nullptr, long style = 0);

  void setText(const char* text);
  const std::string& getText() const { return text_; }
  bool isEditing() const { return editing_; }

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  bool onKeyDown(VstKeyCode& key) override;
  void takeFocus() override;
  void looseFocus() override;

 protected:
  ~CTextEdit() override = default;

 private:
  void endEdit(bool keep);

  std::string text_;
  std::string edited_;
  bool editing_ = false;
  bool selected_ = false;
};
