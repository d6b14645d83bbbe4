/*
 * Copies the text into a fixed buffer and paints it over a background. The style is only pointed
 * to and read again at each paint, so it must outlive the display.
 */
#include "gui/toolkit/ADisplay.h"

#include <cstring>

#include "gui/toolkit/ADisplayStyle.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

ADisplay::ADisplay(ADisplayStyle* style, const char* text, bool assignable)
    : AAssignableComponent(assignable), style_(style) {
  setBounds(0, 0, style->width, style->height);
  setText(text);
}

void ADisplay::setText(const char* text) {
  // strncpy leaves a text of 255 or more characters unterminated, so the last byte is set by hand;
  // null becomes an empty text.
  std::strncpy(text_.data(), text != nullptr ? text : "", kMaxText);
  text_[kMaxText] = '\0';
  repaint();
}

void ADisplay::setStyle(ADisplayStyle* style) {
  style_ = style;
  repaint();
}

void ADisplay::paint(CDrawContext* context, int x, int y) {
  if (!isVisible()) return;
  const CRect rect(x, y, x + width_, y + height_);
  // The background goes first, or it would cover the text.
  if (style_->bitmap != nullptr) {
    style_->bitmap->draw(context, rect);
  } else {
    paintContainerBack(*this, context, x, y, rect, kOpaque);
  }
  context->setFontColor(style_->colour);
  context->setFont(kNormalFontSmall, style_->fontSize, style_->fontStyle);
  context->drawString(text_.data(), rect, false, static_cast<CHoriTxtAlign>(style_->alignment));
}
