#pragma once
// The editor's handle on the plug-in. Widgets and panels never call the plug-in object directly:
// they call this interface, whose base forwards to the plug-in's VstInstInterface. The editor's
// subclass adds the MIDI-learn and control-assignment operations (pure here) and overrides a few
// others. One exists per open editor window.
//
// Every dragged widget brackets its writes: beginParameterAutomated at the press, any number of
// setParameter while dragging, endParameterAutomated at the release.

#include "controlmaps/ControlKey.h"
#include "platform/gui/CPoint.h"

class AAssignableComponent;
class APanel;
class CableConnectionManager;
class GuiInterface;
class VstInstInterface;

class InstrumentInterface {
 public:
  explicit InstrumentInterface(VstInstInterface* plugin) : plugin_(plugin) {}
  InstrumentInterface(const InstrumentInterface&) = delete;
  InstrumentInterface& operator=(const InstrumentInterface&) = delete;
  virtual ~InstrumentInterface() = default;

  virtual void setGuiInterface(GuiInterface* gui) { gui_ = gui; }
  virtual GuiInterface* getGuiInterface() { return gui_; }
  virtual void setConnectionManager(CableConnectionManager* manager) { connectionManager_ = manager; }
  virtual CableConnectionManager* getConnectionManager() { return connectionManager_; }

  // An edit of the current programme; the host hears of ids it may automate (0 to 117).
  virtual void setParameter(int id, float value);
  virtual void setIntParameter(int id, int value);
  virtual float getParameter(int id);
  virtual int getIntParameter(int id);
  // Always one value.
  virtual void getMultiParameter(int id, float& value, bool& multiple);
  // 1 lit, 0 dark.
  virtual int getEtatLed(int led);
  virtual void sendNoteOn(int note, int velocity, int extra);
  virtual void sendNoteOff(int note, int extra);
  // The plug-in's texts share one buffer: copy the name before asking for the value text.
  virtual const char* ParamName(long id);
  // Null for ids without a value text.
  virtual const char* ParamToValue(long id);
  // Asks the host to resize the editor window.
  virtual bool setFrameSize(int width, int height);
  virtual bool isMidiControlable(int id);
  virtual void startMidiLearn(int id);
  virtual void stopMidiLearn(int id);

  virtual void assignControl(Type type, int controlId, int parameter) = 0;
  virtual void clearControl(int parameter) = 0;
  virtual Type getControlType(int parameter) = 0;
  virtual int getControlId(int parameter) = 0;
  virtual void setControlMin(float value) = 0;
  virtual void setControlMax(float value) = 0;
  virtual float getControlMin(Type type, int controlId, int parameter) = 0;
  virtual float getControlMax(Type type, int controlId, int parameter) = 0;
  virtual bool isLearningControl() = 0;
  virtual void startLearningControl(int parameter) = 0;
  virtual void stopLearningControl(int parameter) = 0;
  virtual void openLearnWindow(AAssignableComponent* component, int parameter) = 0;
  virtual void openLearnWindow(APanel* panel, CPoint point, int parameter) = 0;
  virtual void closeLearnWindow() = 0;

  // 2: linear knob dragging.
  virtual int getKnobMode();
  virtual bool isParameterAutomatable(int id);
  // Opens and closes a host automation gesture for automatable ids.
  virtual void beginParameterAutomated(int id);
  virtual void endParameterAutomated(int id);
  virtual bool isHoverPopupEnabled();
  virtual bool isDragPopupEnabled();

 private:
  GuiInterface* gui_ = nullptr;
  VstInstInterface* plugin_;
  CableConnectionManager* connectionManager_ = nullptr;
};
