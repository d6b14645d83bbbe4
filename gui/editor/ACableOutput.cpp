/*
 * Draws an output jack and passes its press, drag and release to the connection manager as
 * root-panel points. The component type set in the constructor is what the manager tests on a
 * drop, and what ACablePanel::pressesJack() tests to let an enabled jack win over a cable.
 */
#include "gui/editor/ACableOutput.h"

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/editor/CableConnectionManager.h"

ACableOutput::ACableOutput(ACableConnectorStyle* style, InstrumentInterface* instrument, int id,
                           const std::string& name, int family)
    : ACable(style, instrument, id, name, family, true) {
  setComponentType(kOutputType);
}

void ACableOutput::paint(CDrawContext* context, int x, int y) {
  paintBackground(context, x, y);
  const CRect rect(x, y, x + style_->width, y + style_->height);
  paintPicture(context, style_->bitmap, rect);
  paintHighlight(context, CRect(x, y, x + width_ - 1, y + height_ - 1));
}

bool ACableOutput::mousePressed(int x, int y, int buttons) {
  if (!enabled_) return false;
  if (pressOpensMenu(buttons)) {
    manager_->connectionMenu(this);
  } else {
    const CPoint pointer = rootPoint(x, y);
    manager_->startCable(this, pointer.x, pointer.y);
  }
  return true;
}

bool ACableOutput::mouseDragged(int x, int y) {
  const CPoint pointer = rootPoint(x, y);
  manager_->dragCable(pointer.x, pointer.y);
  return true;
}

// Reports the end whatever the press did, even when it opened the connection menu.
bool ACableOutput::mouseReleased(int x, int y) {
  const CPoint pointer = rootPoint(x, y);
  manager_->endCable(pointer.x, pointer.y);
  return true;
}
