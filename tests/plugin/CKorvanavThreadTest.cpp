#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "plugin/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"

// JUCE is built without the sanitizer's instrumentation: it cannot see how JUCE's own threads
// (the tooltip window's timer) hand over when JUCE shuts down, and reports their memory as raced.
extern "C" const char* __tsan_default_suppressions() { return "race:juce::\n"; }

namespace {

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

}  // namespace
