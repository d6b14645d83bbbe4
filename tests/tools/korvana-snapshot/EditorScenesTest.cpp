// The scenes on the real plug-in object (editor, root, synth, sequencer, keyboard), run as a user
// runs them, each on a data folder of its own.
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <sstream>
#include <string>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "presets/ParamIds.h"
#include "tests/support/PngSamples.h"
#include "tests/tools/ToolHarness.h"

namespace editor_scenes_test {

const std::string kTool = "korvana-snapshot";

class EditorScenesTest : public ::testing::Test {
 protected:
  // The scene on the test's own folder as data folder, with `steps`.
  ToolRun scene(const std::string& name, const std::string& steps, std::vector<std::string> options = {}) const {
    // Runs in one test share this data folder, so preferences or presets stored by one are seen by
    // the next.
    std::vector<std::string> arguments{"--scene", name, "--data", harness.folder().string(), "--do", steps};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return harness.run(kTool, arguments);
  }
  juce::Image picture(const std::string& relative) const {
    return PngSamples::read(harness.file(relative));
  }
  // The stored value of a preference, "" when it has none.
  std::string stored(const std::string& key) const {
    // Reads the file afresh on each call, so it gives what the last run left there. With the line
    // "windowheight:527", the key windowheight gives "527".
    std::istringstream lines(harness.read("KORVANA2.prefs"));
    for (std::string line; std::getline(lines, line);) {
      // `getline` cuts at the newline alone, so a CRLF ending would leave a carriage return on the
      // value.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The colon is part of the match, so a key does not match a longer one that begins with it.
      if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
  }

  ToolHarness harness;
};

// A step written n times.
std::string repeated(const std::string& step, int n) {
  // The result ends with a separator, so further steps can be appended directly: two times "a"
  // gives "a; a; ". A count of 0 gives an empty string.
  std::string steps;
  for (int i = 0; i < n; ++i) steps += step + "; ";
  return steps;
}

TEST_F(EditorScenesTest, EachPageGivesItsWindowSizeAndScroll) {
  struct Case {
    // Needs at least two entries, since the second one labels the failures below.
    std::vector<std::string> options;
    int height;
    std::string printed;
  };
  const Case cases[] = {
      {{"--page", "all", "--height", "1120"}, 1120, "window=920x1120\nscroll=0\npage=2\n"},
      {{"--page", "all", "--height", "807"}, 807, "window=920x807\nscroll=35\npage=2\n"},
      {{"--page", "top"}, 527, "window=920x527\nscroll=35\npage=0\n"},
      {{"--page", "bottom"}, 527, "window=920x527\nscroll=551\npage=1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    // The size is checked twice, as the tool prints it and in the saved picture, so the two cannot
    // drift apart.
    options.insert(options.end(), {"--out", "window.png"});
    const ToolRun run = scene("editor", "print window; print scroll; print page", options);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, c.printed) << c.options[1];
    const juce::Image window = picture("window.png");
    EXPECT_EQ(window.getWidth(), 920) << c.options[1];
    EXPECT_EQ(window.getHeight(), c.height) << c.options[1];
  }
}

TEST_F(EditorScenesTest, AnEmptyDataFolderOpensTheDefaultPageAndStoresIt) {
  const ToolRun run = scene("editor", "print window; print scroll; print page; print skin");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "window=920x527\nscroll=35\npage=2\nskin=0\n");
  // No step changed anything, so opening the editor is enough to write the defaults to the
  // preferences.
  EXPECT_EQ(stored("page"), "2");
  EXPECT_EQ(stored("windowheight"), "527");
}

TEST_F(EditorScenesTest, PageAllsHeightGrowsAndShrinksInStepsWithinItsBounds) {
  // One set of 276 adds 40 rows, 527 to 567. Twenty more would ask for 1367, so the height must
  // stop at 1120. The 25 sets of 277 then have to cover the 720 rows down to 400 and stop there.
  const ToolRun run = scene("editor", "set 276 1; print window; " + repeated("set 276 1", 20) + "print window; " +
                                          repeated("set 277 1", 25) + "print window; print page");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "window=920x567\nwindow=920x1120\nwindow=920x400\npage=2\n");
  EXPECT_EQ(stored("windowheight"), "400");
}

TEST_F(EditorScenesTest, StoredPreferencesChooseTheOpeningSkinAndPage) {
  struct Case {
    const char* stored;
    const char* printed;
  };
  // Skins go from 0 to 2, so a stored 5 falls back to 0; a stored page 7 likewise gives the
  // default scroll of 35. The middle case holds valid values, and 551 is the scroll of the bottom
  // page.
  const Case cases[] = {
      {"skin:5\n", "skin=0\nscroll=35\n"},
      {"skin:2\npage:1\n", "skin=2\nscroll=551\n"},
      {"page:7\n", "skin=0\nscroll=35\n"},
  };
  for (const Case& c : cases) {
    // Rewritten before each run, because the tool stores preferences in this same file and would
    // otherwise carry one case into the next.
    harness.write("KORVANA2.prefs", c.stored);
    const ToolRun run = scene("editor", "print skin; print scroll");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, c.printed) << c.stored;
  }
}

TEST_F(EditorScenesTest, TheRowsAboveThePanelsShowTheSkinsPicture27RowsLower) {
  // The panels begin at row 53 of the root, the same offset that separates the synth and root
  // positions in the layout test below. Above it nothing covers the background.
  constexpr int kFreeRows = 53;
  for (int skin = 0; skin < 3; ++skin) {
    const ToolRun run = scene("root", "", {"--skin", std::to_string(skin), "--out", "root.png"});
    ASSERT_EQ(run.exit, 0) << run.err;
    const juce::Image root = picture("root.png");
    // The pictures are numbered 100 apart, so skin 2 is bmp01200.png.
    const juce::Image background = PngSamples::read(std::string(KORVANA_BINARY_DIR "/artwork/res/bmp0") +
                                                       std::to_string(1000 + 100 * skin) + ".png");
    ASSERT_TRUE(background.isValid());
    ASSERT_EQ(root.getWidth(), 920);
    ASSERT_EQ(root.getHeight(), 1093);
    // Counting gives one failure with a total instead of up to 48760 separate ones, 920 by 53
    // pixels.
    int differing = 0;
    for (int y = 0; y < kFreeRows; ++y) {
      for (int x = 0; x < root.getWidth(); ++x) {
        // Root row 0 is compared with picture row 27, and root row 52 with picture row 79.
        if (root.getPixelAt(x, y).getARGB() != background.getPixelAt(x, y + 27).getARGB()) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "skin " << skin;
  }
  // The skins' pictures differ there, so the comparison tells them apart.
  const juce::Image first = PngSamples::read(KORVANA_BINARY_DIR "/artwork/res/bmp01000.png");
  const juce::Image second = PngSamples::read(KORVANA_BINARY_DIR "/artwork/res/bmp01100.png");
  EXPECT_NE(first.getPixelAt(460, 40).getARGB(), second.getPixelAt(460, 40).getARGB());
}

TEST_F(EditorScenesTest, NamesPlaceTheControlsInEachView) {
  struct Case {
    const char* scene;
    const char* name;
    // Where the control's top left corner lies in that scene. The sums in the table show the shift
    // between views: the synth panel starts at root row 53 and the keyboard at row 823, so the
    // keyboard's 57 becomes 880 in the root.
    int left, top;
  };
  // The window at page all shows panel row 35 on its row 27.
  const Case cases[] = {
      {"synth", "p116", 718, 16},       {"editor", "p116", 718, 16 + 53 - 8},
      {"root", "p116", 718, 16 + 53},   {"sequencer", "lamp4", 208, 224},
      {"sequencer", "p117", 38, 47},    {"keyboard", "about", 773, 10},
      {"keyboard", "keyboard", 200, 57}, {"root", "keyboard", 200, 57 + 823},
      {"synth", "lamp0", 40, 27},       {"root", "sequencer", 0, 543},
      {"synth", "out1", 201, 100},      {"synth", "in235", 645, 330},
      {"sequencer", "in241", 813, 57},  {"keyboard", "out54", 51, 35},
      {"synth", "leftdoor", 76, 440},   {"synth", "trackdoor", 830, 440},
      {"synth", "trackbutton3", 855, 411},
  };
  for (const Case& c : cases) {
    const ToolRun run = scene(c.scene, "print layout");
    ASSERT_EQ(run.exit, 0) << run.err;
    // The closing comma ends the number, so a top of 10 does not match 100. For p116 in the editor
    // this gives "p116 718,61,".
    const std::string line = std::string(c.name) + " " + std::to_string(c.left) + "," + std::to_string(c.top) + ",";
    // The leading newline ties the name to the start of a line, so "out1" cannot match inside a
    // longer name. It also means that the control must not be on the first line of the output.
    EXPECT_NE(run.out.find("\n" + line), std::string::npos) << c.scene << " " << line;
  }
}

TEST_F(EditorScenesTest, TheKeyboardsEndsPlayTheLowestAndHighestNotesInEveryView) {
  for (const char* name : {"keyboard", "root", "editor"}) {
    // The same steps serve the three views, because positions are taken from the name @keyboard
    // and not from the window. Offsets 0 and 692 fall on the outermost keys, notes 36 and 84, and
    // a click sends both the note-on and the note-off.
    const ToolRun run = scene(name, "click @keyboard.tl+0,125; click @keyboard.tl+692,125; print notes");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, "note-on 36 64\nnote-off 36\nnote-on 84 64\nnote-off 84\n") << name;
  }
}

TEST_F(EditorScenesTest, MidiNotesLightTheirKeysAndAllNotesOffDarkensThem) {
  // The `idle` before each `print keys` gives the display time to follow the notes. Note 40 is
  // switched on just before the -1 so that the last print shows it dark as well, while `print
  // notes` lists the messages as sent, with -1 kept as it is.
  const ToolRun run = scene("keyboard", "note-on 60 100; note-on 72 90; idle 60; print keys; note-off 72; idle 60; "
                                        "print keys; note-on 40 1; note-off -1; idle 60; print keys; print notes");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out,
            "keys=60,72\nkeys=60\nkeys=none\n"
            "note-on 60 100\nnote-on 72 90\nnote-off 72\nnote-on 40 1\nnote-off -1\n");
}

TEST_F(EditorScenesTest, AProgramChangeLoadsItsPresetAndTheControlsFollow) {
  // Two presets that differ in one value. The runs below show A as program 0 and B as program 1.
  harness.write("bank/Fixture/Pads/A.txt", "RESONANCE_FILTER 0.25\n");
  harness.write("bank/Fixture/Pads/B.txt", "RESONANCE_FILTER 0.75\n");
  // Has to come before the scene, which finds the bank through the shared data folder.
  const ToolRun installed =
      harness.run("presetlib", {"--data", harness.folder().string(), "--create", "add-bank", "bank/Fixture"});
  ASSERT_EQ(installed.exit, 0) << installed.err;

  // The first print and picture come before any program change and already show preset A, so
  // returning to program 0 must restore exactly that state.
  const ToolRun run = scene("synth", "print param 26; snap first.png; program 1; print param 26; snap second.png; "
                                     "program 0; print param 26; snap third.png");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "26=0.25\n26=0.75\n26=0.25\n");
  // The resonance slider moves with the load and back.
  const EditorLayout::WidgetRow* resonance =
      EditorLayout::findRow(EditorLayout::PanelId::Synthesizer, EditorLayout::Kind::Slider, ParamId::RESONANCE_FILTER);
  ASSERT_NE(resonance, nullptr);
  // The synth scene shows its panel from the picture's corner, so the layout's bounds serve as
  // pixel positions with no offset.
  const juce::Rectangle<int> slider(resonance->bounds.x, resonance->bounds.y, resonance->bounds.width,
                                    resonance->bounds.height);
  const auto differing = [&](const juce::Image& a, const juce::Image& b) {
    int count = 0;
    for (int y = slider.getY(); y < slider.getBottom(); ++y) {
      // The comparison yields 0 or 1, so the sum is the number of pixels that differ.
      for (int x = slider.getX(); x < slider.getRight(); ++x) count += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    }
    return count;
  };
  EXPECT_GT(differing(picture("first.png"), picture("second.png")), 0);
  // Exact equality: the slider must return to the very same pixels, not merely close to them.
  EXPECT_EQ(differing(picture("first.png"), picture("third.png")), 0);
}

TEST_F(EditorScenesTest, TheDoorsOpenWithTheirParameterOrAUsedTrackingJack) {
  struct Case {
    const char* steps;
    const char* printed;
  };
  // 0 is a closed door and 8 a fully open one. The idle of 1000 lets the movement finish, since a
  // print made too early could show a step in between. In the last case, with no cable in the
  // jack, clicks open and close the door in turn.
  const Case cases[] = {
      {"print door left; set 263 1; idle 1000; print door left; set 263 0; idle 1000; print door left",
       "left=0\nleft=8\nleft=0\n"},
      // A used tracking jack opens its door, and a click on the door's zone cannot close it.
      {"print door tracking; set 235 1; idle 1000; print door tracking; click @trackdoor; idle 1000; "
       "print door tracking",
       "tracking=0\ntracking=8\ntracking=8\n"},
      {"click @trackdoor; idle 1000; print door tracking; click @trackdoor; idle 1000; print door tracking",
       "tracking=8\ntracking=0\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = scene("editor", c.steps);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, c.printed) << c.steps;
  }
}

TEST_F(EditorScenesTest, ATrackingButtonOpensTheCurveWindowOnItsCurve) {
  // The tracking door has to be open before its buttons can be clicked, hence the first click and
  // the long idle. A second button switches the curve, and the window is reported at the same
  // place.
  const ToolRun run = scene("editor", "print curve-window; click @trackdoor; idle 1000; click @trackbutton2; idle 100; "
                                      "print curve-window; click @trackbutton0; idle 100; print curve-window");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "curve-window=none\ncurve-window curve=2 at 150,150\ncurve-window curve=0 at 150,150\n");
}

TEST_F(EditorScenesTest, TheLogoShowsTheAboutBoxOfEachBuild) {
  struct Case {
    std::vector<std::string> options;
    const char* title;
  };
  // The title text runs up to the quote that opens the message, so cutting off its length below
  // leaves the message itself.
  const Case cases[] = {{{}, "box \"KORVANA V2\" \""}, {{"--effect"}, "box \"KORVANA V2 EFX\" \""}};
  for (const Case& c : cases) {
    const ToolRun run = scene("editor", "click @about; print dialogs", c.options);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out.rfind(c.title, 0), 0u) << run.out;
    // Version and word size, build tag, date and time in parentheses; one OK button.
    const std::string message = run.out.substr(std::string(c.title).size());
    // The final false makes the match case-sensitive. The stars stand for the parts that change
    // from build to build, while the 64-bit mark, the line breaks and the closing of the box are
    // fixed.
    EXPECT_TRUE(juce::String(message).matchesWildcard("*   64-bit\n*\n(* / *)\" [\"OK\"] -> closed\n", false))
        << message;
  }
}

// Every cable input of the editor fed, cables all over the panel: on the stopped clock the
// cables come to rest and the window then stays the same to the pixel.
TEST_F(EditorScenesTest, AnEditorFullOfCablesComesToRestAndStaysStill) {
  const int outputs[] = {1, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 23, 24, 25,
                         26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 56, 57};
  std::string steps;
  int fed = 0;
  // The range has 75 numbers, less the two switches: 73 inputs for 34 outputs. `fed` counts the
  // inputs really used and wraps around the list, so each output feeds two inputs and the first
  // five feed a third. The steps begin "set 178 1; set 179 3; ".
  for (int input = 178; input <= 252; ++input) {
    if (input == 207 || input == 208) continue;  // the VCA's two switches
    steps += "set " + std::to_string(input) + " " + std::to_string(outputs[fed++ % std::size(outputs)]) + "; ";
  }
  // The first idle lets the cables settle. The second gives a slow leftover movement time to show
  // up between the two pictures.
  steps += "idle 30000; snap rested.png; idle 10000; snap later.png";
  // The tallest window, so that cables on the lower panels are compared too.
  const ToolRun run = scene("editor", steps, {"--page", "all", "--height", "1120"});
  ASSERT_EQ(run.exit, 0) << run.err;
  const juce::Image rested = picture("rested.png");
  const juce::Image later = picture("later.png");
  // Two pictures that failed to load would have equal, empty bounds and no pixels to differ, and
  // the test would pass without having looked at anything.
  ASSERT_TRUE(rested.isValid() && later.isValid());
  ASSERT_EQ(rested.getBounds(), later.getBounds());
  int changed = 0;
  for (int y = 0; y < rested.getHeight(); ++y) {
    for (int x = 0; x < rested.getWidth(); ++x) changed += rested.getPixelAt(x, y) != later.getPixelAt(x, y);
  }
  EXPECT_EQ(changed, 0);
}

TEST_F(EditorScenesTest, WrongOptionsAndStepsStopWithExitTwo) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  };
  // The numbers lie just outside what is accepted: skins end at 2, MIDI notes at 127, and -1 is
  // the lowest note-off because it means all notes. 1200 is above the height limit of 1120. For a
  // step with its number left out, the message must show the expected form, "program N".
  const Case cases[] = {
      {{"--scene", "editor", "--page", "middle"}, "middle"},
      {{"--scene", "editor", "--height", "1200"}, "1200"},
      {{"--scene", "editor", "--height", "tall"}, "tall"},
      {{"--scene", "editor", "--skin", "3"}, "3"},
      {{"--scene", "gallery", "--skin", "1"}, "gallery"},
      {{"--scene", "keyboard", "--do", "note-on 128 1"}, "128"},
      {{"--scene", "keyboard", "--do", "note-off -2"}, "-2"},
      {{"--scene", "keyboard", "--do", "program"}, "program N"},
  };
  for (const Case& c : cases) {
    // Calls the harness directly instead of `scene`, because these cases give the whole command
    // line themselves, some without any steps.
    const ToolRun run = harness.run(kTool, c.arguments);
    EXPECT_EQ(run.exit, 2) << c.named;
    // An exit status of 2 is not enough: the first error line must also name what was wrong, so
    // that a refusal for another reason does not pass.
    EXPECT_NE(run.firstErrorLine().find(c.named), std::string::npos) << run.err;
  }
}

}  // namespace editor_scenes_test
