/*
 * Runs an edit on a copy of the text: takeFocus copies text_ into edited_, onKeyDown changes only
 * that copy, and endEdit stores it back and reports it. Edits normally end through the frame,
 * which calls looseFocus when the focus leaves, so Return and Escape give up the focus rather than
 * finish the edit themselves. While editing_ is set, draw shows edited_ with a caret instead of
 * the fitted text_.
 */
#include "platform/gui/CTextEdit.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/os/Utf8Bytes.h"

namespace {
constexpr CColor kSelectionColor{51, 102, 204, 255};
constexpr int kCaretWidth = 1;

// Encodes a code of up to 0xffff, the limit onKeyDown sets, in one to three bytes. For example,
// 0x20ac gives 0xe2 0x82 0xac: the top 4 bits, then two groups of 6.
void appendUtf8(std::string& text, VstInt32 code) {
  const auto c = static_cast<uint32_t>(code);
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xc0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    text += static_cast<char>(0xe0 | ((c >> 12) & 0x0f));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (c & 0x3f));
  }
}
}  // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text, CBitmap* background,
                     long style)
    : CParamDisplay(size, listener, tag, background), text_(text != nullptr ? text : "") {}

// Null counts as empty text. The listener is not told, since only endEdit reports a change.
void CTextEdit::setText(const char* text) {
  const std::string newText = text != nullptr ? text : "";
  if (newText == text_) return;
  text_ = newText;
  setDirty();
}

void CTextEdit::draw(CDrawContext* context) {
  drawBackground(context, getBackground());
  if (!editing_) {
    drawText(context, text_);
    return;
  }
  // The edited text, on the selection colour while selected, with the caret after it.
  context->setFont(getFont());
  const int width = context->getStringWidth(edited_.c_str());
  // The text's left edge is worked out here because selection and caret are placed from it: a text
  // 40 wide centred in a control 100 wide starts 30 from its left. Right alignment also leaves
  // room for the caret.
  const int left = getHoriAlign() == kLeftText    ? size_.left
                   : getHoriAlign() == kRightText ? size_.right - width - kCaretWidth
                                                  : size_.left + (size_.getWidth() - width) / 2;
  if (selected_ && !edited_.empty()) {
    context->setFillColor(kSelectionColor);
    context->fillRect(CRect(left, size_.top + 1, left + width, size_.bottom - 1));
  }
  context->setFontColor(getFontColor());
  context->drawString(edited_.c_str(), CRect(left, size_.top, left + width + kCaretWidth, size_.bottom), false,
                      kLeftText);
  context->setFillColor(getFontColor());
  context->fillRect(CRect(left + width, size_.top + 2, left + width + kCaretWidth, size_.bottom - 2));
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const long& buttons) {
  if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() != this) frame->setFocusView(this);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
  editing_ = true;
  edited_ = text_;
  selected_ = true;
  setDirty();
}

void CTextEdit::looseFocus() {
  // Taken out of its frame while editing (a window closing): the edit is dropped unreported.
  endEdit(getFrame() != nullptr);
}

// Clearing editing_ first makes a nested or second call return at once, for instance when the
// listener moves the focus. text_ is stored before valueChanged, so a listener that asks for the
// text gets the new one.
void CTextEdit::endEdit(bool keep) {
  if (!editing_) return;
  editing_ = false;
  setDirty();
  if (!keep || edited_ == text_) return;
  text_ = edited_;
  valueChanged();
}

bool CTextEdit::onKeyDown(VstKeyCode& key) {
  if (!editing_) return false;
  switch (key.virt) {
    case kVirtReturn:
    case kVirtEnter:
      if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);  // ends the edit through looseFocus
      } else {
        endEdit(true);
      }
      return true;
    case kVirtEscape:
      // This must come before the focus is given up: looseFocus then calls endEdit(true) for a
      // view in a frame, and only the equal texts keep it from reporting a change. The
      // endEdit(false) below ends the edit when this view did not have the focus.
      edited_ = text_;
      if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() == this) frame->setFocusView(nullptr);
      endEdit(false);
      return true;
    case kVirtBackspace:
    case kVirtDelete:
      if (selected_) {
        edited_.clear();
      } else {
        Utf8Bytes::removeLastCharacter(edited_);
      }
      selected_ = false;
      setDirty();
      return true;
    default:
      break;
  }
  // Control characters, Control combinations and codes too large for appendUtf8 are refused, and
  // false tells the caller that the key was not used.
  if (key.virt != 0 || key.character < 0x20 || key.character == 0x7f || key.character > 0xffff ||
      (key.modifier & kModifierControl) != 0) {
    return false;
  }
  if (selected_) edited_.clear();
  selected_ = false;
  appendUtf8(edited_, key.character);
  setDirty();
  return true;
}
