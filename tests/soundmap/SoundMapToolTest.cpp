/*
 * Runs the korvana-soundmap commands in process on a temporary data folder and checks exit codes,
 * printed lines and the files left under save. A library has to be made by the fixture command
 * before build can place its presets, and positions needs the cache file that build writes. Build
 * writes the cache before the picture, and the tests stop it between steps to see what each leaves
 * behind. Exit code 0 means done, 1 a failure while working and 2 refused arguments.
 */
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/soundmap/SoundMapToolRun.h"
#include "tests/support/PngSamples.h"

namespace sound_map_tool_test {

namespace fs = std::filesystem;

// Holds the first four fields of a cache line; the fields after them are not read here.
struct Place {
  int id = 0;
  int type = 0;
  float x = 0.0f;
  float y = 0.0f;
};

// GoogleTest builds a new fixture object for each test, so every test starts with a data folder of
// its own.
class SoundMapToolTest : public ::testing::Test {
 protected:
  std::string folder() const { return data.path().string(); }
  fs::path file(const char* relative) const { return data.path() / relative; }
  std::string read(const char* relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // The places of the cache file, straight from its lines.
  std::vector<Place> cachedPlaces() const {
    std::vector<Place> places;
    std::istringstream lines(read("save/presetCache.dat"));
    for (std::string line; std::getline(lines, line);) {
      Place place;
      // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns
      // a value. A line that does not parse fails the test but is still added, so the count of
      // places stays the count of lines.
      EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d,%e,%e", &place.id, &place.type, &place.x, &place.y), 4) << line;
      places.push_back(place);
    }
    return places;
  }
  // The extra arguments follow the command and its folder, as they would on a command line.
  SoundMapToolRun build(std::vector<std::string> extra = {}) const {
    std::vector<std::string> arguments = {"build", "--data", folder()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runSoundMapTool(arguments);
  }

  TemporaryDataFolder data;
};

TEST_F(SoundMapToolTest, FortyPresetsFillTheMapFromEdgeToEdge) {
  ASSERT_TRUE(makeFixtureLibrary(folder(), 40));
  const SoundMapToolRun run = build();
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::vector<std::string> lines = run.lines();
  // One line for each of the 40 presets, then the lock counter, which must be back at 0 once the
  // build is over.
  ASSERT_EQ(lines.size(), 41u);
  EXPECT_EQ(lines.back(), "lock=0");

  const std::vector<Place> places = cachedPlaces();
  ASSERT_EQ(places.size(), 40u);
  // The starting values lie outside the map's 0 to 1023, so the first place replaces all four.
  float minX = 2000, maxX = -1, minY = 2000, maxY = -1;
  for (const Place& p : places) {
    EXPECT_TRUE(p.x >= 0.0f && p.x <= 1023.0f && p.y >= 0.0f && p.y <= 1023.0f) << p.id;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // Compared exactly: scaling has to put the outermost presets on the very edge, not merely near
  // it.
  EXPECT_EQ(minX, 0.0f);
  EXPECT_EQ(maxX, 1023.0f);
  EXPECT_EQ(minY, 0.0f);
  EXPECT_EQ(maxY, 1023.0f);
  // The printed lines are the file's entries, in the same order.
  for (size_t k = 0; k < places.size(); ++k) EXPECT_EQ(lines[k].substr(0, lines[k].find(' ')), std::to_string(places[k].id));

  const juce::Image picture = PngSamples::read(file("save/mapBackground.png"));
  EXPECT_EQ(picture.getWidth(), 1024);
  EXPECT_EQ(picture.getHeight(), 1024);
}

// Libraries too small for two axes: no crash, no number that is not finite, the middle of the map
// for an axis without extent.
TEST_F(SoundMapToolTest, SmallLibrariesGiveFinitePlacesInTheMiddle) {
  struct Case {
    int presets;
    std::vector<std::pair<float, float>> places;  // sorted
  };
  // 511.5 is the middle of 0 to 1023. Two presets differ along one axis only, so they take both
  // ends of the first and the middle of the second.
  const std::vector<Case> cases = {
      {0, {}},
      {1, {{511.5f, 511.5f}}},
      {2, {{0.0f, 511.5f}, {1023.0f, 511.5f}}},
  };
  for (const Case& c : cases) {
    // Each case needs its own folder because the fixture command refuses one that already holds a
    // library.
    TemporaryDataFolder own;
    ASSERT_TRUE(makeFixtureLibrary(own.path().string(), c.presets));
    const SoundMapToolRun run = runSoundMapTool({"build", "--data", own.path().string()});
    ASSERT_EQ(run.exit, 0) << c.presets << " " << run.err;
    EXPECT_EQ(run.lines().back(), "lock=0");
    std::ifstream in(own.path() / "save/presetCache.dat");
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // The text itself is searched, since sscanf reads nan and inf as valid numbers and would not
    // fail on them.
    EXPECT_EQ(text.find("nan"), std::string::npos) << c.presets;
    EXPECT_EQ(text.find("inf"), std::string::npos) << c.presets;
    std::vector<std::pair<float, float>> places;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      float x = 0, y = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%*d,%*d,%e,%e", &x, &y), 2) << line;
      places.emplace_back(x, y);
    }
    // Sorted because the test does not care which preset lands on which end.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, c.places) << c.presets;
    EXPECT_TRUE(fs::exists(own.path() / "save/mapBackground.png")) << c.presets;
  }
}

TEST_F(SoundMapToolTest, ACorruptCacheFileIsReadWithTypesAndPlacesInRange) {
  // Each file breaks one rule of the format. The edge values are chosen close to the limits: type
  // 12 is one above the highest allowed, and 1.024e+03 is one past the last place, 1023.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"types out of range", "1,-3,1.0e+01,2.0e+01,0,0,A,B\n2,12,1.0e+01,2.0e+01,0,0,A,B\n3,40,1.0e+01,2.0e+01,0,0,A,B\n"},
      {"places that are no numbers", "1,1,nan,2.0e+01,0,0,A,B\n2,1,1.0e+01,inf,0,0,A,B\n3,1,-inf,-nan,0,0,A,B\n"},
      {"places off the map", "1,1,-5.0e+00,1.0e+30,0,0,A,B\n2,1,1.024e+03,-1.0e+30,0,0,A,B\n"},
      {"names with blanks", "1,1,5.0e+00,6.0e+00,0,0,Big Pad,My Bank\n2,2,7.0e+00,8.0e+00,0,0,Bass,Me\n"},
      {"six fields", "1,1,5.0e+00,6.0e+00,0,0\n2,2,7.0e+00,8.0e+00,0,0,Bass,Me\n"},
      {"no final line feed", "1,1,5.0e+00,6.0e+00,0,0,Pad,Me\n2,2,nan,1.0e+30,0,0,Bass,Me"},
  };
  // An output stream creates a file but not its folder, so save must exist first.
  fs::create_directories(file("save"));
  for (const auto& [what, content] : files) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(file("save/presetCache.dat"), std::ios::binary) << content;
    const SoundMapToolRun run = runSoundMapTool({"positions", "--data", folder()});
    ASSERT_EQ(run.exit, 0) << what << ": " << run.err;
    ASSERT_FALSE(run.lines().empty()) << what;
    for (const std::string& line : run.lines()) {
      int id = 0, type = 0;
      float x = 0, y = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %f %f", &id, &type, &x, &y), 4) << what << ": " << line;
      EXPECT_TRUE(type >= 0 && type <= 11) << what << ": " << line;
      EXPECT_TRUE(x >= 0.0f && x <= 1023.0f && y >= 0.0f && y <= 1023.0f) << what << ": " << line;
    }
  }
  // What each rule makes of the values.
  std::ofstream(file("save/presetCache.dat"), std::ios::binary)
      << "1,40,nan,1.0e+30,1,0,Big Pad,X\n2,-3,-5.0e+00,inf,0,0,Lead,Me";
  // Types 40 and -3 both become 0. A finite value is moved to the nearest edge, so 1.0e+30 gives
  // 1023 and -5 gives 0, while nan and infinity have no usable place and go to the middle, 511.5.
  // A name ends at its first blank, and the bank after it is then left empty: Big Pad,X prints as
  // Big and nothing more.
  EXPECT_EQ(runSoundMapTool({"positions", "--data", folder()}).out,
            "1 0 511.5 1023 1 0 Big \n"
            "2 0 0 511.5 0 0 Lead Me\n");
}

TEST_F(SoundMapToolTest, AnEditSurvivesARebuildStoppedOrFinished) {
  ASSERT_TRUE(makeFixtureLibrary(folder(), 4));
  // Stopped after step 0, the build has written neither file, yet the lock must be released and
  // the edited parameter must keep its value. The six lines are four presets, the lock and the one
  // edit.
  const SoundMapToolRun stopped = build({"--set", "116=0.123", "--stop-after-step", "0"});
  ASSERT_EQ(stopped.exit, 0) << stopped.err;
  const std::vector<std::string> lines = stopped.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "lock=0");
  EXPECT_EQ(lines[5], "116=0.123");
  EXPECT_FALSE(fs::exists(file("save/presetCache.dat")));
  EXPECT_FALSE(fs::exists(file("save/mapBackground.png")));

  // The same folder is built again, now to the end. Two edits make seven lines, and they are
  // printed in the order they were given.
  const SoundMapToolRun finished = build({"--set", "116=0.123", "--set", "24=0.75"});
  ASSERT_EQ(finished.exit, 0) << finished.err;
  const std::vector<std::string> after = finished.lines();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after[4], "lock=0");
  EXPECT_EQ(after[5], "116=0.123");
  EXPECT_EQ(after[6], "24=0.75");
  EXPECT_TRUE(fs::exists(file("save/presetCache.dat")));
  EXPECT_TRUE(fs::exists(file("save/mapBackground.png")));
}

TEST_F(SoundMapToolTest, StoppingAfterThePlacingKeepsTheCacheAndWritesNoPicture) {
  ASSERT_TRUE(makeFixtureLibrary(folder(), 3));
  // Step 1 is the placing, so the cache is complete by then and the picture belongs to a later
  // step.
  const SoundMapToolRun run = build({"--stop-after-step", "1"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(cachedPlaces().size(), 3u);
  EXPECT_FALSE(fs::exists(file("save/mapBackground.png")));
}

TEST_F(SoundMapToolTest, FeaturesAreOneVectorPerPresetWithTheWeightsGiven) {
  ASSERT_TRUE(makeFixtureLibrary(folder(), 2));
  const SoundMapToolRun run = runSoundMapTool({"features", "--data", folder()});
  ASSERT_EQ(run.exit, 0) << run.err;
  ASSERT_EQ(run.lines().size(), 2u);
  for (const std::string& line : run.lines()) {
    std::istringstream words(line);
    int id = 0;
    words >> id;
    std::vector<float> values;
    for (float v; words >> v;) values.push_back(v);
    // 270 is the 258 values of the parameter walk plus 12, which fits one value for each type from
    // 0 to 11. The type values come first, so the type serves directly as the index below.
    ASSERT_EQ(values.size(), 270u) << line;
    // The fixture's presets 0 and 1 lie in "Other" and "Pads": the instrument part says so.
    const int type = id == 1001001 ? 0 : 1;
    EXPECT_EQ(values[static_cast<size_t>(type)], 7.0f) << line;
  }
}

TEST_F(SoundMapToolTest, ArgumentsAreCheckedBeforeAnythingIsDone) {
  const SoundMapToolRun help = runSoundMapTool({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("usage: korvana-soundmap"), std::string::npos);
  EXPECT_TRUE(help.err.empty());

  // Pairs a command line with the piece its message must quote. A bad value is quoted together
  // with its option, an option that lacks a value or does not belong to the command is quoted
  // alone, and a command that lacks a required option is quoted by its own name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{}, "''"},
      {{"draw", "--data", folder()}, "'draw'"},
      {{"build"}, "'build'"},
      {{"build", "--data", folder(), "--weights", "1,2,3"}, "'--weights 1,2,3'"},
      {{"build", "--data", folder(), "--set", "300=1"}, "'--set 300=1'"},
      {{"build", "--data", folder(), "--set", "116"}, "'--set 116'"},
      {{"build", "--data", folder(), "--stop-after-step", "4"}, "'--stop-after-step 4'"},
      {{"positions", "--data", folder(), "--set", "1=0"}, "'--set'"},
      {{"fixture", "--data", folder(), "--presets", "ten"}, "'--presets ten'"},
      {{"fixture", "--data", folder()}, "'fixture'"},
      {{"build", "--data"}, "'--data'"},
  };
  for (const auto& [arguments, named] : bad) {
    const SoundMapToolRun run = runSoundMapTool(arguments);
    EXPECT_EQ(run.exit, 2) << named;
    EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    // Counting line feeds holds the message to a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // Nothing was made in the data folder by a refused command.
  EXPECT_TRUE(fs::is_empty(data.path()));
}

TEST_F(SoundMapToolTest, FailuresSayWhatToDo) {
  const SoundMapToolRun noLibrary = runSoundMapTool({"positions", "--data", folder()});
  EXPECT_EQ(noLibrary.exit, 1);
  EXPECT_NE(noLibrary.err.find("no library in " + folder()), std::string::npos) << noLibrary.err;
  // A command that only reads must not create the save folder or a library as a side effect.
  EXPECT_TRUE(fs::is_empty(folder()));

  // With a library but no build yet, the failure is a different one, and its message has to name
  // the command that helps.
  ASSERT_TRUE(makeFixtureLibrary(folder(), 1));
  const SoundMapToolRun noCache = runSoundMapTool({"positions", "--data", folder()});
  EXPECT_EQ(noCache.exit, 1);
  EXPECT_NE(noCache.err.find("run korvana-soundmap build first"), std::string::npos);
  // The folder now holds a library, so a second fixture run must fail instead of overwriting it.
  const SoundMapToolRun again = runSoundMapTool({"fixture", "--data", folder(), "--presets", "2"});
  EXPECT_EQ(again.exit, 1);
  EXPECT_NE(again.err.find("empty data folder"), std::string::npos);
}

}  // namespace sound_map_tool_test
