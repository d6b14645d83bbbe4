#pragma once
// What the toolkit needs of the plug-in object, which implements it. Every write made here is an
// edit of the current programme; the calls come from the GUI thread.

class PluginSpecific;

class VstInstInterface {
 public:
  // The host is not told.
  virtual void setParameter(int id, float value) = 0;
  // The host hears of ids it may automate (0..117); others are only set.
  virtual void setParameterAutomated(int id, float value) = 0;
  virtual float getParameter(int id) = 0;
  virtual void setIntParameter(int id, int value) = 0;
  virtual int getIntParameter(int id) = 0;
  // One note played on the on-screen keyboard; velocity 0 ends it.
  virtual void TraitEvenement(int key, int velocity, int unused) = 0;
  // Texts in the plug-in's one text buffer: copy each before the next call. ParamToValue gives
  // null for ids that have no value text; ParamName gives an empty text for ids without a name.
  virtual const char* ParamToValue(int id) = 0;
  virtual const char* ParamName(int id) = 0;
  virtual void setLearntParameter(int id) = 0;
  virtual void stopMidiLearn() = 0;
  virtual bool TestParametreMidi(int id) = 0;
  virtual int GetEtatLed(int lamp) = 0;
  // Bracket a mouse gesture on a control; the host hears only of ids it may automate.
  virtual bool beginEdit(int id) = 0;
  virtual bool endEdit(int id) = 0;
  virtual bool sizeWindow(int width, int height) = 0;
  virtual bool getVendorString(char* text) = 0;
  // `text` holds kVstMaxVendorStrLen + 1 bytes.
  virtual bool getHostVendorString(char* text) = 0;
  virtual PluginSpecific* getPluginSpecific() const = 0;
  // 1 when the modulation wheel was patched into the LFO, 2 or 3 when the patch was left alone.
  virtual int ensureModWheelRouting() = 0;

 protected:
  // The editor never deletes the plug-in.
  ~VstInstInterface() = default;
};
