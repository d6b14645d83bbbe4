/*
 * Drives the sound map browser through the tool's render command and checks the lines its steps
 * print, the picture it writes and its exit code. The suite shares one library, which has to be
 * made and then mapped with build before a render can show it. Selections, snapshots and history
 * start afresh with each render, so steps that depend on one another go into one string, separated
 * by semicolons. Expected places come from the tool's positions command, and the factory map test
 * works in a data folder of its own.
 */
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "presets/BankInstaller.h"
#include "presets/PresetTree.h"
#include "soundmap/CPresetMapComponent.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/soundmap/SoundMapToolRun.h"
#include "tests/support/PngSamples.h"

namespace browser_render_test {

// korvana-soundmap render on a library of forty presets made and mapped by the tool itself, shared
// by the suite (the browser writes nothing into it).
class BrowserRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first, because folder() and picturePath() both go through data_.
    data_ = new TemporaryDataFolder();
    ASSERT_TRUE(makeFixtureLibrary(folder(), 40));
    ASSERT_EQ(runSoundMapTool({"build", "--data", folder()}).exit, 0);
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  static std::string folder() { return data_->path().string(); }
  static std::string picturePath() { return (data_->path() / "browser.png").string(); }

  // Options that are not given are left off the command line, so the tool's defaults apply. Every
  // call writes to the same picture path, so a picture has to be read before the next render.
  static SoundMapToolRun render(const std::string& steps, const char* view = "map", const char* zoom = nullptr) {
    std::vector<std::string> arguments = {"render", "--data", folder(), "--view", view, "--out", picturePath()};
    if (zoom != nullptr) arguments.insert(arguments.end(), {"--zoom", zoom});
    if (!steps.empty()) arguments.insert(arguments.end(), {"--do", steps});
    return runSoundMapTool(arguments);
  }
  // What the steps printed, which must run to the end.
  static std::vector<std::string> printed(const std::string& steps, const char* view = "map") {
    const SoundMapToolRun run = render(steps, view);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(run.exit, 0) << steps << ": " << run.err;
    return run.lines();
  }
  // The bar's line for one button ("prev shown enabled").
  static std::string barLine(const std::vector<std::string>& lines, const std::string& button) {
    for (const std::string& line : lines) {
      // Searching backwards from position 0 can match only at the start of the line. The added
      // blank makes the whole button name match, not just its beginning.
      if (line.rfind(button + " ", 0) == 0) return line;
    }
    // An empty result equals none of the expected lines, so a missing button fails the caller's
    // check.
    return "";
  }

  struct Cached {
    float x;
    float y;
    int type;
  };
  // The places of the cache file, by id.
  static std::map<int, Cached> cachedPlaces() {
    // A line of positions holds the id, type, x and y, in that order.
    std::map<int, Cached> places;
    for (const std::string& line : runSoundMapTool({"positions", "--data", folder()}).lines()) {
      std::istringstream words(line);
      int id = 0;
      Cached place{};
      words >> id >> place.type >> place.x >> place.y;
      places[id] = place;
    }
    return places;
  }

  // Held by pointer so that the folder is made and removed with the suite, not during the
  // program's static set-up and tear-down.
  static TemporaryDataFolder* data_;
};

TemporaryDataFolder* BrowserRenderTest::data_ = nullptr;

// A place within a marker of the far edges is drawn where the marker lies whole on the map.
TEST_F(BrowserRenderTest, EveryMarkerSitsOnItsCachePlaceAtTheZoomGivenOrWhollyOnTheMap) {
  const std::map<int, Cached> places = cachedPlaces();
  ASSERT_EQ(places.size(), 40u);
  struct Case {
    const char* zoom;
    float factor;
    int size;
  };
  // A marker is 16 pixels wide at zoom 1 and follows the zoom to 8 at 0.5 and 32 at 2, but at 5 it
  // is still 32.
  for (const Case& c : {Case{"2", 2.0f, 32}, Case{"0.5", 0.5f, 8}, Case{"1", 1.0f, 16}, Case{"5", 5.0f, 32}}) {
    const SoundMapToolRun run = render("print markers", "map", c.zoom);
    ASSERT_EQ(run.exit, 0) << run.err;
    const std::vector<std::string> lines = run.lines();
    EXPECT_EQ(lines.size(), places.size()) << c.zoom;
    for (const std::string& line : lines) {
      std::istringstream words(line);
      int id = 0, x = 0, y = 0, size = 0, visible = 0, toggled = 0;
      words >> id >> x >> y >> size >> visible >> toggled;
      ASSERT_EQ(places.count(id), 1u) << line;
      const Cached& place = places.at(id);
      const float last = CPresetMapComponent::kLastPlace;
      // The place is held back to the last allowed one before scaling, and the cast then drops the
      // fraction: at zoom 0.5 a place of 101 is drawn at 50.
      EXPECT_EQ(x, static_cast<int>(c.factor * std::min(place.x, last))) << c.zoom << ": " << line;
      EXPECT_EQ(y, static_cast<int>(c.factor * std::min(place.y, last))) << c.zoom << ": " << line;
      EXPECT_EQ(size, c.size) << c.zoom << ": " << line;
      EXPECT_EQ(visible, 1) << line;
    }
    const juce::Image picture = PngSamples::read(picturePath());
    // The picture keeps its size at every zoom; only the map inside it is scaled.
    EXPECT_EQ(picture.getWidth(), 640);
    EXPECT_EQ(picture.getHeight(), 542);
  }
}

// The factory bank as presetlib installs it, mapped by the tool: the browser opens on a view that
// shows every marker whole, and no marker lies under another (two of its presets share a place but
// for a unit).
TEST(BrowserFirstViewTest, TheFactoryMapOpensShowingEveryMarkerWholeAndNoneUnderAnother) {
  TemporaryDataFolder data;
  {
    BankInstaller::Bank bank;
    std::string error;
    ASSERT_TRUE(BankInstaller::read(KORVANA_SOURCE_DIR "/presets/factory/Factory", bank, error)) << error;
    // The tree lives in this inner block, so it is gone before the tool opens the same folder.
    PresetTree tree(nullptr);
    std::string name;
    ASSERT_EQ(BankInstaller::install(tree, bank, name), 0);
  }
  const std::string folder = data.path().string();
  ASSERT_EQ(runSoundMapTool({"build", "--data", folder}).exit, 0);
  const std::string picture = (data.path() / "map.png").string();
  const SoundMapToolRun run = runSoundMapTool(
      {"render", "--data", folder, "--view", "map", "--out", picture, "--do", "print zoom; print markers"});
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::vector<std::string> lines = run.lines();
  // One line for the zoom and the visible part of the map, then one for each of the 44 presets.
  ASSERT_EQ(lines.size(), 1u + 44u) << run.out;
  float zoom = 0.0f;
  int left = 0, top = 0, width = 0, height = 0;
  // sscanf returns how many fields it filled, so 5 means the whole line had the expected form.
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "zoom=%f x=%d y=%d w=%d h=%d", &zoom, &left, &top, &width, &height), 5)
      << lines[0];
  EXPECT_GE(zoom, 0.5f);
  // The visible part is given in the same map coordinates as the markers, so the two can be
  // compared directly.
  const juce::Rectangle<int> view(left, top, width, height);
  std::vector<juce::Rectangle<int>> markers;
  for (size_t i = 1; i < lines.size(); ++i) {
    int id = 0, x = 0, y = 0, size = 0, visible = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d %d %d", &id, &x, &y, &size, &visible), 5) << lines[i];
    EXPECT_EQ(visible, 1) << lines[i];
    markers.emplace_back(x, y, size, size);
    EXPECT_TRUE(view.contains(markers.back())) << lines[0] << " | " << lines[i];
  }
  for (size_t i = 0; i < markers.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      // Overlapping is allowed; only a marker that lies wholly within another fails. For two
      // markers of equal size that means the very same pixel position.
      EXPECT_FALSE(markers[i].contains(markers[j]) || markers[j].contains(markers[i]))
          << lines[j + 1] << " | " << lines[i + 1];
    }
  }
}

TEST_F(BrowserRenderTest, ThePointerMorphsByTheInverseOfTheDistanceToEachCorner) {
  // North holds parameter 2 at 0, South at 1; only they are filled.
  const std::string corners = "select 1001001; set 2 0; command fn; select 1001002; set 2 1; command fs; command SMo; ";
  struct Case {
    const char* where;
    double value;
    double tolerance;
  };
  // South's share is (1/352) / (1/96 + 1/352) = 96/448, about 0.214286, and with North at 0 and
  // South at 1 the value equals that share. On a corner's own point the distance is 0, where the
  // inverse does not exist, so the corner's exact value is expected.
  const Case cases[] = {
      // 96 rows below North, 352 above South: 1/96 against 1/352.
      {"256 158", 96.0 / 448.0, 1e-6},
      {"256 62", 0.0, 1e-6},   // on North's point
      {"256 510", 1.0, 1e-6},  // on South's point
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = printed(corners + "print view; click " + c.where + "; print param 2");
    ASSERT_EQ(lines.size(), 2u) << c.where;
    EXPECT_EQ(lines[0], "morph");
    ASSERT_EQ(lines[1].rfind("2=", 0), 0u) << lines[1];
    // Skips the "2=" in front of the value.
    EXPECT_NEAR(std::stod(lines[1].substr(2)), c.value, c.tolerance) << c.where;
  }
  EXPECT_EQ(printed(corners + "click 256 158; print param 2").at(0), "2=0.214286");
}

TEST_F(BrowserRenderTest, HistoryGoesBackAndForwardAndANewChoiceForgetsTheForwardPart) {
  const std::vector<std::string> lines = printed(
      "select 1001001; select 1001002; select 1001003; command <; command <; print history; print bar; "
      "select 1002001; print history; print current; print bar");
  ASSERT_FALSE(lines.empty());
  // Two steps back from the third preset lead to the first. The forward list has the nearest
  // preset last: 1001002 comes next, then 1001003.
  EXPECT_EQ(lines[0], "back= forward=1001003,1001002");
  // Both bar printouts use the same button names, so the output is split at the second history
  // line and each half is searched by itself.
  const auto second = std::find(lines.begin() + 1, lines.end(), "back=1001001 forward=");
  ASSERT_NE(second, lines.end());
  const std::vector<std::string> before(lines.begin(), second);
  const std::vector<std::string> after(second, lines.end());
  EXPECT_EQ(barLine(before, "prev"), "prev shown disabled");
  EXPECT_EQ(barLine(before, "next"), "next shown enabled");
  // The line after the history is the current preset, as printed by the step that follows it.
  EXPECT_EQ(after.at(1), "1002001");
  EXPECT_EQ(barLine(after, "prev"), "prev shown enabled");
  EXPECT_EQ(barLine(after, "next"), "next shown disabled");
}

TEST_F(BrowserRenderTest, BackWithoutHistoryAndChoosingTheCurrentPresetChangeNothing) {
  // Going back with nothing chosen leaves no current preset and adds nothing to the history.
  EXPECT_EQ(printed("command <; print current; print history"),
            (std::vector<std::string>{"none", "back= forward="}));
  // An edit survives choosing the current preset again: nothing was loaded.
  EXPECT_EQ(printed("select 1001001; set 2 0.7; select 1001001; print param 2; print history"),
            (std::vector<std::string>{"2=0.7", "back= forward="}));
  // A change made elsewhere is followed, and becomes history like a choice.
  EXPECT_EQ(printed("select 1001001; external 1002001; print current; print history").at(1),
            "back=1001001 forward=");
  // The same steps in a new run, this time looking at the first line, the current preset.
  EXPECT_EQ(printed("select 1001001; external 1002001; print current").at(0), "1002001");
}

TEST_F(BrowserRenderTest, TheFilterChoosesTheRowsAndTheVisibleMarkers) {
  EXPECT_TRUE(printed("filter none; print rows", "list").empty());
  for (const std::string& line : printed("filter none; print markers")) {
    // The last two fields of a marker line are visible and toggled, so this ending means hidden
    // and not toggled.
    EXPECT_EQ(line.substr(line.size() - 4), " 0 0") << line;
  }
  const std::map<int, Cached> places = cachedPlaces();
  // The type can be given by number, as here, or by name, as with Bass below; both must pick the
  // same presets.
  const std::vector<std::string> rows = printed("filter shift 2; print rows", "list");
  EXPECT_EQ(rows.size(), 4u);
  for (const std::string& row : rows) {
    EXPECT_EQ(places.at(std::stoi(row)).type, 2) << row;
    EXPECT_NE(row.find(" Bass "), std::string::npos) << row;
  }
  int visible = 0;
  for (const std::string& line : printed("filter shift Bass; print markers")) {
    const int id = std::stoi(line);
    // A shown marker ends in visible 1 and toggled 0. Comparing with the cached type catches both
    // a wrong marker shown and a right one hidden.
    const bool shown = line.substr(line.size() - 4) == " 1 0";
    EXPECT_EQ(shown, places.at(id).type == 2) << line;
    visible += shown ? 1 : 0;
  }
  EXPECT_EQ(visible, 4);
}

TEST_F(BrowserRenderTest, SortingBySnapPutsPresetsInNoMemoryFirstThenMemoriesOneToFour) {
  // Memory #1 is West, #2 North, #3 South, #4 East.
  const std::vector<std::string> rows = printed(
      "select 1001002; command fs; select 1001001; command fn; select 1002001; command fw; select 1002002; "
      "command fe; sort 4 up; print rows",
      "list");
  // Four of the forty presets hold a snapshot, which leaves 36 without one at the top. The
  // snapshots were taken South first, so the order of the last four rows comes from the memory
  // numbers and not from when they were taken.
  ASSERT_EQ(rows.size(), 40u);
  for (size_t i = 0; i < 36; ++i) EXPECT_EQ(rows[i].substr(rows[i].size() - 2), " -") << rows[i];
  EXPECT_EQ(rows[36].rfind("1002001 ", 0), 0u) << rows[36];
  EXPECT_EQ(rows[37].rfind("1001001 ", 0), 0u) << rows[37];
  EXPECT_EQ(rows[38].rfind("1001002 ", 0), 0u) << rows[38];
  EXPECT_EQ(rows[39].rfind("1002002 ", 0), 0u) << rows[39];
  // The snap column ends the row with a star and the memory number, or with a dash when the preset
  // is in no memory.
  EXPECT_EQ(rows[39].substr(rows[39].size() - 3), " *4");
}

TEST_F(BrowserRenderTest, MorphingAndComparingNeedTwoSnapshots) {
  const std::string box =
      "box \"Not Enough Snapshots\" \"You have to take at least two snapshots before entering the morphing view\" "
      "[\"OK\"] -> closed";
  // With one snapshot the command brings up the message and the view stays on the map.
  EXPECT_EQ(printed("select 1001001; command fn; command SMo; print dialogs; print view"),
            (std::vector<std::string>{box, "map"}));

  const SoundMapToolRun clipboard = render(
      "select 1001001; command fn; select 1002001; command fw; menu \"Compare presets\"; command T; print clipboard");
  ASSERT_EQ(clipboard.exit, 0) << clipboard.err;
  const std::map<int, Cached> places = cachedPlaces();
  const Cached& north = places.at(1001001);
  const Cached& west = places.at(1002001);
  const std::vector<std::string> lines = clipboard.lines();
  // Three empty lines and the heading come first. Two snapshots form a single pair, so exactly one
  // line of data follows.
  ASSERT_EQ(lines.size(), 5u) << clipboard.out;
  EXPECT_EQ(lines[0] + lines[1] + lines[2], "");
  EXPECT_EQ(lines[3], "Couple, Dist. carte");
  ASSERT_EQ(lines[4].rfind("North-West, ", 0), 0u) << lines[4];
  // "North-West, " is 12 characters long, and the number follows it. It is the straight-line
  // distance between the two cached places, with a tolerance that allows for rounding in the
  // printed text.
  EXPECT_NEAR(std::stod(lines[4].substr(12)), std::hypot(north.x - west.x, north.y - west.y), 0.01);
}

TEST_F(BrowserRenderTest, StepsThatCannotRunAreUsageErrors) {
  // Each entry fails in its own way, such as a filter or sort number that is not accepted, a
  // missing id or an id that is not in the library. The message has to quote the step, so a user
  // can find it in a long string.
  for (const char* steps : {"filter 12", "sort 5 up", "select", "select 999", "external x"}) {
    const SoundMapToolRun run = render(steps);
    EXPECT_EQ(run.exit, 2) << steps;
    EXPECT_NE(run.err.find(steps), std::string::npos) << run.err;
  }
  // An unknown view is refused with the same exit code even though there are no steps to run.
  const SoundMapToolRun view = render("", "diagonal");
  EXPECT_EQ(view.exit, 2);
  EXPECT_NE(view.err.find("--view diagonal"), std::string::npos) << view.err;
}

}  // namespace browser_render_test
