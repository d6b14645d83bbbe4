#pragma once
// Tests of one in-process plug-in object on the test host: the fixture drives the object the way
// the dispatcher does. Each test gets a fresh data folder through KORVANAV2_DATA_DIR.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "plugin/CKorvanav.h"
#include "tests/support/SignalAnalysis.h"
#include "tools/support/CKorvanavTestHost.h"
#include "tools/support/TemporaryDataFolder.h"

// The voice of the engine that plays `key`, -1 when none does.
inline int64_t voicePlaying(const CKorvana& engine, int64_t key) {
  for (int64_t voice = 0; voice < engine.NbVoix(); ++voice)
    if (engine.ToucheVoix(voice) == key) return voice;
  return -1;
}

class CKorvanavFixture : public ::testing::Test {
 protected:
  void SetUp() override { CKorvanavTestHost::current = &host; }
  void TearDown() override {
    plugin.reset();
    CKorvanavTestHost::current = nullptr;
  }

  // A file of the data folder, with the folders it lies in.
  void write(const std::string& relative, const std::string& text) const { dataFolder.write(relative, text); }

  CKorvanav& create(const BuildIdentity& identity = kInstrumentIdentity) {
    plugin = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, identity);
    plugin->resume();
    return *plugin;
  }

  struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
  };
  static constexpr double kHostRate = 44100.0;

  // The larger peak of the two channels from frame `from` on, in dBFS.
  static double peakDb(const std::vector<float>& left, const std::vector<float>& right, size_t from = 0) {
    return SignalAnalysis::EnDb(std::max(SignalAnalysis::Crete(std::span<const float>(left).subspan(from)),
                                         SignalAnalysis::Crete(std::span<const float>(right).subspan(from))));
  }

  // `frames` frames of a sine at the host's rate.
  static std::vector<float> sine(double frequency, double amplitude, int64_t frames) {
    std::vector<float> signal(static_cast<size_t>(frames));
    for (size_t i = 0; i < signal.size(); ++i)
      signal[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kHostRate));
    return signal;
  }

  // Renders `frames` frames in host blocks of `block`, handing `events` (sorted by frame) to the
  // block they fall in and `input` (silence past its end) to both input channels.
  struct TimedEvent {
    int64_t frame;
    unsigned char status, data1, data2;
  };
  Stereo render(int64_t frames, int64_t block, const std::vector<TimedEvent>& events = {},
                std::span<const float> hostInput = {}) {
    Stereo out{std::vector<float>(static_cast<size_t>(frames)), std::vector<float>(static_cast<size_t>(frames))};
    std::vector<float> input(static_cast<size_t>(block), 0.0f);
    size_t next = 0;
    for (int64_t start = 0; start < frames; start += block) {
      const int64_t length = std::min(block, frames - start);
      for (int64_t i = 0; i < length; ++i) {
        const auto frame = static_cast<size_t>(start + i);
        input[static_cast<size_t>(i)] = frame < hostInput.size() ? hostInput[frame] : 0.0f;
      }
      std::vector<VstMidiEvent> midi;
      while (next < events.size() && events[next].frame < start + length) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = static_cast<VstInt32>(events[next].frame - start);
        event.midiData[0] = static_cast<char>(events[next].status);
        event.midiData[1] = static_cast<char>(events[next].data1);
        event.midiData[2] = static_cast<char>(events[next].data2);
        midi.push_back(event);
        ++next;
      }
      sendEvents(midi);
      float* inputs[] = {input.data(), input.data()};
      float* outputs[] = {out.left.data() + start, out.right.data() + start};
      plugin->processReplacing(inputs, outputs, static_cast<VstInt32>(length));
    }
    return out;
  }

  void sendEvents(std::vector<VstMidiEvent>& midi) {
    if (midi.empty()) return;
    std::vector<VstEvent*> pointers;
    for (auto& event : midi) pointers.push_back(reinterpret_cast<VstEvent*>(&event));
    // The header followed by every pointer, as a host lays the list out.
    std::vector<VstIntPtr> storage(2 + pointers.size());
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(pointers.size());
    VstEvent** slots = reinterpret_cast<VstEvent**>(storage.data() + 2);
    for (size_t i = 0; i < pointers.size(); ++i) slots[i] = pointers[i];
    plugin->processEvents(list);
  }

  TemporaryDataFolder dataFolder;
  CKorvanavTestHost host;
  std::unique_ptr<CKorvanav> plugin;
};
