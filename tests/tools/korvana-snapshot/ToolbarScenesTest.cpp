// The editor window's toolbar driven as a user drives it, through the editor scene on data folders
// holding small preset libraries laid out as the library writes them.
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PngSamples.h"
#include "tests/tools/ToolHarness.h"

namespace toolbar_scenes_test {

namespace fs = std::filesystem;

const std::string kTool = "korvana-snapshot";

struct SubBank {
  std::string name;
  std::vector<std::string> presets;
};
struct Bank {
  std::string name;
  bool factory;
  std::vector<SubBank> subBanks;
};

// Two factory banks, then the user banks Lib (Pads: P; Sub: A, B), Mine and Zed.
const std::vector<Bank> kLibrary = {
    {"Alpha", true, {{"Keys", {"C", "E"}}}},
    {"Beta", true, {{"Bass", {"D"}}}},
    {"Lib", false, {{"Pads", {"P"}}, {"Sub", {"A", "B"}}}},
    {"Mine", false, {{"Keys", {"M"}}}},
    {"Zed", false, {{"Leads", {"Z"}}}},
};

// The lines of `text` that hold `part`, or that start with it.
std::vector<std::string> linesWith(const std::string& text, const std::string& part, bool atStart = false) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (atStart ? line.starts_with(part) : line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// The entries of a printed menu at its first level.
std::vector<std::string> topEntries(const std::string& printed) {
  std::vector<std::string> entries;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 2 && line.starts_with("  ") && line[2] != ' ') entries.push_back(line.substr(2));
  }
  return entries;
}

// Each menu of a printout of several, from its "menu at" line on.
std::vector<std::string> printedMenus(const std::string& printed) {
  std::vector<std::string> menus;
  for (size_t at = printed.find("menu at"); at != std::string::npos;) {
    const size_t next = printed.find("menu at", at + 1);
    menus.push_back(printed.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return menus;
}

// The pixels that differ between two pictures of one size.
int differing(const juce::Image& a, const juce::Image& b) {
  int count = 0;
  for (int y = 0; y < a.getHeight(); ++y) {
    for (int x = 0; x < a.getWidth(); ++x) count += a.getPixelAt(x, y) != b.getPixelAt(x, y);
  }
  return count;
}

// The entries below the first-level entry `title` of a printed menu, at every depth.
std::vector<std::string> entriesUnder(const std::string& printed, const std::string& title) {
  std::vector<std::string> entries;
  std::istringstream lines(printed);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    const bool top = line.size() > 2 && line.starts_with("  ") && line[2] != ' ';
    if (top) inside = line.substr(2) == title;
    else if (inside) entries.push_back(line);
  }
  return entries;
}

// Loads the preset through the bank menu, as the user picks it.
std::string pick(const std::string& path) { return "menu " + path + "; click @t256; idle 100; "; }

// Acid_Line of the user bank "Lib" picked, then the Sound MAP opened over it.
const std::string kOpenMap = pick("Lib/Sequences/Acid_Line") + "click @t278; idle 100; ";

// A marker of the Sound MAP as `print markers` gives it, in the browser's pixels.
struct Marker {
  int id;
  int left;
  int top;
  int size;
};

std::vector<Marker> markersIn(const std::string& printed) {
  std::vector<Marker> markers;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    Marker m{};
    if (std::sscanf(line.c_str(), "%d %d %d %d", &m.id, &m.left, &m.top, &m.size) == 4 && m.id >= 1001001) {
      markers.push_back(m);
    }
  }
  return markers;
}

class ToolbarScenesTest : public ::testing::Test {
 protected:
  // A data folder of its own below the test's folder, holding `banks`.
  fs::path library(const std::string& name, const std::vector<Bank>& banks) const {
    const std::string save = name + "/save";
    for (size_t i = 0; i < banks.size(); ++i) {
      const Bank& bank = banks[i];
      const std::string bankPath = save + "/P" + std::to_string(i);
      harness.write(bankPath + "/NomPreset", bank.factory ? bank.name + " FACTORY" : bank.name);
      for (size_t j = 0; j < bank.subBanks.size(); ++j) {
        const std::string subBankPath = bankPath + "/B" + std::to_string(j);
        harness.write(subBankPath + "/NomBanque", bank.subBanks[j].name);
        for (size_t k = 0; k < bank.subBanks[j].presets.size(); ++k) {
          const std::string presetPath = subBankPath + "/I" + std::to_string(k);
          harness.write(presetPath + "/NomInstrument", bank.subBanks[j].presets[k]);
          harness.write(presetPath + "/Parametres", "");
        }
      }
    }
    return harness.file(name);
  }
  ToolRun scene(const fs::path& data, const std::string& steps) const {
    return harness.run(kTool, {"--scene", "editor", "--data", data.string(), "--do", steps});
  }
  // Every preset name on disk below `data`.
  static std::set<std::string> presetsOnDisk(const fs::path& data) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(data / "save")) {
      if (entry.path().filename() != "NomInstrument") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string name(std::istreambuf_iterator<char>(in), {});
      while (!name.empty() && name.back() == '\0') name.pop_back();
      names.insert(name);
    }
    return names;
  }

  // The factory bank as presetlib installs it, in a data folder of its own; with `asUserBank` its
  // name file is then written as a user bank's, "Lib", so that its presets can be saved over.
  fs::path factoryLibrary(const std::string& name, bool asUserBank) const {
    const fs::path data = harness.file(name);
    const ToolRun installed = harness.run(
        "presetlib", {"--data", data.string(), "--create", "add-bank", KORVANA_SOURCE_DIR "/presets/factory/Factory"});
    EXPECT_EQ(installed.exit, 0) << installed.err;
    if (asUserBank) harness.write(name + "/save/P0/NomPreset", "Lib");
    return data;
  }
  // The factory presets as the user bank "Lib", with their sound map built.
  fs::path mappedLibrary(const std::string& name) const {
    const fs::path data = factoryLibrary(name, true);
    const ToolRun built = harness.run("korvana-soundmap", {"build", "--data", data.string()});
    EXPECT_EQ(built.exit, 0) << built.err;
    return data;
  }
  // The markers the Sound MAP shows once `kOpenMap` has run.
  std::vector<Marker> markersShown(const fs::path& data) const {
    const ToolRun shown = scene(data, kOpenMap + "print markers");
    EXPECT_EQ(shown.exit, 0) << shown.err;
    return markersIn(shown.out);
  }
  // Every file below `folder` with its content, by its path below it.
  static std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }

  ToolHarness harness;
};


// A point of the map's view (the browser's 512 x 512 from row 30) at least `clear` pixels from
// every marker: a press there falls between markers.
std::string pointBetween(const std::vector<Marker>& markers, int clear) {
  for (int y = 40; y < 532; y += 4) {
    for (int x = 10; x < 502; x += 4) {
      const bool free = std::all_of(markers.begin(), markers.end(), [&](const Marker& m) {
        return x < m.left - clear || x > m.left + m.size + clear || y < m.top - clear || y > m.top + m.size + clear;
      });
      if (free) return std::to_string(x) + " " + std::to_string(y);
    }
  }
  ADD_FAILURE() << "no place between the markers";
  return "0 0";
}

std::string centreOf(const std::vector<Marker>& markers, int id) {
  for (const Marker& m : markers) {
    if (m.id == id) return std::to_string(m.left + m.size / 2) + " " + std::to_string(m.top + m.size / 2);
  }
  ADD_FAILURE() << "no marker " << id;
  return "0 0";
}

TEST_F(ToolbarScenesTest, TheBankMenuListsFactoryThenUserBanksThenAllAndOffersNewAndDeleteByTheRules) {
  struct Case {
    const char* what;
    std::vector<Bank> banks;
    std::string steps;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"a user bank current", kLibrary, pick("Lib/Sub/A"),
       {"Alpha", "Beta", "-", "[x] Lib", "Mine", "Zed", "-", "All", "-", "New bank ...", "-", "Delete bank \"Lib\""}},
      {"a factory bank current", kLibrary, pick("Alpha/Keys/C"),
       {"[x] Alpha", "Beta", "-", "Lib", "Mine", "Zed", "-", "All", "-", "New bank ..."}},
      {"one writable bank", {kLibrary[0], kLibrary[1], kLibrary[2]}, pick("Lib/Sub/A"),
       {"Alpha", "Beta", "-", "[x] Lib", "-", "All", "-", "New bank ..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = scene(library(c.what, c.banks), c.steps + "print menu 256");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(topEntries(run.out), c.entries) << run.out;
  }

  // The "All" bank lists presets but offers no new or delete entry, and cannot be saved into.
  const fs::path data = library("all", kLibrary);
  const ToolRun all = scene(data, pick("All/Sub/A") + "print menu t256; print menu 258; print menu t5009");
  ASSERT_EQ(all.exit, 0) << all.err;
  const std::vector<std::string> menus = printedMenus(all.out);
  ASSERT_EQ(menus.size(), 3u) << all.out;
  const std::vector<std::string> allBank = entriesUnder(menus[0], "[x] All");
  ASSERT_FALSE(allBank.empty()) << all.out;
  for (const std::string& entry : allBank) {
    EXPECT_FALSE(entry.find("New ") != std::string::npos || entry.find("Delete") != std::string::npos) << entry;
  }
  EXPECT_EQ(topEntries(menus[1]), (std::vector<std::string>{"[x] A", "B"})) << menus[1];
  EXPECT_EQ(topEntries(menus[2]), (std::vector<std::string>{"Lib", "Mine", "Zed", "-", "New bank ..."})) << menus[2];

  // A sub-bank of one preset offers no delete entry; one of two does.
  const ToolRun one = scene(data, pick("Lib/Pads/P") + "print menu 258; " + pick("Lib/Sub/B") + "print menu 258");
  ASSERT_EQ(one.exit, 0) << one.err;
  EXPECT_EQ(linesWith(one.out, "Delete"), std::vector<std::string>{"  Delete preset \"B\""}) << one.out;
}

TEST_F(ToolbarScenesTest, RenamingThroughThePresetFieldChecksTheNameFirst) {
  const auto box = [](const std::string& message) {
    return "box \"Unable to rename\" \"" + message + "\" [\"OK\"] -> closed\n";
  };
  const std::string invalid = box("This name contains invalid characters");
  const std::string name31 = "N123456789012345678901234567890";
  struct Case {
    const char* what;
    std::string steps;
    std::string printed;  // the boxes shown, then the names
  };
  const std::string atA = pick("Lib/Sub/A") + "click @t5003; ";
  const std::string inSub = "bank=Lib\nsubbank=Sub\npreset=";
  const Case cases[] = {
      {"factory", pick("Alpha/Keys/C") + "click @t5003; type New",
       box("You cannot rename factory presets") + "bank=Alpha\nsubbank=Keys\npreset=C\n"},
      {"blanks", atA + "type \"Pad (A+B) & co.1\"", invalid + inSub + "A\n"},
      {"slash", atA + "type \"a/b\"", invalid + inSub + "A\n"},
      {"empty", atA + "key backspace; key return", invalid + inSub + "A\n"},
      {"allowed characters", atA + "type \"Pad(A+B)&co.1\"", inSub + "Pad(A+B)&co.1\n"},
      {"32 characters", atA + "type " + name31 + "X", inSub + "A\n"},
      {"31 characters", atA + "type " + name31, inSub + name31 + "\n"},
      {"a sibling's name", atA + "type B", box("This name is already taken. Please choose another one.") + inSub + "A\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = library(c.what, kLibrary);
    const ToolRun run = scene(data, c.steps + "; print dialogs; print names");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    // The name shown is the one on disk, and no preset was made or lost.
    const std::string shown = run.out.substr(run.out.rfind("preset=") + 7, std::string::npos);
    const std::set<std::string> onDisk = presetsOnDisk(data);
    EXPECT_EQ(onDisk.count(shown.substr(0, shown.size() - 1)), 1u) << shown;
    EXPECT_EQ(onDisk.size(), 8u);
  }
}

TEST_F(ToolbarScenesTest, TheVoiceAndChannelMenusSetTheirParameters) {
  const ToolRun run = scene(library("menus", kLibrary), "menu 16; click @t254; print param 254; "
                                                        "menu \" 3\"; click @t264; print param 264");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "254=15\n264=3\n");
}

TEST_F(ToolbarScenesTest, AVoiceCountWithoutAnEntryLeavesTheVoiceMenuAsItWas) {
  // The menu shows its entry's label: its pixels tell the entries apart.
  const ToolRun run = scene(library("voices", kLibrary), "print layout; set 254 3; idle 100; snap four.png; "
                                                         "set 254 9; idle 100; snap nine.png; "
                                                         "set 254 7; idle 100; snap eight.png");
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::vector<std::string> line = linesWith(run.out, "t254 ");
  ASSERT_EQ(line.size(), 1u) << run.out;
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(line[0].c_str(), "t254 %d,%d,%d,%d", &left, &top, &right, &bottom), 4);
  const auto menu = [&](const std::string& file) {
    return PngSamples::read(harness.file(file))
        .getClippedImage({left, top, right - left, bottom - top});
  };
  EXPECT_EQ(differing(menu("four.png"), menu("nine.png")), 0);
  EXPECT_GT(differing(menu("four.png"), menu("eight.png")), 0);
}

TEST_F(ToolbarScenesTest, AnEditMarksThePresetUntilASaveOrAPresetChange) {
  struct Case {
    const char* what;
    std::string after;
    const char* shown;
  };
  const Case cases[] = {
      {"save", "click @t5000", "A"},
      {"preset change", pick("Lib/Sub/B"), "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = scene(library(c.what, kLibrary), pick("Lib/Sub/A") + "print names; set 26 0.5; idle 100; "
                                                         "print names; " + c.after + "; idle 100; print names");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(linesWith(run.out, "preset="),
              (std::vector<std::string>{"preset=A", "preset=* A", std::string("preset=") + c.shown}))
        << run.out;
  }
}

TEST_F(ToolbarScenesTest, MidiActivityKeepsTheLedLitAndItGoesDarkHalfASecondAfter) {
  std::string steps;
  for (int i = 0; i < 10; ++i) steps += "note-on 60 100; idle 100; print led; ";
  steps += "note-off -1; idle 300; print led; idle 300; print led";
  const ToolRun run = scene(library("led", kLibrary), "print led; " + steps);
  ASSERT_EQ(run.exit, 0) << run.err;
  std::string expected = "led=off\n";
  for (int i = 0; i < 11; ++i) expected += "led=on\n";
  EXPECT_EQ(run.out, expected + "led=off\n");
}

TEST_F(ToolbarScenesTest, ALongBankNameShowsItsFirst31Characters) {
  const std::string longName(200, 'L');
  std::vector<Bank> banks = kLibrary;
  banks[3].name = longName;
  const fs::path data = library("long", banks);
  // The menus show the name as the plug-in hands it out, 127 characters.
  const ToolRun run = scene(data, pick(longName.substr(0, 127) + "/Keys/M") + "print names; click @t5003; type Renamed; "
                                  "set 26 0.5; idle 100; click @t5000; idle 100; print names");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(linesWith(run.out, "bank=", true),
            (std::vector<std::string>{"bank=" + longName.substr(0, 31), "bank=" + longName.substr(0, 31)}));
  EXPECT_EQ(linesWith(run.out, "preset="), (std::vector<std::string>{"preset=M", "preset=Renamed"}));
  EXPECT_EQ(presetsOnDisk(data).count("Renamed"), 1u);
  EXPECT_EQ(harness.read("long/save/P3/NomPreset"), longName) << "the bank keeps its whole name";
}

TEST_F(ToolbarScenesTest, BackspaceInANameFieldLeavesTheSelectedCableConnected) {
  // Where the cable hangs: the pixels that change when it is plugged in, on the column halfway
  // between its jacks.
  const fs::path data = library("cable", kLibrary);
  const ToolRun unplugged = scene(data, "print layout; idle 5000; snap unplugged.png");
  ASSERT_EQ(unplugged.exit, 0) << unplugged.err;
  const ToolRun plugged = scene(data, "set 193 1; idle 5000; snap plugged.png");
  ASSERT_EQ(plugged.exit, 0) << plugged.err;
  int x = 0;
  int y = 0;
  for (const char* jack : {"in193 ", "out1 "}) {
    const std::vector<std::string> line = linesWith(unplugged.out, jack);
    ASSERT_EQ(line.size(), 1u) << unplugged.out;
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(line[0].c_str() + std::string(jack).size(), "%d,%d,%d,%d", &left, &top, &right, &bottom), 4);
    x += (left + right) / 4;
    y += (top + bottom) / 4;
  }
  const juce::Image before = PngSamples::read(harness.file("unplugged.png"));
  const juce::Image after = PngSamples::read(harness.file("plugged.png"));
  int cableY = -1;
  for (int d = 0; d < 60 && cableY < 0; ++d) {
    for (const int row : {y + d, y - d}) {
      if (cableY < 0 && before.getPixelAt(x, row) != after.getPixelAt(x, row)) cableY = row;
    }
  }
  ASSERT_GE(cableY, 0) << "no cable drawn near " << x << "," << y;
  const std::string cable = std::to_string(x) + " " + std::to_string(cableY);
  SCOPED_TRACE("the cable at " + cable);

  struct Case {
    const char* what;
    std::string steps;
    const char* printed;
  };
  // Once the name's edit has ended, Backspace pulls the cable out: it was selected all along.
  const Case cases[] = {
      {"the cable takes the key", "key backspace; print param 193", "193=-1\n"},
      {"the name field takes it",
       "click @t5003; key backspace; key return; print param 193; key backspace; print param 193", "193=1\n193=-1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = scene(library(c.what, kLibrary), "set 193 1; idle 5000; click " + cable + "; " + c.steps);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
  }
}

TEST_F(ToolbarScenesTest, TheLearnMenuListsTheConfigurationsAndRefusesAnExistingOrTheLastOne) {
  const auto controlMaps = [&](const fs::path& data, const std::vector<std::vector<std::string>>& commands) {
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> arguments{"--data", data.string(), "--create"};
      arguments.insert(arguments.end(), command.begin(), command.end());
      const ToolRun made = harness.run("ctlmap", arguments);
      ASSERT_EQ(made.exit, 0) << made.err;
    }
  };
  const fs::path two = library("two maps", kLibrary);
  controlMaps(two, {{"create", "A"}, {"assign", "A", "cc", "7", "116"}, {"create", "B"}, {"select", "B"}});
  const ToolRun run = scene(two, "print menu 99001; menu \"New Config\"; dialog Save A; click @t99001; print dialogs");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out,
            "menu at 735,0\n  New Config\n  Save Config As\n  Delete Current Config\n  -\n  A\n  [x] B\n"
            "text \"New configuration name\" \"Please enter the name of the configuration being saved\" "
            "[\"Save\" \"Cancel\"] -> Save \"A\"\n"
            "box \"Error\" \"could not add configuration, already exists\" [\"OK\"] -> closed\n");
  const ToolRun kept = harness.run("ctlmap", {"--data", two.string(), "list", "A"});
  ASSERT_EQ(kept.exit, 0) << kept.err;
  EXPECT_EQ(linesWith(kept.out, "cc 7\t116\t", true).size(), 1u) << "A keeps its assignment\n" << kept.out;

  const fs::path one = library("one map", kLibrary);
  controlMaps(one, {{"create", "A"}, {"select", "A"}});
  const ToolRun last = scene(one, "menu \"Delete Current Config\"; click @t99001; print dialogs; print menu 99001");
  ASSERT_EQ(last.exit, 0) << last.err;
  EXPECT_EQ(linesWith(last.out, "box ", true),
            std::vector<std::string>{"box \"Cannot remove the last configuration\" "
                                     "\"There must be one configuration at least\" [\"OK\"] -> closed"});
  EXPECT_EQ(linesWith(last.out, "[x] A").size(), 1u) << last.out;
}

TEST_F(ToolbarScenesTest, TheSoundMapButtonShowsAndHidesTheBrowser) {
  const ToolRun run = scene(library("browser", kLibrary), "print browser; click @t278; idle 100; print browser; "
                                                          "click @t278; idle 100; print browser");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "hidden\nshown\nhidden\n");
}

// A preset chosen on the Sound MAP is at once the toolbar's: its names, and its bank, sub-bank and
// preset ticked in the menus, with its delete entry.
TEST_F(ToolbarScenesTest, APresetLoadedFromTheMapIsTheOneTheToolbarNamesAndTicks) {
  const fs::path data = mappedLibrary("map load");
  constexpr int kFmBell = 1004002;  // FM is the fourth sub-bank, FM_Bell its second preset
  const ToolRun run = scene(data, kOpenMap + "map " + centreOf(markersShown(data), kFmBell) +
                                      "; idle 100; print names; print menu 256; print menu 257; print menu 258");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("menu at")), "bank=Lib\nsubbank=FM\npreset=FM_Bell\n");
  const std::vector<std::string> menus = printedMenus(run.out);
  ASSERT_EQ(menus.size(), 3u) << run.out;
  EXPECT_EQ(linesWith(menus[0], "  [x]", true), std::vector<std::string>{"  [x] Lib"}) << menus[0];
  EXPECT_EQ(linesWith(menus[1], "  [x]", true), std::vector<std::string>{"  [x] FM"}) << menus[1];
  EXPECT_EQ(topEntries(menus[2]), (std::vector<std::string>{"FM_Bass", "[x] FM_Bell", "FM_Clang", "FM_Tines", "-",
                                                            "New preset ...", "-", "Delete preset \"FM_Bell\""}));
}

// A press between markers morphs the four nearest presets into the instrument: the programme is
// then an edit of the preset the toolbar names, marked so, and Save writes it there and nowhere else.
TEST_F(ToolbarScenesTest, AMorphOnTheMapMarksThePresetTheToolbarNamesAndSaveWritesThere) {
  const fs::path data = mappedLibrary("morph");
  const std::string between = pointBetween(markersShown(data), 10);
  const std::map<std::string, std::string> before = filesBelow(data / "save" / "P0");
  const ToolRun run = scene(data, kOpenMap + "map " + between +
                                      "; idle 100; print names; print menu 257; print menu 258; "
                                      "click @t5000; idle 100; print names");
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::vector<std::string> presets = linesWith(run.out, "preset=", true);
  ASSERT_EQ(presets.size(), 2u) << run.out;
  ASSERT_TRUE(presets[0].starts_with("preset=* ")) << run.out;
  const std::string named = presets[0].substr(9);
  EXPECT_EQ(presets[1], "preset=" + named) << "saved, the mark goes";
  const std::string subBank = linesWith(run.out, "subbank=", true).at(0).substr(8);
  const std::vector<std::string> menus = printedMenus(run.out);
  ASSERT_EQ(menus.size(), 2u) << run.out;
  EXPECT_EQ(linesWith(menus[0], "  [x]", true), std::vector<std::string>{"  [x] " + subBank}) << menus[0];
  EXPECT_EQ(linesWith(menus[1], "  [x]", true), std::vector<std::string>{"  [x] " + named}) << menus[1];

  // The one file written is the named preset's.
  const std::map<std::string, std::string> after = filesBelow(data / "save" / "P0");
  std::vector<std::string> changed;
  for (const auto& [path, content] : after) {
    if (!before.contains(path) || before.at(path) != content) changed.push_back(path);
  }
  ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(changed);
  const fs::path written = data / "save" / "P0" / changed[0];
  EXPECT_EQ(written.filename(), "Parametres");
  EXPECT_EQ(harness.read(fs::relative(written.parent_path() / "NomInstrument", harness.folder()).string()), named);
  EXPECT_EQ(harness.read(fs::relative(written.parent_path().parent_path() / "NomBanque", harness.folder()).string()),
            subBank);
}

// A factory bank is never written: Save is not carried out on it and its menus offer no new or
// delete entry; Save As into a user bank keeps the edit.
TEST_F(ToolbarScenesTest, AFactoryBankRefusesSaveAndDeleteAndSaveAsIntoAUserBankKeepsTheEdit) {
  const fs::path data = factoryLibrary("factory", false);
  ASSERT_EQ(harness.run("presetlib", {"--data", data.string(), "new", "bank", "Mine"}).exit, 0);
  const std::map<std::string, std::string> factory = filesBelow(data / "save" / "P0");
  const ToolRun run = scene(data, pick("Factory/Bass/Deep_Bass") +
                                      "set 26 0.5; idle 100; click @t5000; idle 100; print names; "
                                      "print menu 256; print menu 257; print menu 258; "
                                      "menu Mine/Default0/Default0; click @t5009; idle 100; print names");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(linesWith(run.out, "preset=", true), (std::vector<std::string>{"preset=* Deep_Bass", "preset=Default0"}));
  const std::vector<std::string> menus = printedMenus(run.out);
  ASSERT_EQ(menus.size(), 3u) << run.out;
  // The bank menu offers a new (user) bank, but nothing in or on the factory bank.
  const std::vector<std::string> factoryEntries = entriesUnder(menus[0], "[x] Factory");
  ASSERT_FALSE(factoryEntries.empty()) << menus[0];
  EXPECT_TRUE(linesWith(menus[0], "Delete").empty()) << menus[0];
  for (const std::string& menu : {menus[1], menus[2]}) {
    EXPECT_TRUE(linesWith(menu, "Delete").empty() && linesWith(menu, "New ").empty()) << menu;
  }
  for (const std::string& entry : factoryEntries) EXPECT_EQ(entry.find("New "), std::string::npos) << entry;
  EXPECT_EQ(filesBelow(data / "save" / "P0"), factory) << "the factory bank is as installed";
  EXPECT_NE(harness.read("factory/save/P1/B0/I0/Parametres").find("RESONANCE_FILTER 5.000000e-01"), std::string::npos)
      << harness.read("factory/save/P1/B0/I0/Parametres");
}

TEST_F(ToolbarScenesTest, PrintMenuWithoutATagKeepsShowingTheLastPopupAndStepsMustBeWrittenWhole) {
  struct Case {
    const char* steps;
    int exit;
    const char* start;  // of the output, or of the error
  };
  const Case cases[] = {
      {"menu cancel; click @t5009; print menu", 0, "menu at 37,1\n  Lib\n"},
      {"print menu 5003", 2, "korvana-snapshot: step 1 (print menu 5003): the toolbar has no menu 5003"},
      {"print menu bank", 2, "korvana-snapshot: step 1 (print menu bank): not a whole number: bank"},
      {"map 10 40", 2, "korvana-snapshot: step 1 (map 10 40): the Sound MAP window is not open (click @t278)"},
      {"click @t278; idle 100; map 10", 2, "korvana-snapshot: step 3 (map 10): write it map X Y"},
  };
  const fs::path data = library("words", kLibrary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const ToolRun run = scene(data, c.steps);
    EXPECT_EQ(run.exit, c.exit) << run.err;
    EXPECT_TRUE((c.exit == 0 ? run.out : run.err).starts_with(c.start)) << run.out << run.err;
  }
}

}  // namespace toolbar_scenes_test
