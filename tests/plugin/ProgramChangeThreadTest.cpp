// Program changes while the host renders: the loader's thread, the command batch and the audio
// thread at work together.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace program_change_thread_test {

namespace fs = std::filesystem;

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kProgramChange = 0xC0;
constexpr int64_t kBlock = 128;

class ProgramChangeThreadTest : public CKorvanavFixture {
 protected:
  void layOutLibrary() {
    write("save/P0/NomPreset", "Lib");
    write("save/P0/B0/NomBanque", "Sub");
    write("save/P0/B0/I0/NomInstrument", "A");
    write("save/P0/B0/I0/Parametres", "VOLUME_GENERAL 2.000000e-01\nWIDTH_OSC1 1.000000e-01\n");
    write("save/P0/B0/I1/NomInstrument", "B");
    write("save/P0/B0/I1/Parametres", "VOLUME_GENERAL 7.000000e-01\nWIDTH_OSC1 9.000000e-01\n");
  }
};

// Changes every few blocks among notes, in real time: the loads come and go on their own thread,
// the last change wins, the engine holds the whole last preset, and no key is left held.
TEST_F(ProgramChangeThreadTest, ChangesWhileRenderingEndOnTheLastPresetWithNoKeyHeld) {
  layOutLibrary();
  create();
  for (int block = 0; block < 120; ++block) {
    std::vector<TimedEvent> events;
    if (block % 3 == 0) events.push_back({0, kProgramChange, static_cast<unsigned char>((block / 3) % 2), 0});
    if (block % 4 == 0) events.push_back({10, kNoteOn, static_cast<unsigned char>(60 + block % 12), 100});
    if (block % 4 == 2) events.push_back({20, kNoteOff, static_cast<unsigned char>(60 + (block - 2) % 12), 0});
    render(kBlock, kBlock, events);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (plugin->presetLoadOutstanding()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    render(kBlock, kBlock);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  render(kBlock * 8, kBlock);
  // The last change, in block 117, asked for preset 39 % 2 = 1.
  EXPECT_EQ(plugin->GetIndiceInstrument(), 1);
  EXPECT_EQ(plugin->getParameter(ParamId::WIDTH_OSC1), 0.9f);
  EXPECT_EQ(plugin->engine().CibleGainGeneral(), 1.0f);
  for (int64_t voice = 0; voice < plugin->engine().NbVoix(); ++voice) EXPECT_EQ(plugin->engine().EtatGate(voice), 0);
}

}  // namespace program_change_thread_test
