#pragma once
// What the learn menu asks of the toolbar that owns it.

class LearnMenuSupportListener {
 public:
  // Closes the MIDI control set-up window if it is open.
  virtual void closeLearnWindow() = 0;

 protected:
  ~LearnMenuSupportListener() = default;
};
