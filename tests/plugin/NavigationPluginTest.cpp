#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plugin/ConversionUnites.h"
#include "presets/Parametres.h"
#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace navigation_plugin_test {

namespace fs = std::filesystem;

constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kNoteOn = 0x90;
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr int64_t kBlock = 64;

class NavigationPluginTest : public CKorvanavFixture {
 protected:

  // Bank Lib, sub-bank Sub, presets A and B with master volumes of their own.
  void layOutLibrary() {
    write("save/P0/NomPreset", "Lib");
    write("save/P0/B0/NomBanque", "Sub");
    write("save/P0/B0/I0/NomInstrument", "A");
    write("save/P0/B0/I0/Parametres", "VOLUME_GENERAL 2.000000e-01\n");
    write("save/P0/B0/I1/NomInstrument", "B");
    write("save/P0/B0/I1/Parametres", "VOLUME_GENERAL 7.000000e-01\n");
  }

  // Every preset file with its content and time of last change.
  std::map<std::string, std::string> presetFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder.path() / "save")) {
      if (entry.path().filename() != "Parametres") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {}) + "@" +
                                     std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
    }
    return files;
  }

  // The host goes on rendering until the loader is done; the next block then takes the load.
  bool waitForLoads() {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (plugin->presetLoadOutstanding()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      render(kBlock, kBlock);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    render(kBlock, kBlock);
    return true;
  }

  std::vector<int64_t> heldKeys() const {
    std::vector<int64_t> keys;
    const CKorvana& engine = plugin->engine();
    for (int64_t voice = 0; voice < engine.NbVoix(); ++voice) {
      if (engine.EtatGate(voice) != 0) keys.push_back(engine.ToucheVoix(voice));
    }
    return keys;
  }

  static float masterGain(float volume) { return std::pow(10.0f, ConversionUnites::ParamTodBGain(volume) * 0.05f); }

  // The host goes on rendering while the load runs on the loader's thread.
  bool waitForVolume(float volume) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (plugin->getParameter(ParamId::VOLUME_GENERAL) != volume || plugin->getProcessLock()->load() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      render(kBlock, kBlock);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(NavigationPluginTest, ConstructionLoadsTheStartPreset) {
  layOutLibrary();
  create();
  // "All" has one sub-bank and two presets: sub-bank 7, preset 110 fall back to the first.
  EXPECT_EQ(plugin->GetIndiceFichier(), 1);
  EXPECT_EQ(plugin->GetIndiceBanque(), 0);
  EXPECT_EQ(plugin->GetIndiceInstrument(), 0);
  EXPECT_EQ(plugin->getParameter(ParamId::VOLUME_GENERAL), 0.2f);
  char bank[PresetNavigation::kNameSize], subBank[PresetNavigation::kNameSize], preset[PresetNavigation::kNameSize];
  plugin->GetNouveauxNoms(bank, subBank, preset);
  EXPECT_STREQ(bank, "All");
  EXPECT_STREQ(preset, "A");
  char name[PresetTree::kNameBufferSize];
  plugin->GetNomBanque(name, 0, 0);
  EXPECT_STREQ(name, "Sub");
}

TEST_F(NavigationPluginTest, ProgramChangeLoadsThePresetOffTheAudioThreadWithoutWritingFiles) {
  layOutLibrary();
  create();
  const auto before = presetFiles();
  render(4410, 64, {{100, kProgramChange, 1, 0}});
  ASSERT_TRUE(waitForVolume(0.7f));
  EXPECT_EQ(plugin->GetIndiceInstrument(), 1);
  render(4410, 64, {{0, kProgramChange, 0, 0}});
  ASSERT_TRUE(waitForVolume(0.2f));
  EXPECT_EQ(plugin->getProcessLock()->load(), 0);
  EXPECT_EQ(presetFiles(), before);
}

// A host rendering offline gets the new preset from the very block after the change, however
// many changes the block holds: the last one wins.
TEST_F(NavigationPluginTest, OfflineTheBlockAfterAProgramChangePlaysTheNewPreset) {
  layOutLibrary();
  create();
  host.processLevel = kVstProcessLevelOffline;
  render(kBlock, kBlock);
  render(kBlock, kBlock, {{0, kProgramChange, 1, 0}});
  EXPECT_EQ(plugin->getParameter(ParamId::VOLUME_GENERAL), 0.7f);
  EXPECT_EQ(plugin->engine().CibleGainGeneral(), masterGain(0.7f));
  render(kBlock, kBlock, {{0, kProgramChange, 0, 0}, {5, kProgramChange, 1, 0}, {9, kProgramChange, 0, 0}});
  EXPECT_EQ(plugin->engine().CibleGainGeneral(), masterGain(0.2f));
  EXPECT_EQ(plugin->GetIndiceInstrument(), 0);
  EXPECT_FALSE(plugin->presetLoadOutstanding());
}

// In real time the load arrives later, on its own: the notes sounding are cut at the change, the
// ones played after it sound on into the new preset, and of several changes the last one wins.
TEST_F(NavigationPluginTest, InRealTimeNotesPlayedAfterAChangeSoundOnIntoTheNewPreset) {
  layOutLibrary();
  create();
  render(kBlock, kBlock, {{0, kNoteOn, 60, 100}});
  render(kBlock, kBlock,
         {{0, kProgramChange, 1, 0}, {2, kProgramChange, 0, 0}, {4, kProgramChange, 1, 0}, {10, kNoteOn, 64, 100}});
  ASSERT_TRUE(waitForLoads());
  EXPECT_EQ(plugin->GetIndiceInstrument(), 1);
  EXPECT_EQ(plugin->engine().CibleGainGeneral(), masterGain(0.7f));
  EXPECT_EQ(heldKeys(), (std::vector<int64_t>{64}));
}

// A host may close the plug-in while a requested load is sending a whole programme and no block
// will come any more to drain the engine's queue.
TEST_F(NavigationPluginTest, ClosingDuringALoadDoesNotWaitForTheAudio) {
  layOutLibrary();
  create();
  render(kBlock, kBlock, {{0, kProgramChange, 1, 0}});
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (plugin->getProcessLock()->load() == 0 && plugin->getParameter(ParamId::VOLUME_GENERAL) != 0.7f) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the load never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto closed = std::async(std::launch::async, [this] { plugin.reset(); });
  EXPECT_EQ(closed.wait_for(kDeadline), std::future_status::ready);
}

TEST_F(NavigationPluginTest, ASavedPresetLoadsBackAfterAnotherInstanceStarts) {
  layOutLibrary();
  create();
  plugin->SetIndicePreset(0, 0, 1);
  plugin->setParameter(ParamId::VOLUME_GENERAL, 0.45f);
  ASSERT_EQ(plugin->WriteModularParameter(), 0);
  auto second = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, kInstrumentIdentity);
  second->SetIndicePreset(0, 0, 1);
  EXPECT_EQ(second->getParameter(ParamId::VOLUME_GENERAL), 0.45f);
  second.reset();
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 1);
  EXPECT_NE(CKorvanav::ptree, nullptr);
}

}  // namespace navigation_plugin_test
