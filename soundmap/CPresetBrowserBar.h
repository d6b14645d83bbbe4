#pragma once
// The strip at the top of the browser: the current preset's name, the history buttons, the four
// snapshot memories and the choice of view. It does nothing itself: a click broadcasts a short
// command to the browser (an action listener), which tells the bar back which buttons to enable
// and which snapshot buttons to show.
//
// Each memory has a save button and, once it holds a preset, a load button shown over it; both
// send the memory's load command, or its save command with Shift held. The memory numbers #1 to
// #4 of the tooltips are the compass corners West, North, South and East.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CPresetBrowserBar : public juce::Component, public juce::ActionBroadcaster, public juce::Button::Listener {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 30;

  static inline const juce::String kCmdPrev{"<"};
  static inline const juce::String kCmdNext{">"};
  static inline const juce::String kCmdZoomIn{"ZI"};
  static inline const juce::String kCmdZoomOut{"ZO"};
  static inline const juce::String kCmdZoomActual{"ZA"};
  static inline const juce::String kCmdZoomFill{"ZF"};
  static inline const juce::String kCmdShowMap{"SM"};
  static inline const juce::String kCmdShowList{"SL"};
  static inline const juce::String kCmdShowMorpher{"SMo"};
  static inline const juce::String kCmdSnapWest{"FW"};
  static inline const juce::String kCmdSnapNorth{"FN"};
  static inline const juce::String kCmdSnapSouth{"FS"};
  static inline const juce::String kCmdSnapEast{"FE"};
  static inline const juce::String kCmdSnapWestAlt{"fw"};
  static inline const juce::String kCmdSnapNorthAlt{"fn"};
  static inline const juce::String kCmdSnapSouthAlt{"fs"};
  static inline const juce::String kCmdSnapEastAlt{"fe"};
  static inline const juce::String kCmdTools{"T"};

  static constexpr const char* snap1_png = "snap1.png";
  static constexpr const char* snap1down_png = "snap1down.png";
  static constexpr const char* snap1on_png = "snap1on.png";
  static constexpr const char* snap2_png = "snap2.png";
  static constexpr const char* snap2down_png = "snap2down.png";
  static constexpr const char* snap2on_png = "snap2on.png";
  static constexpr const char* snap3_png = "snap3.png";
  static constexpr const char* snap3down_png = "snap3down.png";
  static constexpr const char* snap3on_png = "snap3on.png";
  static constexpr const char* snap4_png = "snap4.png";
  static constexpr const char* snap4down_png = "snap4down.png";
  static constexpr const char* snap4on_png = "snap4on.png";
  static constexpr const char* arrowprevious_png = "arrowprevious.png";
  static constexpr const char* arrowpreviousdown_png = "arrowpreviousdown.png";
  static constexpr const char* arrownext_png = "arrownext.png";
  static constexpr const char* arrownextdown_png = "arrownextdown.png";
  static constexpr const char* map_png = "map.png";
  static constexpr const char* mapdown_png = "mapdown.png";
  static constexpr const char* columns_png = "columns.png";
  static constexpr const char* columnsdown_png = "columnsdown.png";
  static constexpr const char* toola_png = "toola.png";
  static constexpr const char* compassIcon_png = "compassIcon.png";
  static constexpr const char* compassIcondown_png = "compassIcondown.png";
  static constexpr const char* tbbackground_png = "tbbackground.png";

  // The fourteen buttons, in the order they are made.
  enum Member {
    kSaveWest,
    kSaveNorth,
    kSaveSouth,
    kSaveEast,
    kLoadWest,
    kLoadNorth,
    kLoadSouth,
    kLoadEast,
    kPrevious,
    kNext,
    kMap,
    kList,
    kTools,
    kMorph,
    kMemberCount
  };

  CPresetBrowserBar();
  ~CPresetBrowserBar() override;

  void buttonClicked(juce::Button* button) override;
  void setPresetName(const juce::String& name);
  // Shows (on) or hides the load button of the memory whose load command is given.
  void toggleAction(const juce::String& command, bool on);
  // Enables or disables the button that sends the command without Shift.
  void enableAction(const juce::String& command, bool enabled);

  void resized() override;
  void paint(juce::Graphics& g) override;

  juce::ImageButton& button(Member member) { return *buttons_[static_cast<size_t>(member)]; }
  const juce::ImageButton& button(Member member) const { return *buttons_[static_cast<size_t>(member)]; }
  // A short name of each button, for read-outs ("prev", "save W", "load N", ...).
  static const char* memberName(Member member);
  juce::String presetName() const { return presetName_->getText(); }

 private:
  std::array<std::unique_ptr<juce::ImageButton>, kMemberCount> buttons_;
  std::unique_ptr<juce::TextEditor> presetName_;
  juce::Image background_;
};
