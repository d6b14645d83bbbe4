#pragma once
// The toolbar's two MIDI-learn controls and what they do: the learn button (tag 99000) switches
// MIDI learn on and off; the configuration menu (tag 99001) creates, copies and deletes control
// maps and selects the map in use, which it shows checked. The toolbar owns one, calls create when
// it builds its views and destroy when it takes them down, and hands every value change of its
// controls to process with the plug-in's control-map client. GUI thread only; every question to
// the user goes through the UI service, and no exception of the client leaves process.

#include <juce_core/juce_core.h>

class COnOffButton;
class COptionMenu;
class CControl;
class CControlListener;
class CViewContainer;
class ControlMapClient;
class LearnMenuSupportListener;
struct CRect;

class LearnMenuSupport {
 public:
  static constexpr long kLearnButtonTag = 99000;
  static constexpr long kLearnMenuTag = 99001;

  static constexpr const char* kControlNewConfigMenuEntry = "New Config";
  static constexpr const char* kControlSaveConfigAsMenuEntry = "Save Config As";
  static constexpr const char* kControlDeleteCurrentConfigMenuEntry = "Delete Current Config";

  // Menu entries by index: the three commands, a separator, then one entry per configuration.
  static constexpr int kNewConfigIndex = 0;
  static constexpr int kSaveConfigAsIndex = 1;
  static constexpr int kDeleteCurrentConfigIndex = 2;
  static constexpr int kFirstConfigIndex = 4;

  explicit LearnMenuSupport(LearnMenuSupportListener* listener);
  LearnMenuSupport(const LearnMenuSupport&) = delete;
  LearnMenuSupport& operator=(const LearnMenuSupport&) = delete;

  // Adds the menu and the button to `container`, which owns them from then on; both report to
  // `controlListener`. The button starts off, whatever the client's learn mode.
  void create(const CRect& menuRect, const CRect& buttonRect, CControlListener* controlListener,
              CViewContainer* container, ControlMapClient& client);
  // Closes the set-up window and takes the controls out of their container.
  void destroy();

  // A value change of any toolbar control; only the learn controls are acted on.
  void process(CControl* control, ControlMapClient& client);
  void updateLearnMenu(ControlMapClient& client);
  void updateLearnMode(ControlMapClient& client);
  // Asks for a configuration name; true when the user saved it. `name` gets the field's text
  // whatever the answer.
  bool learnSaveAs(juce::String& name);

  COptionMenu* getMenu() const { return menu_; }
  COnOffButton* getButton() const { return button_; }

 private:
  void toggleLearnMode(ControlMapClient& client);
  void pickMenuEntry(int index, ControlMapClient& client);
  void createConfig(ControlMapClient& client);
  void saveConfigAs(ControlMapClient& client);
  void deleteCurrentConfig(ControlMapClient& client);

  COptionMenu* menu_ = nullptr;
  COnOffButton* button_ = nullptr;
  CViewContainer* container_ = nullptr;
  LearnMenuSupportListener* listener_;
};
