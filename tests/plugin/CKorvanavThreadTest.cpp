#include <gtest/gtest.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/CableTables.h"
#include "plugin/ConversionUnites.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/plugin/OneMidiEvent.h"
#include "tests/support/ReturnsUnaided.h"

// JUCE is built without the sanitizer's instrumentation: it cannot see how JUCE's own threads
// (the tooltip window's timer) hand over when JUCE shuts down, and reports their memory as raced.
extern "C" const char* __tsan_default_suppressions() { return "race:juce::\n"; }

namespace c_korvanav_thread_test {

using CKorvanavThreadTest = CKorvanavFixture;

// A GUI thread writes parameters, then plays the on-screen keyboard, while the audio thread renders:
// every change reaches the engine between blocks and the audio stays finite.
TEST_F(CKorvanavThreadTest, ChangesFromAnotherThreadReachTheEngineBetweenBlocks) {
  create();
  render(512, 256);
  std::atomic<bool> writerDone{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      plugin->setParameter(ParamId::WIDTH_OSC1, static_cast<float>(i % 100) / 100.0f);
      plugin->setParameter(ParamId::BEND_WHEEL, static_cast<float>(i % 64) / 64.0f);
    }
    plugin->setParameter(ParamId::WIDTH_OSC1, 0.42f);
    plugin->TraitEvenement(72, 100, 0);
    writerDone = true;
  });
  std::vector<float> left(128), right(128);
  float* outputs[] = {left.data(), right.data()};
  bool finite = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!writerDone && std::chrono::steady_clock::now() < deadline) {
    plugin->processReplacing(nullptr, outputs, 128);
    for (float sample : left) finite = finite && std::isfinite(sample);
  }
  writer.join();
  ASSERT_TRUE(writerDone);
  for (int block = 0; block < 8; ++block) plugin->processReplacing(nullptr, outputs, 128);
  EXPECT_TRUE(finite);
  EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::WIDTH_OSC1), 0.42f);
  EXPECT_NE(voicePlaying(plugin->engine(), 72), -1);
}

// Before audio runs, and again after the host suspends it, changes reach the engine at once.
TEST_F(CKorvanavThreadTest, WithoutAudioChangesReachTheEngineAtOnce) {
  create();
  plugin->TraitEvenement(65, 100, 0);
  render(256, 256);
  EXPECT_NE(voicePlaying(plugin->engine(), 65), -1);
  plugin->suspend();
  std::thread([&] { plugin->setSampleRate(48000.0f); }).join();
  EXPECT_EQ(plugin->engine().FreqEch(), 48000.0f);
}

// A host that lets the audio thread render, then stops calling it without suspending (a track
// disabled): its other thread's 200 parameter writes and two chunk loads return without waiting
// for a block, and when processing starts again the engine has every change, in order.
TEST_F(CKorvanavThreadTest, AHostThatStopsProcessingIsNeverKeptWaiting) {
  using namespace ParamId;
  create();
  const auto chunk = [this] {
    void* data = nullptr;
    const VstInt32 size = plugin->getChunk(&data, false);
    return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
  };
  plugin->setParameter(VOLUME_GENERAL, 0.2f);
  std::vector<char> first = chunk();
  plugin->setParameter(VOLUME_GENERAL, 0.3f);
  plugin->setParameter(AMOUNT_AUDIO1_FILTER, 0.5f);
  plugin->setParameter(IN_AUDIO1_FILTER, 12.0f);
  std::vector<char> second = chunk();
  plugin->setChunk(first.data(), static_cast<VstInt32>(first.size()), false);

  // The audio thread renders, then idles: alive, so that no other thread takes its id.
  std::promise<void> end;
  std::promise<void> rendered;
  std::thread idleAudio([&] {
    render(4410, 256);
    rendered.set_value();
    end.get_future().wait();
  });
  rendered.get_future().wait();
  const bool returned = returnsUnaided(
      [&] {
        for (int i = 0; i < 200; ++i) {
          const int id = i % 2 == 0 ? RESONANCE_FILTER : WIDTH_OSC2;
          plugin->setParameter(id, static_cast<float>(i) / 200.0f);
        }
        plugin->setChunk(first.data(), static_cast<VstInt32>(first.size()), false);
        plugin->setChunk(second.data(), static_cast<VstInt32>(second.size()), false);
        plugin->setParameter(WIDTH_OSC2, 0.25f);
        plugin->setParameter(TUNE_GENERAL, 0.6f);
      },
      [&] { plugin->suspend(); });
  end.set_value();
  idleAudio.join();
  ASSERT_TRUE(returned);

  std::thread([&] { render(512, 256); }).join();
  const CKorvana& engine = plugin->engine();
  EXPECT_FLOAT_EQ(engine.CibleGainGeneral(), std::pow(10.0f, ConversionUnites::ParamTodBGain(0.3f) / 20.0f));
  EXPECT_EQ(engine.RetourneConnectionEntree(CableTables::engineInput(IN_AUDIO1_FILTER)), 12);
  EXPECT_EQ(engine.LargeurOscillateur(1), ConversionUnites::ParamToWidth(0.25f));
  EXPECT_EQ(engine.AccordGeneral(), ConversionUnites::ParamToFineTune(0.6f));
}

// One instance made through the VST entry's road (createEffectInstance in this process, or a
// built module's VSTPluginMain), as a host drives it: the audio thread's calls and the other
// threads' dispatcher calls.
class HostedInstance {
 public:
  explicit HostedInstance(AEffect* effect) : effect_(effect) {
    dispatch(EffectOpcode::Open);
    setProcessing(true);
  }
  ~HostedInstance() {
    if (effect_ != nullptr) dispatch(EffectOpcode::Close);
  }
  HostedInstance(const HostedInstance&) = delete;
  HostedInstance& operator=(const HostedInstance&) = delete;
  // A hung call leaves the instance to the threads stuck in it.
  void abandon() { effect_ = nullptr; }

  void setProcessing(bool on) { dispatch(EffectOpcode::MainsChanged, on ? 1 : 0); }
  enum class Key { None, Strike, Release };
  // One block of `frames` frames with silence as input, a key struck or released at its middle;
  // answers its left channel's peak.
  float renderBlock(int frames, Key action) {
    if (action != Key::None) sendKey(frames / 2, action == Key::Strike);
    input_.assign(static_cast<size_t>(frames), 0.0f);
    left_.resize(static_cast<size_t>(frames));
    right_.resize(static_cast<size_t>(frames));
    float* inputs[] = {input_.data(), input_.data()};
    float* outputs[] = {left_.data(), right_.data()};
    effect_->processReplacing(effect_, inputs, outputs, frames);
    return static_cast<float>(SignalAnalysis::Crete(left_));
  }

 private:
  void sendKey(int offset, bool strike) {
    OneMidiEvent key(strike ? 0x90 : 0x80, 60, 100, offset);
    dispatch(EffectOpcode::ProcessEvents, 0, key.events());
  }
  VstIntPtr dispatch(EffectOpcode opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect_->dispatcher(effect_, static_cast<VstInt32>(opcode), 0, value, ptr, 0.0f);
  }

  AEffect* effect_;
  std::vector<float> input_, left_, right_;
};

constexpr int kSuspends = 50;

struct Storm {
  bool ended;  // every block and every suspend returned
  int suspends;
  int64_t blocks;
};

// A host thread suspends and resumes kSuspends times while the audio thread renders blocks of
// `frames` frames that strike or release a key at their middle, back to back: a suspend meets
// every moment of a block, the sending of its key among them. When a call hangs, the instance is
// left to the threads stuck in it.
Storm suspendStorm(std::unique_ptr<HostedInstance>& instance, int frames) {
  constexpr auto kBound = std::chrono::seconds(120);
  std::atomic<int64_t> blocks{0};
  std::atomic<int> suspends{0};
  std::atomic<bool> stop{false};
  std::promise<void> audioEnded, hostEnded;
  std::thread audio([&] {
    for (bool strike = true; !stop.load(); strike = !strike) {
      instance->renderBlock(frames, strike ? HostedInstance::Key::Strike : HostedInstance::Key::Release);
      blocks.fetch_add(1);
    }
    audioEnded.set_value();
  });
  std::thread hostThread([&] {
    for (int i = 0; i < kSuspends; ++i) {
      // Each suspend meets a block that has just begun, before its key is dispatched.
      const int64_t seen = blocks.load();
      while (blocks.load() == seen && !stop.load()) std::this_thread::yield();
      instance->setProcessing(false);
      instance->setProcessing(true);
      suspends.fetch_add(1);
    }
    hostEnded.set_value();
  });
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  const bool hostReturned = hostEnded.get_future().wait_until(deadline) == std::future_status::ready;
  stop.store(true);
  const bool audioReturned = audioEnded.get_future().wait_until(deadline) == std::future_status::ready;
  if (!hostReturned || !audioReturned) {
    audio.detach();
    hostThread.detach();
    instance.release()->abandon();
    return {false, suspends.load(), blocks.load()};
  }
  audio.join();
  hostThread.join();
  return {true, suspends.load(), blocks.load()};
}

// A key struck at once in blocks of 512 frames: the loudest sample of the first 40 blocks' left
// channel.
float firstKeyLoudest(HostedInstance& instance) {
  float loudest = 0.0f;
  for (int block = 0; block < 40; ++block)
    loudest = std::max(loudest, instance.renderBlock(512, block == 0 ? HostedInstance::Key::Strike : HostedInstance::Key::None));
  return loudest;
}

// Suspend storms against small and large host blocks: every block and every suspend ends, in both
// builds, and the instrument sounds the first key struck afterwards (no call kept the engine, no
// note of the storm's skipped blocks crowded it out).
TEST_F(CKorvanavThreadTest, SuspendAndResumeFromAnotherThreadAtAnyMomentOfABlockNeverHang) {
  for (const BuildIdentity& identity : {kInstrumentIdentity, kEffectIdentity}) {
    for (const int frames : {64, 512, 4096}) {
      SCOPED_TRACE(std::string(identity.effectName) + ", blocks of " + std::to_string(frames));
      auto instance = std::make_unique<HostedInstance>(
          CKorvanav::createEffectInstance(&CKorvanavTestHost::callback, identity)->getAeffect());
      const Storm storm = suspendStorm(instance, frames);
      ASSERT_TRUE(storm.ended) << "hung after " << storm.suspends << " suspends and " << storm.blocks << " blocks";
      EXPECT_EQ(storm.suspends, kSuspends);
      if (identity.isSynth) {
        EXPECT_GT(firstKeyLoudest(*instance), 0.01f);
      }
    }
  }
}

// The storm through the built instrument module's VST entry, as a host meets it, with the host
// block's size as the parameter: the first key struck after it sounds. scripts/repeat-storm.sh
// runs these again and again, copies side by side on shared cores.
class SuspendStormThroughTheModuleThreadTest : public CKorvanavFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SuspendStormThroughTheModuleThreadTest, TheFirstKeyAfterItSounds) {
  void* module = dlopen((std::filesystem::path(KORVANA_BINARY_DIR) / "lib" / "Korvanav2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto entry = reinterpret_cast<AEffect* (*)(HostCallback)>(dlsym(module, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  AEffect* effect = entry(&CKorvanavTestHost::callback);
  ASSERT_NE(effect, nullptr);
  auto instance = std::make_unique<HostedInstance>(effect);
  const Storm storm = suspendStorm(instance, GetParam());
  ASSERT_TRUE(storm.ended) << "hung after " << storm.suspends << " suspends and " << storm.blocks << " blocks";
  EXPECT_EQ(storm.suspends, kSuspends);
  EXPECT_GT(firstKeyLoudest(*instance), 0.01f) << "the first key after the storm is silent";
  instance.reset();
  EXPECT_EQ(dlclose(module), 0);
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, SuspendStormThroughTheModuleThreadTest, ::testing::Values(64, 4096),
                         [](const ::testing::TestParamInfo<int>& frames) { return "Of" + std::to_string(frames.param); });

}  // namespace c_korvanav_thread_test
