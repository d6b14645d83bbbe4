#pragma once
// The plug-in object: one per instance the host creates. It owns the engine and the current
// programme (through the parameter conversion), takes the host's audio and MIDI on the audio
// thread, and shares the process-wide objects (GUI layer, product record) with the other live
// instances of its module.

#include <atomic>
#include <cstdint>
#include <optional>

#include "controlmaps/ControlManager.h"
#include "controlmaps/ControlMapHandler.h"
#include "controlmaps/MidiNRPNListener.h"
#include "engine/CKorvana.h"
#include "engine/ParamKorvana.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/Conversion.h"
#include "plugin/EngineQueue.h"
#include "plugin/NoteQueue.h"
#include "plugin/ParamProgramme.h"
#include "plugin/PluginSpecific.h"

// What tells the two builds of the plug-in apart.
struct BuildIdentity {
  VstInt32 uniqueId;
  bool isSynth;
  const char* effectName;
};

class CKorvanav : public AudioEffectX,
                  public MidiNRPNListener,
                  public ControlMapHandler,
                  private Conversion::Client {
 public:
  static constexpr VstInt32 kProgramCount = 1;
  static constexpr VstInt32 kHostParameterCount = 118;
  static constexpr int64_t kOutputChannels = 2;
  static constexpr float kDefaultSampleRate = 44100.0f;
  static constexpr double kDefaultHostTempo = 120.0;

  // The VST entry's work: nothing is created when the host answers 0 to the version query.
  static AudioEffectX* createEffectInstance(HostCallback host, const BuildIdentity& identity);

  CKorvanav(HostCallback host, const BuildIdentity& identity);
  ~CKorvanav() override;

  // Audio state (CKorvanavLifeCycle.cpp).
  void initProcess();
  void setSampleRate(float rate) override;
  void resume() override;
  void suspend() override;
  void SynthetiseurDefaut();

  // Audio callback (CKorvanavAudio.cpp).
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;

  // MIDI input (CKorvanavMidi.cpp).
  VstInt32 processEvents(VstEvents* events) override;
  void TraitEvenement(int key, int velocity, int unused);
  void ProgrammationControler(long controller, long value);
  void receivedNRPN(int number, int value) override;
  void receivedPitchBendRange(int semitones) override;
  // A control map's smoothed value: written to the current programme, the host is not told.
  void handleControl(int parameter, float value) override;
  int64_t GetEtatMidi();

  // Host-facing parameters, programme and identity (CKorvanavHost.cpp).
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;

  // The counter that whoever changes the instrument wholesale raises around the change; while it
  // is not 0 the audio callback outputs silence and leaves the engine alone.
  std::atomic<int>* getProcessLock() { return &processLock_; }
  PluginSpecific* getPluginSpecific() const;
  // Set when a selector write asked for the selected preset's load on a thread that must not
  // read files; taken by whoever performs preset loads.
  bool takePresetLoadRequest() { return presetLoadRequested_.exchange(false); }

  // Read-outs for checks.
  bool engineReady() const { return engineReady_; }
  float sampleRate() const { return sampleRate_; }
  double lastHostTempo() const { return lastHostTempo_; }
  const CKorvana& engine() const { return engine_; }
  static int liveInstanceCount();
  static bool guiLayerRunning();

 private:
  // Conversion::Client.
  void parameterEchoed(int id, float value) override;
  int64_t subBankCount(int64_t file) override;
  int64_t presetCount(int64_t file, int64_t subBank) override;
  void loadSelectedPreset() override;

  void attachSharedObjects();
  // The first live instance binds the control-map repository to its folder and selects the
  // repository's default map.
  void initialiseControlMaps();
  std::optional<int32_t> selectedControlMapId() const;
  void detachSharedObjects();

  // One host block; `accumulate` adds into the outputs instead of replacing them.
  void render(float** inputs, float** outputs, VstInt32 frames, bool accumulate);
  // What the block may do before the engine is reached; false ends the block there.
  bool mayRender(float** outputs, VstInt32 frames, bool accumulate);
  void applyHostTempo();
  void renderPieces(float** inputs, float** outputs, int64_t frames, bool accumulate);
  void pullOutput(float** outputs, int64_t& position, int64_t end, bool accumulate);
  void dispatchDueNotes(int64_t position);

  void sendEngineMessage(const ParamKorvana& message, int64_t code) { engineQueue_.sendMessage(message, code); }
  // Program change, bank and sub-bank select: a selector set to index / count.
  bool selectIndex(int selectorId, int64_t index, int64_t count);

  BuildIdentity identity_;
  CKorvana engine_;
  EngineQueue engineQueue_;
  Conversion conversion_;
  ControlManager controlManager_;
  NoteQueue notes_;
  ParamProgramme chunk_{};

  float sampleRate_ = kDefaultSampleRate;
  bool engineReady_ = false;
  bool blockInProgress_ = false;
  double lastHostTempo_ = kDefaultHostTempo;
  std::atomic<bool> reconfiguring_{false};
  std::atomic<bool> midiActivity_{false};
  std::atomic<int> processLock_{0};
  std::atomic<bool> presetLoadRequested_{false};
};
