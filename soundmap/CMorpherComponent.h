#pragma once
// The compass view: a 512 x 512 compass rose whose four points (North, East, South, West) hold
// the snapshots the user took in the browser. Pressing and dragging on it morphs between them; a
// click on a point's button asks the browser (an action listener) to load that snapshot.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>

#include "soundmap/CMorpherUtil.h"
#include "soundmap/PresetMapButton.h"

class CMorpherComponent : public juce::Component,
                          public CMorpherUtil,
                          public juce::ActionBroadcaster,
                          public juce::Button::Listener {
 public:
  static constexpr int kSize = 512;
  static constexpr const char* compass3inverted_png = "compass3inverted.png";
  static constexpr const char* kNoPreset = "<no preset loaded>";
  static constexpr std::array<const char*, kCorners> kCornerNames = {"North", "East", "South", "West"};

  explicit CMorpherComponent(ISoundMapSupport* support);
  ~CMorpherComponent() override;

  // The corner takes the entry, its name, its type's marker and a copy of the instrument's current
  // programme (the preset as it sounds now, edits included).
  void updatePreset(const CPresetCacheEntry* entry, int corner);
  using CMorpherUtil::updatePreset;

  void mouseDown(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  void mouseUp(const juce::MouseEvent& event) override;
  void buttonClicked(juce::Button* button) override;

  // The map distance of every pair of filled corners, as text put on the clipboard; also
  // returned.
  std::string debugDumpSnapshots();
  void debugShowInfos() {}

  void paint(juce::Graphics& g) override;
  void resized() override;

  const juce::Label& label(int corner) const { return *labels_[static_cast<size_t>(corner)]; }
  const PresetMapButton& cornerButton(int corner) const { return *buttons_[static_cast<size_t>(corner)]; }

 private:
  std::array<std::unique_ptr<juce::Label>, kCorners> labels_;
  std::array<std::unique_ptr<PresetMapButton>, kCorners> buttons_;
  juce::Image compass_;
};
