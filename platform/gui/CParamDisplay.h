#pragma once
// A control that shows one line of text over its background picture: the common look of option
// menus and text edits. The text is drawn with the control's font and font colour, vertically
// centred and aligned as set (centred by default); a text wider than the control is cut and ends
// with an ellipsis. The background picture is drawn at the control's top-left corner, or the back
// colour is filled when there is no picture.

#include <string>

#include "platform/gui/CColor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"

class CParamDisplay : public CControl {
 public:
  CParamDisplay(const CRect& size, CControlListener* listener, long tag, CBitmap* background);

  void setFont(const CFontDesc* font) {
    font_ = font;
    setDirty();
  }
  const CFontDesc* getFont() const { return font_; }
  void setFontColor(const CColor& color) {
    fontColor_ = color;
    setDirty();
  }
  const CColor& getFontColor() const { return fontColor_; }
  void setBackColor(const CColor& color) {
    backColor_ = color;
    setDirty();
  }
  const CColor& getBackColor() const { return backColor_; }
  void setHoriAlign(CHoriTxtAlign alignment) {
    alignment_ = alignment;
    setDirty();
  }
  CHoriTxtAlign getHoriAlign() const { return alignment_; }
  // `text` as the control shows it: whole, or cut to its width and ended with an ellipsis.
  std::string shownText(const std::string& text) const;

 protected:
  ~CParamDisplay() override = default;
  // The background (picture, else back colour) into the control's rectangle.
  void drawBackground(CDrawContext* context, CBitmap* picture);
  void drawText(CDrawContext* context, const std::string& text);

 private:
  const CFontDesc* font_;
  CColor fontColor_ = kWhiteCColor;
  CColor backColor_ = kTransparentCColor;
  CHoriTxtAlign alignment_ = kCenterText;
};
