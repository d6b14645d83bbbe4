#pragma once
// The editor's registry of parameter receptors and the holder of its style tables.
//
// Every parameter change that the plug-in echoes to the editor is fanned out here to the receptors
// registered for its id, in registration order. The fan-out runs on the GUI thread only: echoes
// made on other threads wait in the editor's PendingEchoes until the GUI thread's next idle. The
// registry is guarded by a recursive mutex held during the fan-out, so a receptor called there may
// register and remove receptors (the walk stays valid because an ordered multimap keeps its
// iterators when other entries come and go; a receptor never removes the entry being visited).
//
// The seven style tables are filled lazily: the first lookup of a table calls its create
// operation, which a subclass overrides to add its records (the base adds none); then the table is
// only read, so the pointers handed out stay valid until the GUI interface is deleted. The style
// record types come with their widgets.

#include <map>
#include <mutex>

#include "gui/toolkit/StyleTable.h"

class AButtonStyle;
class ACableConnectorStyle;
class AChoiceStyle;
class ADisplayStyle;
class AKnobStyle;
class APanel;
class AParameterReceptor;
class ASliderStyle;
class ASwitchStyle;
class InstrumentInterface;

class GuiInterface {
 public:
  GuiInterface() = default;
  GuiInterface(const GuiInterface&) = delete;
  GuiInterface& operator=(const GuiInterface&) = delete;

  virtual void CreateSliderStyles() {}
  virtual void CreateKnobStyles() {}
  virtual void CreateSwitchStyles() {}
  virtual void CreateConnectorStyles() {}
  virtual void CreateButtonStyles() {}
  virtual void CreateDisplayStyles() {}
  virtual void CreateChoiceStyles() {}
  virtual ~GuiInterface();

  virtual void setInstrumentInterface(InstrumentInterface* instrument) { instrument_ = instrument; }
  virtual InstrumentInterface* getInstrumentInterface() { return instrument_; }

  // An echo of the plug-in: the fan-out below, and whatever a subclass adds to an echo (the
  // editor marks the preset modified). GUI thread only.
  virtual void setParameter(int id, float value);
  // Fan-out to every receptor of the id, in registration order; nothing else. The delivery of
  // echoes that waited for the GUI thread (PendingEchoes) takes this road: what a subclass adds to
  // an echo was done on the thread that made it. GUI thread only.
  void fanOut(int id, float value);
  virtual void setIntParameter(int id, int value);
  virtual void setHighlight(int id, float value);

  // The style at `index`, filling the table at the first lookup; null for an index that the table
  // does not hold.
  virtual ASliderStyle* GetSliderStyle(int index);
  virtual AKnobStyle* GetKnobStyle(int index);
  virtual ASwitchStyle* GetSwitchStyle(int index);
  virtual ACableConnectorStyle* GetConnectorStyle(int index);
  virtual AButtonStyle* GetButtonStyle(int index);
  virtual ADisplayStyle* GetDisplayStyle(int index);
  virtual AChoiceStyle* GetChoiceStyle(int index);

  // The same receptor may follow several ids; registering a pair twice delivers each change twice.
  void addParameterListener(int id, AParameterReceptor* receptor);
  // Removes the first registration of the pair; nothing when there is none.
  void removeParameterListener(int id, AParameterReceptor* receptor);

  // The root panel stores itself here when it is built.
  void setRootPanel(APanel* panel) { rootPanel_ = panel; }
  APanel* getRootPanel() const { return rootPanel_; }

 protected:
  StyleTable<ASliderStyle>& sliderStyles() { return sliderStyles_; }
  StyleTable<AKnobStyle>& knobStyles() { return knobStyles_; }
  StyleTable<ASwitchStyle>& switchStyles() { return switchStyles_; }
  StyleTable<ACableConnectorStyle>& connectorStyles() { return connectorStyles_; }
  StyleTable<AButtonStyle>& buttonStyles() { return buttonStyles_; }
  StyleTable<ADisplayStyle>& displayStyles() { return displayStyles_; }
  StyleTable<AChoiceStyle>& choiceStyles() { return choiceStyles_; }

 private:
  template <class Visit>
  void forEachReceptor(int id, Visit visit);

  std::recursive_mutex registryMutex_;
  std::multimap<int, AParameterReceptor*> receptors_;
  InstrumentInterface* instrument_ = nullptr;
  APanel* rootPanel_ = nullptr;
  StyleTable<ASliderStyle> sliderStyles_;
  StyleTable<AKnobStyle> knobStyles_;
  StyleTable<ASwitchStyle> switchStyles_;
  StyleTable<ACableConnectorStyle> connectorStyles_;
  StyleTable<AButtonStyle> buttonStyles_;
  StyleTable<ADisplayStyle> displayStyles_;
  StyleTable<AChoiceStyle> choiceStyles_;
};
