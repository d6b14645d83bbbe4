#pragma once
// The plug-in object: one per instance the host creates. It owns the engine and the current
// programme (through the parameter conversion), takes the host's audio and MIDI on the audio
// thread, and shares the process-wide objects (GUI layer, product record) with the other live
// instances of its module.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controlmaps/ControlManager.h"
#include "controlmaps/ControlMapHandler.h"
#include "controlmaps/MidiNRPNListener.h"
#include "engine/CKorvana.h"
#include "engine/ParamKorvana.h"
#include "gui/editor/KorvanavEditorHost.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/BankTransfer.h"
#include "plugin/CablePanneau.h"
#include "plugin/Conversion.h"
#include "plugin/EngineQueue.h"
#include "plugin/NoteQueue.h"
#include "plugin/ParametreTextes.h"
#include "plugin/PluginSpecific.h"
#include "plugin/PresetLoader.h"
#include "plugin/PresetNavigation.h"
#include "plugin/RequestedSelection.h"
#include "presets/ParamProgramme.h"
#include "presets/Parametres.h"
#include "presets/PresetTreeListener.h"
#include "soundmap/SoundMapSupportImpl.h"

class KorvanavEditor;

// What tells the two builds of the plug-in apart.
struct BuildIdentity {
  VstInt32 uniqueId;
  bool isSynth;
  const char* effectName;
};

class CKorvanav : public AudioEffectX,
                  public SoundMapSupportImpl,
                  public KorvanavEditorHost,
                  public MidiNRPNListener,
                  public ControlMapHandler,
                  public PresetTreeListener,
                  private Conversion::Client,
                  private PresetNavigation::Host {
 public:
  static constexpr VstInt32 kProgramCount = 1;
  static constexpr VstInt32 kHostParameterCount = Parametres::kLastHostVisible + 1;
  static constexpr int64_t kOutputChannels = 2;
  static constexpr float kDefaultSampleRate = 44100.0f;
  static constexpr double kDefaultHostTempo = 120.0;

  // The VST entry's work: nothing is created when the host answers 0 to the version query.
  static AudioEffectX* createEffectInstance(HostCallback host, const BuildIdentity& identity);

  CKorvanav(HostCallback host, const BuildIdentity& identity);
  ~CKorvanav() override;
  // The object holds the engine: it lives in the engine's memory (CMemoireMoteur), beside the
  // buffers the engine's modules take when it is made.
  static void* operator new(size_t size);
  static void operator delete(void* object);

  // Audio state (CKorvanavLifeCycle.cpp).
  void initProcess();
  void setSampleRate(float rate) override;
  void resume() override;
  void suspend() override;
  void SynthetiseurDefaut();
  // The preferences file, "KORVANA2.prefs" in the data folder.
  static juce::File getFichierPreference();
  // The old MIDI template's one-time import into a control map, guarded by its preference.
  long ReadModularControlMidi();

  // Audio callback (CKorvanavAudio.cpp).
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;

  // MIDI input (CKorvanavMidi.cpp).
  VstInt32 processEvents(VstEvents* events) override;
  void TraitEvenement(int key, int velocity, int unused) override;
  void ProgrammationControler(long controller, long value);
  void receivedNRPN(int number, int value) override;
  void receivedPitchBendRange(int semitones) override;
  // A control map's smoothed value: written to the current programme, the host is not told.
  void handleControl(int parameter, float value) override;
  int64_t GetEtatMidi() override;

  // Host-facing parameters, programme and identity (CKorvanavHost.cpp).
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  // 0 when the chunk was loaded, 1 when it was refused (the programme then stays as it was).
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  // The instrument has no MIDI program names: the two queries that report names answer -1.
  VstInt32 getMidiProgramName(VstInt32, void*) override { return -1; }
  VstInt32 getCurrentMidiProgram(VstInt32, void*) override { return -1; }

  PluginSpecific* getPluginSpecific() const override;
  // Whether a preset load a program change asked for has not been carried out yet.
  bool presetLoadOutstanding() const { return presetLoader_.outstanding(); }
  // Whether a whole programme handed to the engine (a load's) has not reached it yet: the audio
  // blocks apply it, after the fade when it cuts a sounding output.
  bool programmeWaitsForEngine() const { return engineQueue_.batchWaiting(); }

  // Patch text, preset navigation, bank import and export (CKorvanavPresets.cpp).
  // The process-wide preset tree: created by the first live instance, deleted by the last.
  static PresetTree* ptree;
  long ReadModularParameter() { return navigation_.ReadModularParameter(); }
  long WriteModularParameter() override { return navigation_.WriteModularParameter(); }
  long GetNomParametre(char* name, float* value, long id, char* outputText);
  long GetTypeParametre(const char* name, long* id) { return PatchText::GetTypeParametre(name, id); }
  void AffecteParametre(const char* name, float value);
  int64_t GetIndiceFichier() const override { return navigation_.GetIndiceFichier(); }
  int64_t GetIndiceBanque() const override { return navigation_.GetIndiceBanque(); }
  int64_t GetIndiceInstrument() const override { return navigation_.GetIndiceInstrument(); }
  int64_t GetNbrFichierCourant() const { return navigation_.GetNbrFichierCourant(); }
  int64_t GetNbrBanqueCourante() const { return navigation_.GetNbrBanqueCourante(); }
  int64_t GetNbrInstrumentCourant() const override { return navigation_.GetNbrInstrumentCourant(); }
  int64_t GetNbrFichiers() override { return navigation_.GetNbrFichiers(); }
  int64_t GetNbrBanque(int64_t bank) override { return navigation_.GetNbrBanque(bank); }
  int64_t GetNbrInstrument(int64_t bank, int64_t subBank) override {
    return navigation_.GetNbrInstrument(bank, subBank);
  }
  void GetNomFichier(char* text, int64_t bank) override { navigation_.GetNomFichier(text, bank); }
  void GetNomBanque(char* text, int64_t subBank, int64_t bank) override {
    navigation_.GetNomBanque(text, subBank, bank);
  }
  void GetNomInstrument(char* text, int64_t preset, int64_t bank, int64_t subBank) override {
    navigation_.GetNomInstrument(text, preset, bank, subBank);
  }
  const char* LectureNomFichier(int64_t bank) { return navigation_.LectureNomFichier(bank); }
  const char* LectureNomBanque(int64_t bank, int64_t subBank) { return navigation_.LectureNomBanque(bank, subBank); }
  const char* LectureNomInstrument(int64_t bank, int64_t subBank, int64_t preset) {
    return navigation_.LectureNomInstrument(bank, subBank, preset);
  }
  bool bankNameExists(const char* name) override { return navigation_.bankNameExists(name); }
  bool subbankNameExists(const char* name, int64_t bank) override { return navigation_.subbankNameExists(name, bank); }
  bool presetNameExists(const char* name, int64_t bank, int64_t subBank) override {
    return navigation_.presetNameExists(name, bank, subBank);
  }
  bool IsBankWritable(int64_t bank) override { return navigation_.IsBankWritable(bank); }
  void GetNouveauxNoms(char* bank, char* subBank, char* preset) override {
    navigation_.GetNouveauxNoms(bank, subBank, preset);
  }
  void SetNouveauxNoms(const char* bank, const char* subBank, const char* preset) override {
    navigation_.SetNouveauxNoms(bank, subBank, preset);
  }
  void UpdateSessionTree() override;
  void AddPresetTreeListener(PresetTreeListener* listener) override { navigation_.AddPresetTreeListener(listener); }
  void RemovePresetTreeListener(PresetTreeListener* listener) override {
    navigation_.RemovePresetTreeListener(listener);
  }
  void MajIndiceFichier(const char* name) override { navigation_.MajIndiceFichier(name); }
  void MajIndiceBanque(const char* name) override { navigation_.MajIndiceBanque(name); }
  void MajIndiceInstrument(const char* name) override { navigation_.MajIndiceInstrument(name); }
  long SetIndiceFichier(int64_t bank) { return navigation_.SetIndiceFichier(bank); }
  long SetIndiceBanque(int64_t subBank) { return navigation_.SetIndiceBanque(subBank); }
  long SetIndiceInstrument(int64_t preset) override { return navigation_.SetIndiceInstrument(preset); }
  long SetIndicePreset(int64_t bank, int64_t subBank, int64_t preset) override {
    return navigation_.SetIndicePreset(bank, subBank, preset);
  }
  long NewFichier() override { return navigation_.NewFichier(); }
  long NewBanque(int64_t bank) override { return navigation_.NewBanque(bank); }
  long NewInstrument(int64_t bank, int64_t subBank) override { return navigation_.NewInstrument(bank, subBank); }
  long SupprimeRepertoireFichier(int64_t bank) override { return navigation_.SupprimeRepertoireFichier(bank); }
  long SupprimeRepertoireBanque(int64_t bank, int64_t subBank) override {
    return navigation_.SupprimeRepertoireBanque(bank, subBank);
  }
  long SupprimeRepertoireInstrument(int64_t bank, int64_t subBank, int64_t preset) override {
    return navigation_.SupprimeRepertoireInstrument(bank, subBank, preset);
  }
  void ChangementNomProgramme() { navigation_.ChangementNomProgramme(); }
  void LectureNomProgramme() { navigation_.LectureNomProgramme(); }
  // The names given by SetNouveauxNoms become the loaded names too: the next write goes to the
  // entries of those names instead of renaming the loaded ones.
  void adoptProgrammeNames() override { navigation_.adoptProgrammeNames(); }
  void BankListChanged() override { navigation_.followTree(); }
  void SubBankListChanged() override { navigation_.followTree(); }
  void PresetListChanged() override { navigation_.followTree(); }
  int ExportBank(CCPFileIO* file) override { return bankTransfer_->ExportBank(file); }
  int ExportSubbank(CCPFileIO* file) override { return bankTransfer_->ExportSubbank(file); }
  int ExportPreset(CCPFileIO* file) override { return bankTransfer_->ExportPreset(file); }
  int ImportBank(CCPFileIO* file) override { return bankTransfer_->importBank(file); }
  bool SearchBankName(const char* name) { return bankTransfer_->SearchBankName(name); }

  // The tracking curves of the current programme and the trackers' read-outs, for the editor's
  // curve views. The live programme is a set of atomic words: GetCurve returns a copy. SetCurve
  // stores curve k (0..2, any other k is curve 3) and writes 1.0 to its parameter (259 + k), which
  // hands the curve to its tracker and is echoed. The read-outs are safe from any thread.
  int GetNbPointPerCurve() const override { return ParamProgramme::kCurvePoints; }
  std::array<float, ParamProgramme::kCurvePoints> GetCurve(int k) const override { return conversion_.GetCurve(k); }
  void SetCurve(int64_t k, const float* points) override { conversion_.SetCurve(k, points); }
  bool GetTrackingActif(int k) override { return engine_.GetActifTracking(k) != 0; }
  // The read position with the direction of travel in it (+100 forward, -100 backward); the second
  // argument is not written.
  float GetTrackingPos(int k, int64_t& unused) override { return engine_.GetPositionTracking(k, unused); }
  // The control-map client behind MIDI learn and the learn range.
  ControlMapClient& getControlMapClient() override { return controlManager_.getClient(); }

  // Host queries, parameter texts and the editor's handle on the plug-in (CKorvanavServices.cpp).
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  const char* ParamName(int id) override;
  const char* ParamToValue(int id) override;
  void setParameterAutomated(VstInt32 index, float value) override;
  void setIntParameter(int id, int value) override;
  int getIntParameter(int id) override;
  void setLearntParameter(int id) override;
  void stopMidiLearn() override;
  bool TestParametreMidi(int id) override;
  int GetEtatLed(int lamp) override;
  bool beginEdit(VstInt32 index) override;
  bool endEdit(VstInt32 index) override;
  bool sizeWindow(VstInt32 width, VstInt32 height) override;
  bool getHostVendorString(char* text) override;
  int ensureModWheelRouting() override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  void getProgramName(char* name) override;
  void setProgramName(char* name) override;
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
  bool isRunningDXI() override;
  bool isRunningRTAS() override;
  bool isRunningMAS();
  bool isRunningFL4();
  bool isRunningLogic();
  bool isRunningAudioUnit();
  void getViewPosition(int64_t& x, int64_t& y) const override;
  bool setViewPosition(int64_t x, int64_t y);
  void IdleFunction() override;
  std::string editionSuffix() const override;
  KorvanavEditor* getKorEditor() const { return korEditor_; }
  AEffEditor* currentEditor() const override { return getEditor(); }
  bool isStandaloneHost() const override { return hostIsStandalone(); }
  ISoundMapSupport* getSoundMapSupport() override { return this; }
  std::string bankExtension() const override;
  // Why the presets could not be read when the instance started (the data folder could not be
  // made, or its lock did not come), once; empty when they could, or the library is empty.
  std::string takeStartProblem() override;

  // The instrument as the sound map sees it (CKorvanavSoundMap.cpp).
  float getParameterWeight(int id) const override;
  int getMorphingMethod(int id) const override;
  ParamProgramme getDefaultChunk() const override;
  ParamProgramme getCurrentChunk() const override;
  void setChunk(const ParamProgramme* programme) override;
  void normalizeChunk(ParamProgramme* programme) override;
  void getMatrixCellVector(std::vector<float>& out, const ParamProgramme* programme) const override;
  void programChanged() override;
  void closeSoundMap() override;
  float getParameterValue(int id, const ParamProgramme* programme) const override;
  void setParameterValue(int id, ParamProgramme* programme, float value) override;
  int getNextPresetID(int id) override;
  void loadPreset(int id) override;
  ParamProgramme readPresetChunk(int id) override;
  std::string getPresetName(int id) override;
  std::string getPresetAuthor(int id) override;
  InstrumentType getPresetInstrument(int id) override;
  int getReserved1() override;
  int getReserved2() override;
  std::string getDefPresetCacheFName() const override;
  std::string getDefMapImageFName(bool absolute) const override;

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

  // PresetNavigation::Host (CKorvanavPresets.cpp).
  PresetTree* tree() override;
  void panicRestart() override;
  void resetToDefaultProgramme() override { SynthetiseurDefaut(); }
  // The programme a load starts from: the current one with every default set (words without
  // one, such as the MIDI channel, stay) and no control map.
  ParamProgramme defaultProgramme() const;
  void applyProgramme() override;
  void presetListsChanged() override;
  std::atomic<int>& processLock() override { return processLock_; }

  // Under the shared-objects lock: the first instance creates the tree, every one listens to it.
  void attachPresetTree();
  // Under the same lock: leaves the tree's listeners; the last instance deletes the tree.
  void detachPresetTree(bool lastInstance);
  // End of construction: autoload folder and start preset.
  void startPresets();
  // The start preset of the build; 0 when it was loaded.
  long selectStartPreset();
  // The first sub-bank of the "All" bank whose name makes it an effects sub-bank, if any.
  std::optional<int64_t> firstEffectSubBank();
  // The build's first programme over the default programme, sent whole.
  void loadFirstProgramme();
  // The loader's work: the selection a program change asked for, loaded off the audio thread and
  // sent to the engine as one batch.
  void loadRequestedPreset();
  // Audio thread, engine claimed: when the host renders offline, waits until the loads asked for
  // so far have reached the engine, so that an offline render has no gap. Real-time processing
  // never waits.
  void finishRequestedLoadsOffline();

  // The instance's share of the process-wide objects: the GUI layer, the product record, the
  // control maps, the preset tree and the preferences. Taken whole or not at all: what it took is
  // given back before an exception leaves it.
  void attachSharedObjects();
  // Under the shared-objects lock, by the first live instance: the GUI layer, the product record
  // and the control maps.
  void startSharedObjects(const std::string& folderProblem);
  // Under the same lock: leaves the preset tree; the last instance stops what the first started.
  void giveBackSharedObjects(bool lastInstance);
  // The instance no longer counted, and what it shared given back.
  void leaveSharedObjects();
  // Why the data folder could not be used when the shared objects started; empty when it could.
  static std::string dataFolderProblem();
  // What the destructor does, and a construction that throws midway.
  void tearDown();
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
  // The host's input for the engine, at most CKorvana::kMorceauEntreeMax frames: a sample beyond
  // 24 dB over full scale is clipped there, so that a far larger one rings in the engine's filters
  // and echoes no longer than a sample at that limit; one that is no number, or infinite, becomes
  // silence.
  const float* saneInput(const float* input, int64_t frames);
  void pullOutput(float** outputs, int64_t& position, int64_t end, bool accumulate);
  // Applies what is queued; the notes held for loads served by the start of the block follow once
  // no batch waits any more.
  void applyQueuedAndLetGo();
  void dispatchDueNotes(int64_t position);

  void sendEngineMessage(const ParamKorvana& message, int64_t code) { engineQueue_.sendMessage(message, code); }
  // The parameter sections the sound map walks, in walk order.
  void registerParamSections();
  bool hostVendorIs(std::string_view vendor);
  // Bank and sub-bank select: a selector set to index / count, and the editor told.
  void selectIndex(int selectorId, int64_t index, int64_t count);
  // The address the current programme was loaded from: a program change to it, with no load on
  // its way, changes nothing.
  void notePlayingSelection();

  BuildIdentity identity_;
  CKorvana engine_;
  EngineQueue engineQueue_;
  Conversion conversion_;
  ControlManager controlManager_;
  NoteQueue notes_;
  ParamProgramme chunk_{};
  CablePanneau panneau_{engineQueue_, conversion_.live()};
  ParametreTextes textes_;
  // The editor, owned by the base (setEditor); null once the destructor has deleted it.
  KorvanavEditor* korEditor_ = nullptr;
  std::string startProblem_;
  int64_t viewX_ = 0;
  int64_t viewY_ = 0;

  float sampleRate_ = kDefaultSampleRate;
  bool engineReady_ = false;
  bool blockInProgress_ = false;
  uint32_t servedBeforeApply_ = 0;  // the loads served when this block began
  std::array<float, CKorvana::kMorceauEntreeMax> saneInput_{};
  double lastHostTempo_ = kDefaultHostTempo;
  std::atomic<bool> reconfiguring_{false};
  // The host's rate is one the engine cannot render at: the blocks are silent until it sets one
  // the engine can, rather than sounding at the last good rate, at a wrong pitch.
  std::atomic<bool> rateRefused_{false};
  std::atomic<bool> midiActivity_{false};

  PresetNavigation navigation_{*this, conversion_};
  std::optional<BankTransfer> bankTransfer_;  // made once the shared product record exists
  RequestedSelection requestedSelection_;  // what the latest program change asked the loader for
  RequestedSelection playingSelection_;    // the preset the current programme came from
  PresetLoader presetLoader_{[this] { loadRequestedPreset(); }};
};
