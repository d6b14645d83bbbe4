#pragma once
// The editor's GUI interface with its button table filled from the layout rows (the pictures from
// the bitmap cache), for the tests and scenes of the windows built from button styles.

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/BitmapManager.h"

class LayoutButtonsGui : public KorvanaGuiInterface {
 public:
  void CreateButtonStyles() override {
    auto picture = [](int id) { return id == EditorLayout::kNoBitmap ? nullptr : BitmapManager::getBitmap(id); };
    for (const EditorLayout::ButtonStyle& s : EditorLayout::buttonStyles()) {
      buttonStyles().emplace(picture(s.bitmap), s.width, s.height, nullptr, picture(s.disabledBitmap));
    }
  }
};
