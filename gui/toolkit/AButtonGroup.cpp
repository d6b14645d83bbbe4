/*
 * Keeps a set of buttons to one selection by writing their statuses, or lets shift-presses toggle
 * members when multiple selection is on. It becomes the listener of each button added, so presses
 * arrive at buttonPressed and go on to the group's own listener.
 */
#include "gui/toolkit/AButtonGroup.h"

#include <algorithm>

#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonGroupListener.h"
#include "platform/gui/KitInput.h"

void AButtonGroup::addButton(AButton* button, int userId) {
  if (userId != -1) button->setUserId(userId);
  buttons_.push_back(button);
  button->setListener(this);
}

void AButtonGroup::selectButton(int index, bool notify) {
  for (AButton* button : buttons_) button->setStatus(0);
  // An index out of range, such as -1, leaves nothing selected and notifies no one.
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
  AButton* selected = buttons_[static_cast<size_t>(index)];
  selected->setStatus(1);
  if (notify && listener_ != nullptr) listener_->groupSelection(this, selected);
}

void AButtonGroup::buttonPressed(AButton* button, int buttons) {
  if (multipleSelection_ && (buttons & kShift) != 0) {
    toggleInSelection(button);
    return;
  }
  for (AButton* other : buttons_) other->setStatus(0);
  button->setStatus(1);
  if (listener_ != nullptr) listener_->groupSelection(this, button);
}

void AButtonGroup::toggleInSelection(AButton* button) {
  if (button->getStatus() == 0) {
    button->setStatus(1);
  } else {
    const auto selected = std::count_if(buttons_.begin(), buttons_.end(), [](AButton* b) { return b->getStatus() == 1; });
    // The last selected button stays on: with selected at 1 the toggle returns without notifying.
    if (button->getStatus() != 1 || selected < 2) return;
    button->setStatus(0);
  }
  if (listener_ != nullptr) listener_->groupSelectionChanged(this, button);
}
