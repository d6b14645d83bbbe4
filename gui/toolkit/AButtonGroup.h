#pragma once
// Turns a set of latching buttons into a radio group: a press selects the pressed button alone
// (status 1, every other 0). With multiple selection on, a shift-press adds a button to the
// selection or takes it out, never leaving the selection empty. The group listens to its buttons
// and does not own them.

#include <vector>

#include "gui/toolkit/AButtonListener.h"

class AButtonGroupListener;

class AButtonGroup : public AButtonListener {
 public:
  AButtonGroup() = default;
  AButtonGroup(const AButtonGroup&) = delete;
  AButtonGroup& operator=(const AButtonGroup&) = delete;
  virtual ~AButtonGroup() = default;

  void setListener(AButtonGroupListener* listener) { listener_ = listener; }
  // Appends the button and becomes its listener; a user id other than −1 becomes the button's.
  void addButton(AButton* button, int userId);
  // Selects the button at `index` alone (telling the listener when `notify`); any other index
  // leaves every button unselected.
  void selectButton(int index, bool notify);
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setMultipleSelection(bool on) { multipleSelection_ = on; }
  const std::vector<AButton*>& getButtons() const { return buttons_; }

  void buttonPressed(AButton* button, int buttons) override;
  void buttonReleased(AButton* button) override {}

 private:
  void toggleInSelection(AButton* button);

  std::vector<AButton*> buttons_;
  AButtonGroupListener* listener_ = nullptr;
  int tag_ = 0;
  bool multipleSelection_ = true;
};
