/*
 * Paints the two layers of a one-line text control: the background first, then the text over it.
 * The text is cut by shownText, which measures it with fittedText from the font's size and
 * boldness, so the cut text can be had without a drawing context.
 */
#include "platform/gui/CParamDisplay.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/KitFonts.h"

CParamDisplay::CParamDisplay(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CControl(size, listener, tag, background), font_(kNormalFont) {}

// With no picture and kTransparentCColor as back colour nothing is painted, and what was drawn
// there before stays visible.
void CParamDisplay::drawBackground(CDrawContext* context, CBitmap* picture) {
  if (picture != nullptr) {
    if (getTransparency()) {
      picture->drawTransparent(context, size_);
    } else {
      picture->draw(context, size_);
    }
  } else if (backColor_ != kTransparentCColor) {
    context->setFillColor(backColor_);
    context->fillRect(size_);
  }
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text) {
  context->setFont(font_);
  context->setFontColor(fontColor_);
  context->drawString(shownText(text).c_str(), size_, false, alignment_);
}

std::string CParamDisplay::shownText(const std::string& text) const {
  return korvana::kit::fittedText(text, size_.getWidth(), font_->getSize(), (font_->getStyle() & kBoldFace) != 0);
}
