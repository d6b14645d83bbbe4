#pragma once
// Told of the presses and releases of buttons (AButton).

class AButton;

class AButtonListener {
 public:
  // `buttons` is the mouse button word of the press.
  virtual void buttonPressed(AButton* button, int buttons) = 0;
  virtual void buttonReleased(AButton* button) = 0;

 protected:
  ~AButtonListener() = default;
};
