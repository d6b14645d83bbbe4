/*
 * Shows an input jack and turns presses on it into cable drags or the connection menu. Drags and
 * releases go to the connection manager as root-panel points, while the plug picture depends only
 * on bypassed_, read once at construction and then kept up by setParameter().
 */
#include "gui/editor/ACableInput.h"

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/editor/CableConnectionManager.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"

ACableInput::ACableInput(ACableConnectorStyle* style, InstrumentInterface* instrument, int id,
                         const std::string& name, int family)
    : ACable(style, instrument, id, name, family, true), gui_(instrument->getGuiInterface()) {
  setComponentType(kInputType);
  // A bypassed input shows its plug from the start, not only after the next change.
  bypassed_ = instrument->getParameter(id) == kBypassed;
  if (gui_ != nullptr) gui_->addParameterListener(id, this);
}

ACableInput::~ACableInput() {
  // Has to happen before the object goes, since the registry was given a bare pointer to it.
  if (gui_ != nullptr) gui_->removeParameterListener(id_, this);
}

void ACableInput::paint(CDrawContext* context, int x, int y) {
  paintBackground(context, x, y);
  const CRect rect(x, y, x + style_->width, y + style_->height);
  paintPicture(context, style_->bitmap, rect);
  if (bypassed_) paintPicture(context, style_->plugBitmap, rect);
  // One less than the size keeps the ring's right and bottom strokes on the jack's last pixels.
  paintHighlight(context, CRect(x, y, x + width_ - 1, y + height_ - 1));
}

void ACableInput::pressJack(int x, int y, int buttons) {
  if (pressOpensMenu(buttons)) {
    manager_->connectionMenu(this);
  } else {
    const CPoint pointer = rootPoint(x, y);
    manager_->startCable(this, pointer.x, pointer.y);
  }
}

bool ACableInput::mousePressed(int x, int y, int buttons) {
  if (!enabled_) return false;
  pressJack(x, y, buttons);
  return true;
}

bool ACableInput::mouseDragged(int x, int y) {
  if (!enabled_) return false;
  const CPoint pointer = rootPoint(x, y);
  manager_->dragCable(pointer.x, pointer.y);
  return true;
}

bool ACableInput::mouseReleased(int x, int y) {
  // There is no enabled check here: an input disabled during a drag still hands the manager the
  // end of that cable.
  const CPoint pointer = rootPoint(x, y);
  manager_->endCable(pointer.x, pointer.y);
  return true;
}

void ACableInput::setParameter(int id, float value) {
  bypassed_ = value == kBypassed;
  repaint();
}

void ACableInput::disconnect() { instrument_->setParameter(id_, kDisconnected); }

bool ACableInput::bouchonnable() const { return style_->plugBitmap != nullptr; }
