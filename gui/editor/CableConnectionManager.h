#pragma once
// The editor's registry of jacks and the only place where cable gestures become connections.
//
// The cable system keeps no connection of its own: the value of every cable-input parameter is
// the id of the output that feeds the input (−1 no cable, −2 the default connection bypassed),
// read and written through the instrument interface. Every 500 ms the manager rebuilds the drawn
// cables from those values, so cables follow presets, automation and MIDI without any message of
// their own; an input whose value names an output without a jack gets no cable and a warning line
// on standard output at every rebuild.
//
// - Jacks register under their module's name (the category of the connection menus): outputs in
//   every family map their family bits name, inputs in the first one.
// - A press on an input with a cable pulls the cable out (the parameter becomes −1 at once) and
//   lets the user hold its other end; a press on an output, or on an input without a cable (or
//   whose cable comes from an output without a jack), starts a new cable. While the cable follows
//   the pointer, every jack that can take its free end is highlighted; a release over one sets
//   the connection, anywhere else nothing changes.
// - A right press or shift press opens the jack's connection menu, built afresh from the jacks
//   enabled at that moment: "Connect" with a submenu per category, "Remove connection", on a
//   bypassable input "Bypass default connection", and what the jack is connected to.
//
// Positions are in root-panel coordinates; the jacks' centres are where cables end. Everything
// here runs on the GUI thread. The jacks belong to their panels, the cables to the cable set; the
// manager owns its menus, which must be off the frame (the frame closed) before it goes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/toolkit/AParameterReceptor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CPoint.h"

class ACable;
class ACableInput;
class ACableOutput;
class AOptionMenu;
class Cable;
class CableSetView;
class COptionMenu;
class GuiInterface;
class InstrumentInterface;

class CableConnectionManager : public CControlListener, public AParameterReceptor {
 public:
  static constexpr int64_t kRebuildPeriodMillis = 500;
  // The flavour of a cable dragged from an input without a cable.
  static constexpr int kLooseFlavour = 5;
  // Menu tags: the jack menus, and the submenus whose entries name jacks.
  enum MenuTag {
    kOutputJackMenu = -1000,
    kInputJackMenu = -999,
    kInputChoice = -998,
    kOutputChoice = -997,
    kTriggerJackMenu = -996,
    kSyncJackMenu = -994,
    kConnectMenu = -1,
  };
  // Entries of the jack menus: "Connect", "-", then these.
  static constexpr int kRemoveEntry = 2;
  static constexpr int kBypassEntry = 3;

  // The value of a cable-input parameter as the engine reads it: truncated toward zero; a value
  // that is no number, or lies outside the integers, counts as no cable.
  static int connectionOf(float value);

  CableConnectionManager(InstrumentInterface* instrument, GuiInterface* gui);
  // Lets go of the menus; the jacks are not touched.
  virtual ~CableConnectionManager();
  CableConnectionManager(const CableConnectionManager&) = delete;
  CableConnectionManager& operator=(const CableConnectionManager&) = delete;

  void registerOutputConnector(ACableOutput* output, const std::string& category);
  void registerInputConnector(ACableInput* input, const std::string& category);

  // The input's cable value: an output id, −1 none, −2 bypassed.
  int isInputConnected(int inputId);
  // The first audio input, in id order, that the output feeds; −1 when none.
  int isOutputConnected(int outputId);
  // The jack of that kind under (x, y) of the root panel, or null.
  ACableOutput* getOutputConnectorAt(int x, int y);
  ACableInput* getInputConnectorAt(int x, int y);

  void startCable(ACableInput* input, int x, int y);
  void startCable(ACableOutput* output, int x, int y);
  void dragCable(int x, int y);
  void endCable(int x, int y);

  void connectionMenu(ACableInput* input);
  void connectionMenu(ACableOutput* output);

  // A menu entry was chosen: `control` is the menu that holds it, its value the entry's index.
  void valueChanged(CControl* control) override;
  // Rebuilds the cables when the last rebuild lies more than 500 ms back.
  virtual void idle(int64_t now, CableSetView* set);
  // Gives `set` one cable per connection (and one for a drag), reusing the cables whose ends have
  // not moved, and deletes the others.
  void buildCables(CableSetView* set);

  void setParameter(int id, float value) override {}
  void setHighlight(float value) override {}

  bool isDragging() const { return dragging_; }
  // The cable that follows the pointer, once a rebuild has made it; null otherwise.
  Cable* getDragCable() const { return dragCable_; }
  ACableOutput* getDragSourceOutput() const { return dragSourceOutput_; }
  const std::map<int, ACableOutput*>& getAudioOutputs() const { return audioOutputs_; }
  const std::map<int, ACableInput*>& getAudioInputs() const { return audioInputs_; }
  // The audio output of that id, or null; the registry is not changed.
  ACableOutput* findAudioOutput(int id) const;

 protected:
  void buildAudioInMenu(int outputId);
  void buildAudioOutMenu(int inputId, bool bypassable);
  void buildTriggOutMenu(int inputId);
  void buildSyncOutMenu(int inputId);

 private:
  template <class Jack>
  using ById = std::map<int, Jack*>;
  template <class Jack>
  using ByCategory = std::map<std::string, std::vector<Jack*>>;

  float parameter(int id) const;
  void setParameterValue(int id, float value);
  template <class Jack>
  static void highlightAll(const ById<Jack>& jacks, bool on);
  void beginDrag(const CPoint& start, int x, int y);
  // The menu of that tag, made at its first use, emptied.
  COptionMenu* freshMenu(COptionMenu*& menu, long tag);
  // "Connect": one submenu per category with the enabled jacks of the category.
  template <class Jack>
  void addConnectMenu(COptionMenu* menu, const ByCategory<Jack>& categories, long choiceTag);
  // The entries after "Connect" of an input's menu, and its status line from `outputs`.
  void addInputEntries(COptionMenu* menu, int inputId, bool bypassable, const ById<ACableOutput>& outputs);
  void showMenu(ACable* jack, COptionMenu* menu);
  static std::string describe(const ACable& jack);

  InstrumentInterface* instrument_;
  GuiInterface* gui_;
  ById<ACableOutput> audioOutputs_;
  ById<ACableInput> audioInputs_;
  ByCategory<ACableOutput> audioOutputsByCategory_;
  ByCategory<ACableInput> audioInputsByCategory_;
  ById<ACableOutput> triggerOutputs_;
  ById<ACableInput> triggerInputs_;
  ByCategory<ACableOutput> triggerOutputsByCategory_;
  ByCategory<ACableInput> triggerInputsByCategory_;
  ById<ACableOutput> syncOutputs_;
  ById<ACableInput> syncInputs_;
  bool dragging_ = false;
  ACableInput* dragSourceInput_ = nullptr;
  ACableOutput* dragSourceOutput_ = nullptr;
  CPoint start_;
  CPoint current_;
  Cable* dragCable_ = nullptr;
  int64_t lastRebuild_ = 0;
  ACable* menuJack_ = nullptr;
  COptionMenu* outputJackMenu_ = nullptr;
  COptionMenu* inputJackMenu_ = nullptr;
  COptionMenu* triggerMenu_ = nullptr;
  COptionMenu* syncMenu_ = nullptr;
  int menuInputId_ = -1;
  int menuOutputId_ = -1;
};
