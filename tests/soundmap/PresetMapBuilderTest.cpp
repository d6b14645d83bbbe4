/*
 * Drives PresetMapBuilder::rebuild() from the first question to the closing message, with the
 * user's answers queued in a scripted UI service. The tests cover a full run, a cancelled one, a
 * declined one and one whose files cannot be put in place. Each looks at the recorded windows, the
 * files in the save folder and the number of reloads asked of the selector. Where the rebuild goes
 * ahead, the user's selection, edits and typed names are captured with work() beforehand and
 * compared by expectSameWork() at the end.
 */
#include "soundmap/PresetMapBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/ScriptedUiService.h"
#include "presets/DiskSteps.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/soundmap/SoundMapToolRun.h"

namespace preset_map_builder_test {

namespace fs = std::filesystem;

// Stands in for the preset browser and counts the reloads: one after a finished, cancelled or
// unwritable rebuild, none after a declined one.
struct CountingSelector : IPresetSelector {
  void selectPreset(const CPresetCacheEntry*) override {}
  void forceReloading() override { ++reloads; }
  int reloads = 0;
};

// Lets every other disk step through and refuses the commit, so a save fails only at the step that
// would replace the old file.
bool refuseCommits(DiskSteps::Kind kind) { return kind != DiskSteps::Kind::CommitFile; }

// What the user is working on, as the plug-in shows it.
struct Work {
  // The indices come from GetIndiceFichier, GetIndiceBanque and GetIndiceInstrument, in that
  // order: the plug-in's "Banque" is the sub-bank here.
  int64_t bank, subBank, preset;
  std::string bankName, subBankName, presetName;
  ParamProgramme programme;
};

class PresetMapBuilderTest : public CKorvanavFixture {
 protected:
  void SetUp() override {
    CKorvanavFixture::SetUp();
    ASSERT_TRUE(makeFixtureLibrary(dataFolder.path().string(), 5));
    create();
    // The user chose a preset, edited it and typed names for its next save.
    plugin->SetIndicePreset(0, 2, 0);
    map().setParameterValue(116, nullptr, 0.123f);
    plugin->SetNouveauxNoms("Fixture", "Bass", "My version");
  }
  void TearDown() override {
    // The hook is global to the process. Clearing it here also covers a test that ends early on a
    // failed ASSERT, which would otherwise leave later tests unable to commit files.
    DiskSteps::setHook(nullptr);
    CKorvanavFixture::TearDown();
  }

  ISoundMapSupport& map() { return *plugin; }
  Work work() {
    Work w{plugin->GetIndiceFichier(), plugin->GetIndiceBanque(), plugin->GetIndiceInstrument(), {}, {}, {}, map().getCurrentChunk()};
    char bank[PresetNavigation::kNameSize], subBank[PresetNavigation::kNameSize], preset[PresetNavigation::kNameSize];
    plugin->GetNouveauxNoms(bank, subBank, preset);
    w.bankName = bank;
    w.subBankName = subBank;
    w.presetName = preset;
    return w;
  }
  // The programme is compared byte for byte, so a change to any parameter shows, not just to
  // number 116; the process lock must also be down again.
  void expectSameWork(const Work& before) {
    const Work after = work();
    EXPECT_EQ(after.bank, before.bank);
    EXPECT_EQ(after.subBank, before.subBank);
    EXPECT_EQ(after.preset, before.preset);
    EXPECT_EQ(after.bankName, before.bankName);
    EXPECT_EQ(after.subBankName, before.subBankName);
    EXPECT_EQ(after.presetName, before.presetName);
    EXPECT_EQ(std::memcmp(&after.programme, &before.programme, sizeof(ParamProgramme)), 0);
    EXPECT_EQ(map().getParameterValue(116, nullptr), 0.123f);
    EXPECT_EQ(map().getProcessLock()->load(), 0);
  }
  bool mapFileExists(const char* name) const { return fs::exists(dataFolder.path() / "save" / name); }
  // A missing file reads as an empty string, so absence is checked with mapFileExists(). Binary
  // mode keeps the bytes as they are on disk.
  std::string read(const char* name) const {
    std::ifstream in(dataFolder.path() / "save" / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // Declared before the object that installs it, so the service is uninstalled before it is
  // destroyed.
  ScriptedUiService ui;
  UiService::Installed installed{ui};
  CountingSelector selector;
};

TEST_F(PresetMapBuilderTest, ARebuildWritesTheMapAndGivesTheUsersWorkBack) {
  const Work before = work();
  ui.answerDialog("OK");
  ui.answerDialog("OK");
  PresetMapBuilder::rebuild(&map(), &selector);

  const auto& records = ui.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].title, "Rebuild Preset Map");
  EXPECT_EQ(records[0].choices, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(records[1].kind, "progress");
  EXPECT_EQ(records[1].title, "busy...");
  EXPECT_EQ(records[1].answer, "finished");
  // For a progress window the choices hold the status texts in the order they were shown, which
  // proves that the stages ran in sequence.
  EXPECT_EQ(records[1].choices,
            (std::vector<std::string>{"Analysing all presets (1-2 min.)...", "Placing presets on map (~10 min.)...",
                                      "Computing map background (~5 min.)...", "Completed !"}));
  EXPECT_EQ(records[2].title, "Rebuild complete");
  EXPECT_TRUE(ui.takeFailures().empty());
  EXPECT_EQ(selector.reloads, 1);

  EXPECT_TRUE(mapFileExists("mapBackground.png"));
  const std::string cache = read("presetCache.dat");
  // One line for each of the five presets in the fixture library.
  EXPECT_EQ(std::count(cache.begin(), cache.end(), '\n'), 5);
  expectSameWork(before);
}

TEST_F(PresetMapBuilderTest, CancellingDuringTheAnalysisFinishesItAndWritesNothing) {
  const Work before = work();
  ui.answerDialog("OK");
  // This answer goes to the progress window. The single status text recorded below shows that the
  // placing stage never began.
  ui.answerDialog("Cancel");
  PresetMapBuilder::rebuild(&map(), &selector);

  ASSERT_EQ(ui.records().size(), 2u);
  EXPECT_EQ(ui.records()[1].answer, "cancelled");
  EXPECT_EQ(ui.records()[1].choices, (std::vector<std::string>{"Analysing all presets (1-2 min.)..."}));
  EXPECT_EQ(selector.reloads, 1);
  EXPECT_FALSE(mapFileExists("presetCache.dat"));
  EXPECT_FALSE(mapFileExists("mapBackground.png"));
  expectSameWork(before);
}

TEST_F(PresetMapBuilderTest, DecliningTheRebuildDoesNothing) {
  ui.answerDialog("Cancel");
  PresetMapBuilder::rebuild(&map(), &selector);
  ASSERT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(selector.reloads, 0);
  EXPECT_FALSE(mapFileExists("presetCache.dat"));
}

TEST_F(PresetMapBuilderTest, AMapThatCannotBeWrittenIsReportedAndTheOldFilesStay) {
  fs::create_directories(dataFolder.path() / "save");
  // Each temporary stream closes at the end of its statement, so the old contents are on disk
  // before the rebuild starts. The folder has to exist first, as ofstream does not create it.
  std::ofstream(dataFolder.path() / "save/presetCache.dat") << "1001001,1,1.0e+00,2.0e+00,0,0,Old,Map\n";
  std::ofstream(dataFolder.path() / "save/mapBackground.png") << "old picture";
  const Work before = work();
  DiskSteps::setHook(&refuseCommits);
  ui.answerDialog("OK");
  ui.answerDialog("OK");
  PresetMapBuilder::rebuild(&map(), &selector);
  DiskSteps::setHook(nullptr);

  ASSERT_EQ(ui.records().size(), 3u);
  // The progress still counts as finished: the failed save is reported afterwards, by a message
  // that takes the place of "Rebuild complete".
  EXPECT_EQ(ui.records()[1].answer, "finished");
  EXPECT_EQ(ui.records()[2].title, "Unable to write the map");
  EXPECT_NE(ui.records()[2].message.find("save/presetCache.dat"), std::string::npos);
  // Both files are named, so a refused cache file does not keep the picture from being tried.
  EXPECT_NE(ui.records()[2].message.find("save/mapBackground.png"), std::string::npos);
  EXPECT_EQ(read("presetCache.dat"), "1001001,1,1.0e+00,2.0e+00,0,0,Old,Map\n");
  EXPECT_EQ(read("mapBackground.png"), "old picture");
  EXPECT_EQ(selector.reloads, 1);
  expectSameWork(before);
}

}  // namespace preset_map_builder_test
