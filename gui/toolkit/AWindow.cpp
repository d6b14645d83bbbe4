/*
 * Passes each mouse event to the panel's handler but reports it as taken whatever the panel
 * answers, and hides the window on destruction if it has a parent.
 */
#include "gui/toolkit/AWindow.h"

AWindow::~AWindow() {
  if (APanel* root = getParentPanel()) root->hideWindow(this);
}

bool AWindow::mouseMoved(int x, int y) {
  APanel::mouseMoved(x, y);
  return true;
}

bool AWindow::mouseDragged(int x, int y) {
  APanel::mouseDragged(x, y);
  return true;
}

bool AWindow::mousePressed(int x, int y, int buttons) {
  APanel::mousePressed(x, y, buttons);
  return true;
}

bool AWindow::mouseReleased(int x, int y) {
  APanel::mouseReleased(x, y);
  return true;
}
