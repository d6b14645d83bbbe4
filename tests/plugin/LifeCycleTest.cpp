/*
 * Checks an instance from its making to its end, and what it leaves behind. The fixture tests
 * build instances directly and watch the live count, the GUI layer, the data folder and the
 * process's threads; the module tests load the built libraries and go through their exported
 * entries and the dispatcher, as a host does. Thread checks take a baseline before the first
 * instance and wait for the count to come back to it. The last tests judge sound: they set a rate,
 * play a note, render blocks and measure the pitch or the silence.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "engine/CMemoireMoteur.h"
#include "platform/os/DiagnosticLog.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/plugin/OneMidiEvent.h"
#include "tests/support/EchecAllocation.h"
#include "tests/support/ScopedEnvironment.h"

namespace life_cycle_test {

// Linux keeps one entry in this folder for each thread of the process, the calling one included.
int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Threads end asynchronously from the kernel's view: wait (bounded) until the count is back.
bool threadCountReturnsTo(int baseline) {
  // The steady clock is not moved by changes to the system time, so the limit of 30 seconds holds.
  // The count must match exactly: fewer threads than the baseline also count as not back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (threadCount() != baseline) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

using LifeCycleTest = CKorvanavFixture;

// The folder is named but not made beforehand, so its absence afterwards shows that the refusal
// comes before construction touches the disk; the live count and the GUI layer show the same for
// the shared state.
TEST_F(LifeCycleTest, AHostAnsweringVersionZeroGetsNothing) {
  const std::filesystem::path folder = dataFolder.path() / "not-yet";
  setenv("KORVANAV2_DATA_DIR", folder.c_str(), 1);
  host.version = 0;
  EXPECT_EQ(CKorvanav::createEffectInstance(&CKorvanavTestHost::callback, kInstrumentIdentity), nullptr);
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
  EXPECT_FALSE(CKorvanav::guiLayerRunning());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(LifeCycleTest, ConstructionCreatesTheDataFolder) {
  // Two levels are missing here, "fresh" and "korvanav2", so construction has to make the parent
  // as well.
  const std::filesystem::path folder = dataFolder.path() / "fresh" / "korvanav2";
  setenv("KORVANAV2_DATA_DIR", folder.c_str(), 1);
  AudioEffectX* effect = CKorvanav::createEffectInstance(&CKorvanavTestHost::callback, kInstrumentIdentity);
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The caller owns what createEffectInstance returns, and here ends it directly, without the
  // host's Close call.
  delete effect;
}

TEST_F(LifeCycleTest, SharedObjectsLiveFromTheFirstInstanceToTheLast) {
  // Taken before the first instance, so that the threads of the shared objects count as extra
  // until they end.
  const int baseline = threadCount();
  auto a = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, kInstrumentIdentity);
  auto b = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, kInstrumentIdentity);
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 2);
  EXPECT_TRUE(CKorvanav::guiLayerRunning());
  PluginSpecific* specific = a->getPluginSpecific();
  ASSERT_NE(specific, nullptr);
  EXPECT_EQ(specific->productFolder, "korvanav2");
  EXPECT_EQ(specific->bankExtension, ".korbank2");
  EXPECT_EQ(specific->chunkIdString, "KORVANA");
  a.reset();
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 1);
  EXPECT_TRUE(CKorvanav::guiLayerRunning());
  // The same address as before shows that the shared object was kept for b, not released with a
  // and built again.
  EXPECT_EQ(b->getPluginSpecific(), specific);
  b.reset();
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
  EXPECT_FALSE(CKorvanav::guiLayerRunning());
  EXPECT_TRUE(threadCountReturnsTo(baseline));

  // A second round from zero: what the last instance took down must come up again, and go down
  // again without leaving a thread.
  auto c = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, kInstrumentIdentity);
  EXPECT_TRUE(CKorvanav::guiLayerRunning());
  EXPECT_NE(c->getPluginSpecific(), nullptr);
  c.reset();
  EXPECT_FALSE(CKorvanav::guiLayerRunning());
  EXPECT_TRUE(threadCountReturnsTo(baseline));
}

TEST_F(LifeCycleTest, TheRecordTellsTheHostWhatEachBuildIs) {
  // Four characters packed into one number, the first in the highest byte: K, O, E, F are 0x4B,
  // 0x4F, 0x45, 0x46 and give 0x4B4F4546.
  const BuildIdentity effectIdentity{('K' << 24) | ('O' << 16) | ('E' << 8) | 'F', false, "Korvanav2 Efx"};
  for (const BuildIdentity& identity : {kInstrumentIdentity, effectIdentity}) {
    CKorvanav instance(&CKorvanavTestHost::callback, identity);
    const AEffect* record = instance.getAeffect();
    EXPECT_EQ(record->uniqueID, identity.uniqueId);
    EXPECT_EQ(record->numPrograms, 1);
    EXPECT_EQ(record->numParams, 118);
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_NE(record->flags & effFlagsProgramChunks, 0);
    EXPECT_NE(record->flags & effFlagsCanReplacing, 0);
    // Compared as truth values, so the test fails both for an instrument without the flag and for
    // an effect that has it.
    EXPECT_EQ((record->flags & effFlagsIsSynth) != 0, identity.isSynth);
    // One more than the longest name, for the terminating zero.
    char name[kVstMaxEffectNameLen + 1];
    EXPECT_TRUE(instance.getEffectName(name));
    EXPECT_STREQ(name, identity.effectName);
    EXPECT_TRUE(instance.engineReady());
  }
}

// An engine that cannot have its memory would leave an instance that could only ever be silent,
// and an effect that silences its track: no instance is made, the developers' log says why, the
// construction takes nothing, and the next instance plays.
TEST_F(LifeCycleTest, AnEngineWithoutItsMemoryGivesNoInstanceAndSaysWhy) {
  const int baseline = threadCount();
  {
    const ScopedEnvironment diagnostics(DiagnosticLog::kVariable, "1");
    // Lives in the inner block, so that allocation works again before the checks below and the
    // second create().
    const EchecAllocation failure(0);
    // Capturing starts before the construction, and the text is compared whole: a further line on
    // standard error fails the test too.
    testing::internal::CaptureStderr();
    EXPECT_THROW(create(), std::bad_alloc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvanav2: the engine cannot have the memory it needs to sound; no instance is made\n");
    // Confirms that the planned failure did strike, so the exception is not put down to some other
    // cause.
    EXPECT_TRUE(failure.Declenche());
  }
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
  EXPECT_EQ(CMemoireMoteur::NbRegions(), 0);
  EXPECT_TRUE(threadCountReturnsTo(baseline));

  create();
  const Stereo out = render(8192, 512, {{0, 0x90, 69, 100}});
  EXPECT_GT(peakDb(out.left, out.right), -40.0);
}

TEST_F(LifeCycleTest, OutputPinsAreTwoStereoOutputs) {
  create();
  VstPinProperties pin{};
  // Indices count from zero, so 1 is the second and last stereo output; 2 and -1 lie just outside
  // on either side.
  EXPECT_TRUE(plugin->getOutputProperties(1, &pin));
  EXPECT_STREQ(pin.label, "KORVANA V2 2");
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  EXPECT_FALSE(plugin->getOutputProperties(2, &pin));
  EXPECT_FALSE(plugin->getOutputProperties(-1, &pin));
}

TEST_F(LifeCycleTest, ChunkRoundTripAndRefusalOfAnEmptyChunk) {
  create();
  plugin->setParameter(ParamId::WIDTH_OSC1, 0.25f);
  void* data = nullptr;
  const VstInt32 size = plugin->getChunk(&data, false);
  ASSERT_EQ(size, 5276);
  // Copied out at once, so that the saved bytes do not depend on what the plug-in does with its
  // buffer in later calls.
  const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);
  // Differs from the saved 0.25, so the value read later tells which happened: 0.75 after the
  // refusals, 0.25 after the load.
  plugin->setParameter(ParamId::WIDTH_OSC1, 0.75f);

  // 1: refused, the programme untouched; 0: loaded.
  char empty[1] = {0};
  // The first 255 bytes of a good chunk of 5276: the start is right, but it is cut short.
  std::vector<char> head(saved.begin(), saved.begin() + 255);
  // The size is the right one, so the null pointer alone must cause the refusal.
  EXPECT_EQ(plugin->setChunk(nullptr, 5276, false), 1);
  EXPECT_EQ(plugin->setChunk(empty, 0, false), 1);
  EXPECT_EQ(plugin->setChunk(empty, -4, false), 1);
  EXPECT_EQ(plugin->setChunk(head.data(), static_cast<VstInt32>(head.size()), false), 1);
  EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::WIDTH_OSC1), 0.75f);

  std::vector<char> copy = saved;
  EXPECT_EQ(plugin->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false), 0);
  EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::WIDTH_OSC1), 0.25f);
}

// Both modules in one process, the way a host holds them: instances come and go in any order,
// and when the last goes no thread of theirs is left.
TEST(LifeCycleModulesTest, InstancesOfBothModulesComeAndGoCleanly) {
  TemporaryDataFolder folder;
  const std::filesystem::path lib = std::filesystem::path(KORVANA_BINARY_DIR) / "lib";
  const int baseline = threadCount();
  // RTLD_LOCAL keeps each module's symbols from serving the other, though both hold much the same
  // code; RTLD_NOW makes an unresolved symbol fail here and not in the middle of a call.
  void* instrument = dlopen((lib / "Korvanav2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  void* effectModule = dlopen((lib / "Korvanav2Efx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(instrument, nullptr) << dlerror();
  ASSERT_NE(effectModule, nullptr) << dlerror();
  using Entry = AEffect* (*)(HostCallback);
  auto instrumentEntry = reinterpret_cast<Entry>(dlsym(instrument, "VSTPluginMain"));
  // The effect is entered by the name "main" and the instrument by "VSTPluginMain", so both
  // exported names are exercised.
  auto effectEntry = reinterpret_cast<Entry>(dlsym(effectModule, "main"));
  ASSERT_NE(instrumentEntry, nullptr);
  ASSERT_NE(effectEntry, nullptr);

  CKorvanavTestHost host;
  // Set before the first entry is called, since the callback is a static function and has no host
  // object of its own.
  CKorvanavTestHost::current = &host;
  const auto close = [](AEffect* effect) { effect->dispatcher(effect, static_cast<VstInt32>(EffectOpcode::Close), 0, 0, nullptr, 0.0f); };
  AEffect* a = instrumentEntry(&CKorvanavTestHost::callback);
  AEffect* fx = effectEntry(&CKorvanavTestHost::callback);
  AEffect* b = instrumentEntry(&CKorvanavTestHost::callback);
  ASSERT_TRUE(a && b && fx);
  EXPECT_EQ(a->uniqueID, ('K' << 24) | ('O' << 16) | ('R' << 8) | 'V');
  EXPECT_EQ(fx->uniqueID, ('K' << 24) | ('O' << 16) | ('E' << 8) | 'F');
  close(a);
  close(b);
  // Opened when both earlier instrument instances are gone but the effect still lives: the
  // instrument's module starts again from none.
  AEffect* c = instrumentEntry(&CKorvanavTestHost::callback);
  ASSERT_NE(c, nullptr);
  close(c);
  close(fx);
  CKorvanavTestHost::current = nullptr;
  // Has to come before the modules are unloaded: a thread still running their code would crash
  // once that code is unmapped.
  EXPECT_TRUE(threadCountReturnsTo(baseline));
  EXPECT_EQ(dlclose(effectModule), 0);
  EXPECT_EQ(dlclose(instrument), 0);
}

// One instance of the instrument's module opened by its entry, as hosts open it.
class HostedInstrument {
 public:
  static constexpr VstInt32 kBlock = 512;

  // Without the entry, or when the entry makes nothing, effect_ stays null. Callers check made()
  // first, as the other calls use effect_ unchecked.
  explicit HostedInstrument(void* module) {
    using Entry = AEffect* (*)(HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    effect_ = entry != nullptr ? entry(&CKorvanavTestHost::callback) : nullptr;
    if (effect_ != nullptr) dispatch(EffectOpcode::Open);
  }
  ~HostedInstrument() {
    // Nothing was opened, so there is nothing to close. Otherwise processing is switched off
    // before Close, after which the record is not used again.
    if (effect_ == nullptr) return;
    dispatch(EffectOpcode::MainsChanged, 0);
    dispatch(EffectOpcode::Close);
  }
  // A copy would send Close a second time for the same instance.
  HostedInstrument(const HostedInstrument&) = delete;
  HostedInstrument& operator=(const HostedInstrument&) = delete;

  bool made() const { return effect_ != nullptr; }
  // As a host changes its rate: processing off, the rate, processing on.
  void setRate(double rate) {
    dispatch(EffectOpcode::MainsChanged, 0);
    dispatch(EffectOpcode::SetSampleRate, 0, nullptr, static_cast<float>(rate));
    dispatch(EffectOpcode::SetBlockSize, kBlock);
    dispatch(EffectOpcode::MainsChanged, 1);
  }
  void playA4() {
    // Note-on for key 69, which is A4, at velocity 100. No release follows, so the note is held;
    // the event outlives the call that reads it.
    OneMidiEvent note(0x90, 69, 100);
    dispatch(EffectOpcode::ProcessEvents, 0, note.events());
  }
  // At least `frames` frames in host blocks, left and right summed.
  std::vector<float> render(size_t frames) {
    // The spare block takes the end of the last one: 24000 frames need 47 blocks of 512, which
    // write 24064. Filling with 1.0 makes a plug-in that writes nothing look loud, not silent.
    std::vector<float> left(frames + kBlock, 1.0f), right(frames + kBlock, 1.0f);
    for (size_t start = 0; start < frames; start += kBlock) {
      float* outputs[] = {left.data() + start, right.data() + start};
      effect_->processReplacing(effect_, nullptr, outputs, kBlock);
    }
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; ++i) mono[i] = left[i] + right[i];
    return mono;
  }

 private:
  VstIntPtr dispatch(EffectOpcode opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect_->dispatcher(effect_, static_cast<VstInt32>(opcode), 0, value, ptr, opt);
  }

  AEffect* effect_ = nullptr;
};

// Measures the second half alone, past the note's attack: of 0.6 seconds the last 0.3 count, about
// 132 periods at 440 Hz.
double settledFrequency(const std::vector<float>& mono, double rate) {
  return SignalAnalysis::FrequencePeriodique(std::span<const float>(mono).subspan(mono.size() / 2), rate, 440.0);
}

class LifeCycleModuleTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, but TearDown still runs, hence its
  // check for a null module.
  void SetUp() override {
    const std::filesystem::path lib = std::filesystem::path(KORVANA_BINARY_DIR) / "lib";
    module = dlopen((lib / "Korvanav2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    CKorvanavTestHost::current = &host;
  }
  void TearDown() override {
    CKorvanavTestHost::current = nullptr;
    if (module != nullptr) {
      // The instruments are local to the test bodies, so they are closed by the time the module is
      // unloaded.
      EXPECT_EQ(dlclose(module), 0);
    }
  }

  TemporaryDataFolder folder;
  CKorvanavTestHost host;
  void* module = nullptr;
};

// A host at a high rate opens the module by its entry, as hosts do: A4 sounds at 440 Hz, the
// engine at the host's rate.
TEST_F(LifeCycleModuleTest, TheModulePlaysA4At440HzAtTheHighestRatesHostsSet) {
  for (double rate : {192000.0, 705600.0, 768000.0}) {
    HostedInstrument instrument(module);
    ASSERT_TRUE(instrument.made());
    instrument.setRate(rate);
    instrument.playA4();
    // The tolerance is 0.264 Hz, about one hundredth of a semitone. The length follows the rate,
    // so 0.6 seconds are rendered at each: 460800 frames at 768000 Hz.
    EXPECT_NEAR(settledFrequency(instrument.render(static_cast<size_t>(0.6 * rate)), rate), 440.0, 440.0 * 0.0006)
        << rate;
  }
}

// A rate the engine cannot render at is never heard at the rate before it, at a wrong pitch: the
// module is silent, and sounds in tune again at the next rate it can render at.
TEST_F(LifeCycleModuleTest, ARefusedRateIsSilentAndTheNextGoodRatePlaysInTune) {
  HostedInstrument instrument(module);
  ASSERT_TRUE(instrument.made());
  // Gives the engine a good rate first, so there is an earlier rate it could wrongly go on playing
  // at.
  instrument.setRate(48000.0);
  // Zero, a negative rate, not a number, one too low and one too high.
  for (double refused : {0.0, -48000.0, std::nan(""), 4000.0, 3072000.0}) {
    instrument.setRate(refused);
    instrument.playA4();
    const std::vector<float> mono = instrument.render(24000);
    // The samples must be exactly zero; one that is not a number fails as well, since it equals
    // nothing.
    EXPECT_TRUE(std::all_of(mono.begin(), mono.end(), [](float s) { return s == 0.0f; })) << refused;
    instrument.setRate(96000.0);
    // No new note is sent after the good rate: what sounds is the one played during the silence,
    // so a refused rate must not lose held notes.
    EXPECT_NEAR(settledFrequency(instrument.render(57600), 96000.0), 440.0, 440.0 * 0.0006) << refused;
  }
}

}  // namespace life_cycle_test
