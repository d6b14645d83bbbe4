/*
 * Paints a parameter's name above its value in a framed box. Only the parameter id is kept between
 * paints; both texts are asked for again each time, name first. A change of id or value therefore
 * needs no more than a repaint.
 */
#include "gui/toolkit/AControlPopup.h"

#include <cstdio>

#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CDrawContext.h"

namespace {
constexpr CColor kPaper = MakeCColor(224, 208, 160);
constexpr int kFontSize = 12;
constexpr int kMargin = 4;
constexpr int kRightMargin = 8;
constexpr int kNameTop = 2;
constexpr int kValueTop = 15;
constexpr int kValueBottom = 28;
}  // namespace

AControlPopup::AControlPopup(InstrumentInterface* instrument, int parameterId)
    : AWindow(instrument, nullptr), parameterId_(parameterId) {
  setBounds(0, 0, kWidth, kHeight);
}

void AControlPopup::setParameterId(int id) {
  parameterId_ = id;
  repaint();
}

void AControlPopup::paint(CDrawContext* context, int x, int y) {
  context->setFillColor(kPaper);
  context->setFrameColor(kBlackCColor);
  context->drawRect(CRect(x, y, x + kWidth - 1, y + height_ - 1), kDrawFilledAndStroked);
  // Without an instrument the popup stays an empty box.
  if (instrument_ == nullptr) return;

  context->setFontColor(kBlackCColor);
  context->setFont(kNormalFontSmall, kFontSize, kBoldFace);
  const char* name = instrument_->ParamName(parameterId_);
  // The "%s" format keeps a percent sign in a name from being read as a conversion. A name longer
  // than 511 characters is cut, and a null one becomes empty text.
  std::snprintf(text_.data(), text_.size(), "%s", name != nullptr ? name : "");
  context->drawString(text_.data(), CRect(x + kMargin, y + kNameTop, x + width_ - kRightMargin, y + kValueTop),
                      false, kLeftText);

  context->setFont(kNormalFontSmall, kFontSize, kNormalFace);
  // A null value text leaves the lower row blank.
  if (const char* value = instrument_->ParamToValue(parameterId_)) {
    context->drawString(value, CRect(x + kMargin, y + kValueTop, x + width_ - kRightMargin, y + kValueBottom), false,
                        kLeftText);
  }
}
