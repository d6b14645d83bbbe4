#pragma once
// The editor's GUI interface: the toolkit's receptor registry with the instrument's own hooks. The
// preset-modified listener (the toolbar) keeps the mark that tells whether the current programme
// differs from the stored preset; the instrument interface marks it clean after every preset
// operation.

#include "gui/toolkit/GuiInterface.h"

// Told when the preset is changed and when it becomes clean again.
class KorvanaPresetModifListener {
 public:
  virtual void presetModified() = 0;
  virtual void presetClean() = 0;

 protected:
  ~KorvanaPresetModifListener() = default;
};

class KorvanaGuiInterface : public GuiInterface {
 public:
  // Set while the window is built, cleared while it is torn down.
  void setPresetModifListener(KorvanaPresetModifListener* listener) { presetModifListener_ = listener; }
  // The stored preset and the programme agree again.
  void presetClean();

 private:
  KorvanaPresetModifListener* presetModifListener_ = nullptr;
};
