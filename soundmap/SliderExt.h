#pragma once
// The slider of the browser's zoom control: its value shown with two decimals.

#include <juce_gui_basics/juce_gui_basics.h>

class SliderExt : public juce::Slider {
 public:
  using juce::Slider::Slider;
  ~SliderExt() override;

  // "%1.2f", with a decimal point whatever the locale: 1 shows as 1.00, 0.5 as 0.50.
  juce::String getTextFromValue(double value) override;
};
