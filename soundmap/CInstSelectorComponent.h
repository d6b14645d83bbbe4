#pragma once
// The instrument filter at the right of the browser: one check button per instrument type, a
// legend icon beside each, and an all/none button. It keeps a 12-bit mask of the types shown and
// broadcasts a change (synchronously) whenever it changes; the browser hands the mask to the map
// and the list. Shift-click on a type shows that type alone.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "soundmap/InstrumentType.h"
#include "soundmap/PresetMapButton.h"

class CInstSelectorComponent : public juce::Component, public juce::ChangeBroadcaster, public juce::Button::Listener {
 public:
  static constexpr int kBuiltWidth = 600;
  static constexpr int kBuiltHeight = 400;
  static constexpr const char* all_png = "all.png";
  static constexpr const char* alldown_png = "alldown.png";
  static constexpr const char* none_png = "none.png";
  static constexpr const char* nonedown_png = "nonedown.png";

  CInstSelectorComponent();
  ~CInstSelectorComponent() override;

  void buttonClicked(juce::Button* button) override;
  // Shows or hides one type; with Shift held, shows that type alone.
  void updateInst(int type, bool shown);
  // The type buttons show the mask, without notification.
  void updateInstButtons(int mask);
  int getMask() const { return mask_; }

  void paint(juce::Graphics& g) override;
  void resized() override;

  juce::ImageButton& allButton() { return *all_; }
  juce::ImageButton& noneButton() { return *none_; }
  juce::ToggleButton& typeButton(int type) { return *types_[static_cast<size_t>(type)]; }

 private:
  int mask_;
  std::unique_ptr<juce::ImageButton> all_;
  std::unique_ptr<juce::ImageButton> none_;
  std::array<std::unique_ptr<juce::ToggleButton>, kInstrumentTypeCount> types_;
  std::array<std::unique_ptr<PresetMapButton>, kInstrumentTypeCount> icons_;
};
