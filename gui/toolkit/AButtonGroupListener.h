#pragma once
// Told of the selections of a button group (AButtonGroup).

class AButton;
class AButtonGroup;

class AButtonGroupListener {
 public:
  // `button` became the group's only selected button.
  virtual void groupSelection(AButtonGroup* group, AButton* button) = 0;
  // A shift-click added `button` to a multiple selection or took it out.
  virtual void groupSelectionChanged(AButtonGroup* group, AButton* button) = 0;

 protected:
  ~AButtonGroupListener() = default;
};
