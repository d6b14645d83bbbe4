/*
 * Adds an amount to an input jack, so that one press can mean a cable drag or an amount drag. The
 * press makes that choice and stores it in dragMode_; drag and release then follow the mode and
 * not the pointer's present place. The amount lives in its parameter, which painting reads afresh,
 * so only the value at the press is kept here.
 */
#include "gui/editor/AModulationInput.h"

#include <algorithm>
#include <cmath>

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/editor/CableConnectionManager.h"
#include "gui/toolkit/AControlPopup.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CDrawContext.h"

namespace {
constexpr int kFineButtons = kRButton | kShift;
}  // namespace

AModulationInput::AModulationInput(ACableConnectorStyle* style, InstrumentInterface* instrument, int id,
                                   int amountId, const std::string& name, int family)
    : ACableInput(style, instrument, id, name, family), amountId_(amountId) {
  if (gui_ != nullptr) gui_->addParameterListener(amountId_, this);
}

AModulationInput::~AModulationInput() {
  // The base destructor removes the other registration, the one for id_.
  if (gui_ != nullptr) gui_->removeParameterListener(amountId_, this);
}

// With a frameCount of 31, last is 30: an amount of 0.5 gives frame 15 and 1.0 gives frame 30.
int AModulationInput::getFrameIndex() {
  if (CableConnectionManager::connectionOf(instrument_->getParameter(id_)) < 0) return kNoCableFrame;
  const int last = std::max(style_->frameCount - 1, 0);
  const float frame = std::trunc(static_cast<float>(last) * instrument_->getParameter(amountId_));
  if (!(frame > 0.0f)) return 0;  // NaN too
  // Compared as floats before the cast, because converting a float too large for int is undefined.
  return frame >= static_cast<float>(last) ? last : static_cast<int>(frame);
}

void AModulationInput::paint(CDrawContext* context, int x, int y) {
  paintBackground(context, x, y);
  const CRect rect(x, y, x + style_->width, y + style_->height);
  // The frames are stacked downwards: at a height of 20, frame 3 starts at row 60.
  paintPicture(context, style_->bitmap, rect, CPoint(0, getFrameIndex() * style_->height));
  paintHighlight(context, CRect(x, y, x + width_, y + height_));
  strokeHighlight(context, CRect(x, y, x + style_->width - 1, y + style_->height - 1), learnHighlight_);
}

void AModulationInput::startAmountDrag(int y, int buttons) {
  pressY_ = y;
  amountAtPress_ = instrument_->getParameter(amountId_);
  dragMode_ = kAmountDrag;
  dragRange_ = (buttons & kFineButtons) != 0 ? kFineDragRange : kNormalDragRange;
  popup_ = std::make_unique<AControlPopup>(instrument_, amountId_);
  // Beside the jack, in its panel's coordinates: right and below, or left and above far out.
  const int popupX = getAbsolutePosX(false) <= kPopupRightLimit ? x_ + width_ : x_ - popup_->getWidth();
  const int popupY = getAbsolutePosY(false) <= kPopupBelowLimit ? y_ + height_ : y_ - popup_->getHeight();
  popup_->setLocation(popupX, popupY);
  if (APanel* panel = getParentPanel()) panel->showWindow(popup_.get());
}

bool AModulationInput::mousePressed(int x, int y, int buttons) {
  if (!enabled_) return false;
  // Tested before the other cases, and it returns without setting a drag mode, so the moves after
  // a learn press change no amount.
  if (learnPress(*this, *instrument_, amountId_)) return true;
  // Both limits belong to the square: 6 to 13 is eight pixels each way.
  const bool centre = x >= kCentreFirst && x <= kCentreLast && y >= kCentreFirst && y <= kCentreLast;
  if (!centre && CableConnectionManager::connectionOf(instrument_->getParameter(id_)) >= 0) {
    startAmountDrag(y, buttons);
    return true;
  }
  pressJack(x, y, buttons);
  dragMode_ = kCableDrag;
  return true;
}

bool AModulationInput::mouseDragged(int x, int y) {
  if (!enabled_) return false;
  if (dragMode_ == kCableDrag) {
    const CPoint pointer = rootPoint(x, y);
    manager_->dragCable(pointer.x, pointer.y);
  } else if (dragMode_ == kAmountDrag) {
    // Up raises the amount.
    const double value = std::clamp(amountAtPress_ - (y - pressY_) / dragRange_, 0.0, 1.0);
    // Always reckoned from the press, so rounding does not add up over the moves. Pressed at y 100
    // with an amount of 0.25 and dragged to y 68, the normal range gives 0.25 + 32 / 128 = 0.5.
    setAmountValue(static_cast<float>(value));
  }
  return true;
}

bool AModulationInput::mouseReleased(int x, int y) {
  if (dragMode_ == kCableDrag) {
    const CPoint pointer = rootPoint(x, y);
    manager_->endCable(pointer.x, pointer.y);
  } else if (popup_ != nullptr) {
    // Hidden before it is destroyed, because the panel was given a bare pointer to the popup.
    if (APanel* panel = getParentPanel()) panel->hideWindow(popup_.get());
    popup_.reset();
  }
  dragMode_ = kNoDrag;
  return true;
}

void AModulationInput::setAmountValue(float value) {
  instrument_->setParameter(amountId_, value);
  if (popup_ != nullptr) popup_->valueChanged();
  repaint();
}

void AModulationInput::setParameter(int id, float value) {
  if (id == amountId_) {
    repaint();
  } else {
    ACableInput::setParameter(id, value);
  }
}

void AModulationInput::setHighlight(float value) { changeHighlight(*this, learnHighlight_, value); }
