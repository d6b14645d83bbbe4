#pragma once
// The "Generation settings" panel: four sliders, one per weight of the feature vector, and an OK
// button that ends the dialog holding the panel with kAccepted. editWeights() runs the dialog
// through the UI service and copies the sliders into the weights only when OK ended it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class MapBuilderSettings : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener {
 public:
  static constexpr const char* kWeightInst = "Inst";
  static constexpr const char* kWeightAttribs = "Att";
  static constexpr const char* kWeightParams = "Par";
  static constexpr const char* kWeightMatrix = "Matx";
  static constexpr const char* kDialogTitle = "Generation settings";
  static constexpr int kAccepted = 1234;
  static constexpr int kWidth = 500;
  static constexpr int kHeight = 220;

  MapBuilderSettings();
  ~MapBuilderSettings() override;

  // An unknown key is ignored.
  void setWeight(const char* key, float value);
  // 0 for an unknown key.
  float getWeight(const char* key) const;

  void paint(juce::Graphics& g) override;
  void sliderValueChanged(juce::Slider* slider) override;
  void buttonClicked(juce::Button* button) override;

  juce::Slider& slider(int row) { return *rows_[static_cast<size_t>(row)].slider; }
  juce::TextButton& okButton() { return *okButton_; }

  // Fills the sliders from CPresetCache's weights, runs the modal dialog (centred on
  // `centreAround`, or on the screen when null), and on OK copies the slider values back into the
  // weights. True when they were taken.
  static bool editWeights(MapBuilderSettings& panel, juce::Component* centreAround = nullptr);

 private:
  struct Row {
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::Slider> slider;
  };
  const Row* rowOf(const char* key) const;

  std::array<Row, 4> rows_;
  std::unique_ptr<juce::TextButton> okButton_;
};
