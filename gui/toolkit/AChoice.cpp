/*
 * Draws the current label and runs the user's pick through a kit menu filled once, at
 * construction, from the style's labels. A press moves the menu to the field and hands it to the
 * frame; the pick comes back through valueChanged, which takes the menu down, stores the index and
 * tells the listener. Values set by the program go through setValue, which repaints without
 * telling anyone.
 */
#include "gui/toolkit/AChoice.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/AChoiceListener.h"
#include "gui/toolkit/AChoiceStyle.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CViewContainer.h"

AChoice::AChoice(AChoiceStyle* style, AChoiceListener* listener)
    : style_(style), listener_(listener), menu_(new COptionMenu(CRect(0, 0, 0, 0), this, 0)) {
  for (int i = 0; i < style_->getNbChoice(); ++i) menu_->addEntry(style_->getChoice(i));
  menu_->setNbItemsPerColumn(kEntriesPerColumn);
}

// The menu is a reference-counted kit object, so the choice gives up its reference instead of
// deleting it.
AChoice::~AChoice() { menu_->forget(); }

void AChoice::setValue(int index) {
  if (index == index_) return;
  // The inner max keeps the upper limit at 0 for an empty list, since clamp needs its low bound
  // not above its high one. With 3 entries, index 7 becomes 2.
  index_ = std::clamp(index, 0, std::max(style_->getNbChoice() - 1, 0));
  repaint();
}

const char* AChoice::getStringValue() const { return style_->getChoice(index_); }

void AChoice::setParameter(int id, float value) { setValue(static_cast<int>(std::trunc(value))); }

void AChoice::paint(CDrawContext* context, int x, int y) {
  CRect whole(x, y, x + width_, y + height_);
  paint(context, x, y, whole);
}

void AChoice::paint(CDrawContext* context, int x, int y, CRect& clip) {
  if (!isVisible()) return;
  const CRect label(x, y, x + width_ - 1, y + height_ - 1);
  context->setFontColor(isEnabled() ? style_->colour : style_->disabledColour);
  context->setFrameColor(kBlackCColor);
  context->setFont(style_->font, static_cast<int>(style_->fontSize), static_cast<int>(style_->fontStyle));
  if (style_->background != nullptr) {
    // The offset is the clip's corner inside the field, so a partial repaint shows the matching
    // part of the picture: a clip starting 5 pixels right of x begins at picture column 5.
    style_->background->draw(context, clip, CPoint(clip.left - x, clip.top - y));
  } else if (getParentPanel() != nullptr) {
    paintContainerBack(*this, context, x, y, clip, kOpaque);
  } else {
    context->drawRect(label, kDrawStroked);
  }
  context->drawString(getStringValue(), label, false, kCenterText);
}

bool AChoice::mousePressed(int x, int y, int buttons) {
  if (!isEnabled()) return true;
  AFrame* frame = getFrame();
  if (frame == nullptr) return true;
  menu_->setViewSize(CRect(getAbsolutePosX(false), getAbsolutePosY(false), getAbsolutePosX(false),
                           getAbsolutePosY(false)));
  frame->showMenu(menu_);
  // The popup is modal: by now the pick is made (and the menu taken back) or cancelled. A
  // cancelled menu is taken back too, so that the frame never keeps the menu of a choice that may
  // go away.
  if (menu_->getParentView() != nullptr) frame->hideMenu(false);
  return true;
}

void AChoice::valueChanged(CControl* menu) {
  const int index = static_cast<int>(std::trunc(menu->getValue()));
  if (AFrame* frame = getFrame()) frame->hideMenu(false);
  // A value outside the list still closes the menu but changes nothing. Picking the entry already
  // shown does tell the listener again.
  if (index < 0 || index >= style_->getNbChoice()) return;
  index_ = index;
  if (listener_ != nullptr) listener_->choiceChanged(this, index);
  repaint();
}
