#pragma once
// Base of a VST 2.4 plug-in object: owns the AEffect record that the host sees, turns the host's
// dispatcher calls into virtual calls and wraps the host callback. A plug-in derives from it and
// overrides what it supports; everything else answers as "not supported".

#include <atomic>
#include <functional>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/VstAbi.h"

class AudioEffectX {
 public:
  AudioEffectX(HostCallback host, VstInt32 programCount, VstInt32 parameterCount);
  virtual ~AudioEffectX();
  AudioEffectX(const AudioEffectX&) = delete;
  AudioEffectX& operator=(const AudioEffectX&) = delete;

  AEffect* getAeffect() { return &effect_; }
  // The object behind an AEffect that this class filled in.
  static AudioEffectX* fromAeffect(AEffect* effect);

  // Life cycle and audio.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate_ = rate; }
  virtual void setBlockSize(VstInt32 size) { blockSize_ = size; }
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;
  virtual void process(float** inputs, float** outputs, VstInt32 frames) {}
  virtual VstInt32 processEvents(VstEvents* events) { return 0; }
  virtual VstInt32 startProcess() { return 0; }
  virtual VstInt32 stopProcess() { return 0; }
  virtual float getVu() { return 0.0f; }
  virtual VstInt32 getTailSize() { return 0; }

  // Parameters and programs.
  virtual void setParameter(VstInt32 index, float value) {}
  virtual float getParameter(VstInt32 index) { return 0.0f; }
  // A change made by the plug-in itself: applied, then reported to the host.
  virtual void setParameterAutomated(VstInt32 index, float value);
  virtual bool canParameterBeAutomated(VstInt32 index) { return true; }
  virtual void getParameterLabel(VstInt32 index, char* label) { label[0] = '\0'; }
  virtual void getParameterDisplay(VstInt32 index, char* text) { text[0] = '\0'; }
  virtual void getParameterName(VstInt32 index, char* text) { text[0] = '\0'; }
  virtual void setProgram(VstInt32 program) { currentProgram_ = program; }
  virtual VstInt32 getProgram() { return currentProgram_; }
  virtual void setProgramName(char* name) {}
  virtual void getProgramName(char* name) { name[0] = '\0'; }
  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) { return false; }
  virtual bool copyProgram(VstInt32 destination) { return false; }
  virtual VstInt32 getChunk(void** data, bool isPreset) { return 0; }
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) { return 0; }

  // Identity and capabilities.
  virtual bool getEffectName(char* name) { return false; }
  virtual bool getVendorString(char* text) { return false; }
  virtual bool getProductString(char* text) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) { return 0; }
  virtual VstInt32 canDo(char* text) { return 0; }
  virtual VstInt32 getVstVersion() { return kVstVersion; }
  virtual VstPlugCategory getPlugCategory();
  virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties) { return false; }
  virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties) { return false; }
  // MIDI program names; `names` points at the host's records, which a plug-in without names never
  // reads.
  virtual VstInt32 getMidiProgramName(VstInt32 channel, void* names) { return 0; }
  virtual VstInt32 getCurrentMidiProgram(VstInt32 channel, void* names) { return 0; }
  virtual VstInt32 getMidiProgramCategory(VstInt32 channel, void* category) { return 0; }
  virtual bool hasMidiProgramsChanged(VstInt32 channel) { return false; }
  virtual bool getMidiKeyName(VstInt32 channel, void* keyName) { return false; }

  // Calls to the host.
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);
  // `text` holds kVstMaxVendorStrLen + 1 bytes.
  virtual bool getHostVendorString(char* text);
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);
  VstInt32 getMasterVersion();
  // One of VstProcessLevels; 0 (unknown) from a host that does not say.
  VstInt32 getCurrentProcessLevel();
  void wantEvents(VstInt32 filter = 1);
  // The host's transport, or null when it gives none; the record belongs to the host.
  VstTimeInfo* getTimeInfo(VstInt32 filter);
  bool updateDisplay();
  bool hasHost() const { return host_ != nullptr; }

  // Set-up of the record the host reads.
  void setNumInputs(VstInt32 count) { effect_.numInputs = count; }
  void setNumOutputs(VstInt32 count) { effect_.numOutputs = count; }
  void setUniqueID(VstInt32 id) { effect_.uniqueID = id; }
  // Samples by which the output lags the input, for the host to compensate.
  void setInitialDelay(VstInt32 delay) { effect_.initialDelay = delay; }
  void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
  void canMono(bool state) { setFlag(effFlagsCanMono, state); }
  void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
  void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
  // Takes ownership of the editor (deleted with this object, or by the next call). Made before the
  // host's first call and deleted after its last.
  void setEditor(AEffEditor* editor);
  AEffEditor* getEditor() const { return editor_; }

  float getSampleRate() const { return sampleRate_; }
  VstInt32 getBlockSize() const { return blockSize_; }
  bool hostIsStandalone() const { return hostIsStandalone_; }
  bool hostIsAudioUnit() const { return hostIsAudioUnit_; }

 protected:
  // Runs `work` as a host call of the editor (one that reaches its window: open, idle, a key, the
  // wheel), within the editor's gate (waiting there as `wait` says) and its host-call hook
  // (AEffEditor::runHostCall). 0 without doing it when the gate refused it, or when the host ended
  // the instance before it got in; the instance outlives it whatever another thread closes
  // meanwhile.
  VstIntPtr editorCall(HostCallGate::Wait wait, const std::function<VstIntPtr()>& work);
  // Zeroes `frames` frames of every output: a replacing block that is not rendered.
  void writeSilence(float** outputs, VstInt32 frames) const;
  VstIntPtr callHost(HostOpcode opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

 private:
  static VstIntPtr dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                 void* ptr, float opt);
  static void processEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
  static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
  static void setParameterEntry(AEffect* effect, VstInt32 index, float value);
  static float getParameterEntry(AEffect* effect, VstInt32 index);
  // The dispatcher's work within the boundary: the instance's close, or one of its calls.
  static VstIntPtr closeOrDispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);
  VstIntPtr dispatch(EffectOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstIntPtr dispatchEditor(EffectOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  // Keeps the instance for a scope: a host call of the editor, the host's close.
  class Hold;
  // The host's close: the instance ends, with its editor's window when that is open, once no
  // host call of its editor is in progress on another thread.
  void endInstance();
  // The host's effEditClose: the window goes, also one that an open in progress on another thread
  // is making.
  void closeEditor();
  // What an open of the window does within the gate; `closesBefore` counts the effEditCloses made
  // before the open began.
  VstIntPtr openWindow(void* parentWindow, int closesBefore);
  // Inside the gate: the open window goes.
  void closeWindow();
  // Whether a close is alone with the instance: no window, and no hold beside the host's and the
  // caller's own (no other host call of the editor in progress, no close of it waiting).
  bool aloneWithAClosedWindow(int callerHolds) const;
  // Ends one hold; the last deletes the instance, inside the gate when its window is open.
  void release();
  // Runs `steps` inside the editor gate, with the closing editor's own modal loops asked to end
  // (HostCallGate::runClose); at once without a gate.
  void runEditorClose(std::function<void()> steps);
  void setFlag(VstInt32 flag, bool state);
  void recordHostIdentity();

  AEffect effect_{};
  HostCallback host_;
  AEffEditor* editor_ = nullptr;
  // The editor's gate (none: calls run as they come); it outlives the editor.
  HostCallGate* gate_ = nullptr;
  // Whether the host opened the editor and has not closed it since. Changed inside the editor gate;
  // read by a close from any thread.
  std::atomic<bool> editorOpen_{false};
  // The host's own hold until its close, and one for each host call of the editor in progress and
  // each close of the window waiting to run, on any thread. The last to go deletes the instance.
  std::atomic<int> holds_{1};
  // The host's effEditCloses so far: an open that began before one and ended after it closes the
  // window it made, whoever got into the gate first.
  std::atomic<int> editorCloses_{0};
  // The host closed the instance: calls of the editor that come or get into the gate after it do
  // nothing. Written before the close looks at the holds, read after a call takes its hold: of a
  // close and a call that meet, one sees the other.
  std::atomic<bool> ended_{false};
  float sampleRate_ = 44100.0f;
  VstInt32 blockSize_ = 1024;
  VstInt32 currentProgram_ = 0;
  bool hostIsStandalone_ = false;
  bool hostIsAudioUnit_ = false;
};

// The name by which the editor layer and the plug-in refer to their effect.
using AudioEffect = AudioEffectX;
