#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "plugin/CableTables.h"
#include "plugin/ConversionUnites.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"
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

}  // namespace c_korvanav_thread_test
