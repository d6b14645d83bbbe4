// Construction and tear-down of the plug-in object, the process-wide objects its instances
// share, and the small audio-state operations.

#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "controlmaps/ControlMapRepository.h"
#include "controlmaps/OldTemplateImport.h"
#include "engine/CMemoireMoteur.h"
#include "gui/editor/KorvanavEditor.h"
#include "platform/gui/GuiLayer.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiagnosticLog.h"
#include "plugin/CKorvanav.h"
#include "plugin/PatchText.h"
#include "presets/KorvanavPrefs.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "soundmap/CMapLookAndFeel.h"

namespace {

constexpr const char* kProductFolder = "korvanav2";
constexpr const char* kChunkId = "KORVANA";

// Everything the live instances of one module share. The lock guards the instance count and the
// start and stop of what the first instance creates and the last one deletes.
struct SharedObjects {
  std::recursive_mutex lock;
  int instanceCount = 0;
  std::unique_ptr<PluginSpecific> pluginSpecific;
  // Why the data folder could not be used when the first instance looked; empty when it could.
  std::string dataFolderProblem;
  GuiLayer guiLayer;
};

SharedObjects& shared() {
  static SharedObjects objects;
  return objects;
}

}  // namespace

AudioEffectX* CKorvanav::createEffectInstance(HostCallback host, const BuildIdentity& identity) {
  if (host == nullptr) return nullptr;
  if (host(nullptr, static_cast<VstInt32>(HostOpcode::Version), 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return new CKorvanav(host, identity);
}

static_assert(alignof(CKorvanav) <= CMemoireMoteur::kAlignement);

void* CKorvanav::operator new(size_t size) {
  if (void* object = CMemoireMoteur::Alloue(size)) return object;
  throw std::bad_alloc();
}

void CKorvanav::operator delete(void* object) { CMemoireMoteur::Libere(object); }

CKorvanav::CKorvanav(HostCallback host, const BuildIdentity& identity)
    : AudioEffectX(host, kProgramCount, kHostParameterCount),
      identity_(identity),
      engineQueue_(engine_),
      conversion_(engineQueue_, this),
      controlManager_(this, *this) {
  // Takes its share whole or not at all: a failure inside gives back what it took before it throws.
  attachSharedObjects();
  try {
    registerParamSections();
    if (hasHost()) {
      setNumInputs(2);
      setNumOutputs(static_cast<VstInt32>(kOutputChannels));
      canProcessReplacing(true);
      canMono(true);
      programsAreChunks(true);
      isSynth(identity_.isSynth);
      setUniqueID(identity_.uniqueId);
      setInitialDelay(static_cast<VstInt32>(CKorvana::kLatenceEntree));
    }
    initProcess();
    ReadModularControlMidi();
    // The start preset's place; the engine hears a whole programme once one is read, or the first
    // programme when none can be (startPresets).
    SynthetiseurDefaut();
    startPresets();
    korEditor_ = new KorvanavEditor(this, this);
    setEditor(korEditor_);
  } catch (...) {
    // A host call that throws midway (the host is called back while presets start): the instance
    // gives back what it took of the shared objects before the exception goes on to the entry.
    tearDown();
    throw;
  }
}

CKorvanav::~CKorvanav() { tearDown(); }

void CKorvanav::tearDown() {
  // A host closing the plug-in no longer runs the audio callback, suspended or not: a load still
  // in progress must reach the engine directly rather than wait for blocks that never come.
  engineQueue_.audioStopped();
  presetLoader_.stop();
  // The editor's window objects must go while the GUI layer still runs: before the last
  // instance stops it below.
  korEditor_ = nullptr;
  setEditor(nullptr);
  engine_.Fin();
  detachSharedObjects();
}

void CKorvanav::attachSharedObjects() {
  SharedObjects& objects = shared();
  const std::string folderProblem = DataFolder::problem();
  {
    std::lock_guard<std::recursive_mutex> guard(objects.lock);
    const bool first = objects.instanceCount == 0;
    try {
      if (first) startSharedObjects(folderProblem);
      attachPresetTree();
    } catch (...) {
      // Given back before the lock is: no other instance may find them half made, nor the
      // tree's listeners an instance that is never made.
      giveBackSharedObjects(first);
      throw;
    }
    ++objects.instanceCount;
  }
  bool preferencesHeld = false;
  try {
    // Before anything reads a preference. Without a data folder they live in memory only, and
    // nothing is written over the file if the folder comes back meanwhile.
    juce_korPreferencesManagerImplementation& preferences = juce_korPreferencesManagerImplementation::acquire();
    preferencesHeld = true;
    preferences.setPreferenceFile(dataFolderProblem().empty() ? getFichierPreference() : juce::File());
  } catch (...) {
    leaveSharedObjects();
    if (preferencesHeld) juce_korPreferencesManagerImplementation::release();
    throw;
  }
}

void CKorvanav::startSharedObjects(const std::string& folderProblem) {
  SharedObjects& objects = shared();
  // Every JUCE window of the process takes the sound map's dark look.
  GuiLayer::onDesktopStart(&CMapLookAndFeel::makeDefault);
  objects.guiLayer.start();
  objects.pluginSpecific = std::make_unique<PluginSpecific>(kProductFolder, kChunkId);
  objects.dataFolderProblem = folderProblem;
  if (folderProblem.empty()) {
    initialiseControlMaps();
  } else {
    DiagnosticLog::write("korvanav2: the data folder %s cannot be used: %s; the plug-in plays without its "
                         "presets, control maps and saved preferences\n",
                         DataFolder::path().c_str(), folderProblem.c_str());
  }
}

void CKorvanav::giveBackSharedObjects(bool lastInstance) {
  SharedObjects& objects = shared();
  detachPresetTree(lastInstance);
  if (lastInstance) {
    objects.pluginSpecific.reset();
    objects.guiLayer.stop();
  }
}

void CKorvanav::leaveSharedObjects() {
  std::lock_guard<std::recursive_mutex> guard(shared().lock);
  giveBackSharedObjects(--shared().instanceCount == 0);
}

void CKorvanav::detachSharedObjects() {
  leaveSharedObjects();
  // The last instance's release writes what is still pending.
  juce_korPreferencesManagerImplementation::release();
}

std::string CKorvanav::dataFolderProblem() {
  std::lock_guard<std::recursive_mutex> guard(shared().lock);
  return shared().dataFolderProblem;
}

void CKorvanav::initialiseControlMaps() {
  const std::filesystem::path folder = DataFolder::path() / shared().pluginSpecific->controlFolder;
  ControlMapRepository::acquire()->init(juce::File(folder.string()));
  if (const auto defaultMap = controlManager_.getClient().getDefault()) {
    controlManager_.getClient().load(defaultMap->getName());
  }
}

juce::File CKorvanav::getFichierPreference() {
  return juce::File(juce::String((DataFolder::path() / KorvanavPrefs::kPreferencesFileName).string()));
}

long CKorvanav::ReadModularControlMidi() {
  const auto lookUp = [](const juce::String& name) {
    long id = -1;
    const long kind = PatchText::GetTypeParametre(name.toRawUTF8(), &id);
    return OldTemplateImport::ParameterInfo{static_cast<int>(id), static_cast<int>(kind)};
  };
  OldTemplateImport::run(juce_korPreferencesManagerImplementation::getInstance(),
                         OldTemplateImport::defaultTemplateFile(), controlManager_.getClient(), lookUp);
  return 0;
}

PluginSpecific* CKorvanav::getPluginSpecific() const { return shared().pluginSpecific.get(); }

std::string CKorvanav::bankExtension() const { return getPluginSpecific()->bankExtension; }

int CKorvanav::liveInstanceCount() {
  std::lock_guard<std::recursive_mutex> guard(shared().lock);
  return shared().instanceCount;
}

bool CKorvanav::guiLayerRunning() {
  std::lock_guard<std::recursive_mutex> guard(shared().lock);
  return shared().guiLayer.isRunning();
}

void CKorvanav::initProcess() {
  sampleRate_ = kDefaultSampleRate;
  ParamKorvana message;
  message.NbCanaux = kOutputChannels;
  engineReady_ = engine_.Init(&message) == 0;
  if (!engineReady_) {
    // An instance that could only ever be silent, and an effect that would silence its track: the
    // host is told it could not be made, as for any other memory the construction cannot have.
    DiagnosticLog::write("korvanav2: the engine cannot have the memory it needs to sound; no instance is made\n");
    throw std::bad_alloc();
  }
  engineQueue_.resetPatchTable();
  message.FreqEch = sampleRate_;
  sendEngineMessage(message, kCodeFreqEch);
  notes_.reset();
  lastHostTempo_ = kDefaultHostTempo;
  midiActivity_ = false;
  blockInProgress_ = false;
}

void CKorvanav::setSampleRate(float rate) {
  // A rate the engine does not render at would reach its every filter and delay: it is refused
  // before anything changes, and the engine keeps the last good rate but stays silent meanwhile.
  if (!(rate >= CKorvana::kFreqEchMin && rate <= CKorvana::kFreqEchMax)) {
    rateRefused_ = true;
    return;
  }
  reconfiguring_ = true;
  rateRefused_ = false;
  AudioEffectX::setSampleRate(rate);
  sampleRate_ = rate;
  ParamKorvana message;
  message.FreqEch = sampleRate_;
  // The delay lines for a higher rate are allocated here, not by the message on the audio
  // thread; the ones it replaces are freed here too, at once when the message reached the
  // engine directly, else at the next rate or the close.
  engine_.ReserveFreqEch(sampleRate_);
  sendEngineMessage(message, kCodeFreqEch);
  engine_.ReserveFreqEch(sampleRate_);
  reconfiguring_ = false;
}

void CKorvanav::resume() { wantEvents(1); }

void CKorvanav::suspend() {
  engineQueue_.audioStopped();
  conversion_.flushPending();
}

ParamProgramme CKorvanav::defaultProgramme() const {
  ParamProgramme programme = conversion_.programme();
  ParamProgrammeV1::setToDefaultV1(programme);
  programme.idControlMap = 0;
  return programme;
}

void CKorvanav::SynthetiseurDefaut() { conversion_.replaceProgramme(defaultProgramme()); }
