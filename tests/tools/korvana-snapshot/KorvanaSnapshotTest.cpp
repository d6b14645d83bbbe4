/*
 * Runs the snapshot program as a child process and checks its exit code, its standard output and
 * error, and the pictures it writes. A test composes a command line, usually a scene plus steps
 * separated by semicolons; the fixture runs it through the shell in a temporary folder, and the
 * test compares the text that the print steps produced. Nothing carries over between two runs
 * except files in that folder, so a test that needs a state twice repeats the steps that build it.
 * Many expected values are exact pixel positions or depend on the idle times given, so a change to
 * a scene's layout or to the timing of its cables shows up here.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "tests/support/ChildRun.h"
#include "tests/support/PngSamples.h"

namespace korvana_snapshot_test {

// The two literals are joined by the compiler, so the macro has to be defined as a quoted string.
const std::string kTool = KORVANA_BINARY_DIR "/bin/korvana-snapshot";

// GoogleTest builds a new fixture object for each test, so no test sees another's files and tests
// can run in any order or side by side.
class KorvanaSnapshotTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X characters in the string's own buffer, which is why the pattern is
  // a mutable string and is copied to the folder member only after the call has succeeded. The X
  // characters must stay at the end of the pattern.
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset; otherwise the folder would be created at the
    // root of the file system.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/snapshot-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Runs the tool with `arguments` (shell words) and an optional environment prefix.
  ToolRun run(const std::string& arguments, const std::string& environment = "") const {
    // Changing the folder first lets tests use bare file names for pictures and scripts, and the
    // && keeps the tool from running elsewhere if that fails. The environment prefix stands
    // directly before the tool, so it applies to that one command. The arguments are not quoted
    // here: the shell splits them, so a list of steps must bring its own quotes or its semicolons
    // would end the command.
    return runShell("cd '" + folder + "' && " + environment + " '" + kTool + "' " + arguments);
  }
  // A file that is missing or cannot be opened reads as an empty string, not as a failure, so
  // callers have to check that they got something. Binary mode keeps the bytes unchanged for exact
  // comparison.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string folder;
};

TEST_F(KorvanaSnapshotTest, TheKitSceneGivesTheSameBytesEveryRunWhateverTheMachinesFonts) {
  ASSERT_EQ(run("--scene kit --out first.png").exit, 0);
  ASSERT_EQ(run("--scene kit --out second.png").exit, 0);
  // The temporary stream is destroyed at the end of this statement, so the empty file exists and
  // is closed before the next run starts. Pointing fontconfig at it replaces the machine's own
  // font configuration with one that names no fonts.
  std::ofstream(folder + "/fonts.conf") << "";
  ASSERT_EQ(run("--scene kit --out nofonts.png", "FONTCONFIG_FILE=fonts.conf").exit, 0);
  const std::string first = read(folder + "/first.png");
  // Without this check two missing pictures would both read as empty strings and compare equal. It
  // also keeps the position given to substr below inside the string.
  ASSERT_GT(first.size(), 1000u);
  // A PNG file starts with a byte that is not text, followed by these three letters, hence
  // position 1.
  EXPECT_EQ(first.substr(1, 3), "PNG");
  EXPECT_EQ(read(folder + "/second.png"), first);
  EXPECT_EQ(read(folder + "/nofonts.png"), first);
  const ToolRun diff = run("diff first.png nofonts.png");
  EXPECT_EQ(diff.out, "differing=0 total=120000\n");
  // Only the pictures asked for were written.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  // Counted after the diff run too, so a file left behind by the comparison would also fail here.
  EXPECT_EQ(files, 4u);  // three pictures and fonts.conf
}

// A file that is no picture it can read is input it cannot read: exit 2 and the reason.
TEST_F(KorvanaSnapshotTest, DiffRefusesAPictureItCannotRead) {
  ASSERT_EQ(run("--scene kit --out kit.png").exit, 0);
  // Each kind of damage overwrites the same file, so the name in the expected message stays the
  // same and only the reason varies.
  for (const PngSamples::Damage& damage : PngSamples::damagedPictures()) {
    PngSamples::write(folder + "/damaged.png", damage.bytes);
    const ToolRun diff = run("diff kit.png damaged.png");
    EXPECT_EQ(diff.exit, 2) << damage.name;
    // No partial count may be printed before the refusal, since a caller reading standard output
    // could take it for a result.
    EXPECT_EQ(diff.out, "") << damage.name;
    // Only the beginning is compared because the reason in the parentheses depends on the damage.
    // The missing file below has a known reason, so there the whole message is compared.
    EXPECT_TRUE(diff.err.starts_with("korvana-snapshot: diff damaged.png: cannot read it as a picture (")) << diff.err;
  }
  const ToolRun missing = run("diff kit.png missing.png");
  EXPECT_EQ(missing.exit, 2);
  EXPECT_EQ(missing.err,
            "korvana-snapshot: diff missing.png: cannot read it as a picture (no such file) (--help shows the usage)\n");
}

TEST_F(KorvanaSnapshotTest, StepsDriveTheScenesControlsAndPrintWhatHappened) {
  // One click is a press and a release. The kick button reports both, 1 and then 0, while the
  // on/off button changes once per click, so it takes two clicks to bring it back to 0.
  const ToolRun buttons = run("--scene kit --do \"click @kick; click @onoff; click @onoff; print events\"");
  EXPECT_EQ(buttons.exit, 0) << buttons.err;
  EXPECT_EQ(buttons.out, "valueChanged kick 1\nvalueChanged kick 0\nvalueChanged onoff 1\nvalueChanged onoff 0\n");

  // The menu step comes before the click because it sets in advance which entry the next menu to
  // open will be answered with. The path goes through the submenu by a slash, and the listing
  // marks the entries ticked when the menu opened, not the one chosen.
  const ToolRun menu = run("--scene kit --do \"menu Sub/Second; click @menu; print events; print menu\"");
  EXPECT_EQ(menu.exit, 0) << menu.err;
  EXPECT_EQ(menu.out,
            "valueChanged sub 1\n"
            "menu at 20,110\n"
            "  [x] First\n"
            "  -\n"
            "  Sub\n"
            "    [x] First\n"
            "    Second\n"
            "  Last\n");

  // A script holds one step per line where the command line uses semicolons. Setting parameter 3
  // shows in its printed value but adds no event; only the edit field reports one. The probe point
  // is counted from the component's top left corner: 107,40 less the offset 7,20 puts that corner
  // at 100,20.
  std::ofstream(folder + "/steps.txt") << "click @edit\ntype Hi\nkey return\nset 3 1\nidle 20\nprint param 3\n"
                                          "print events\nprint probe @movie.tl +7,20\n";
  const ToolRun edit = run("--scene kit --script steps.txt");
  EXPECT_EQ(edit.exit, 0) << edit.err;
  EXPECT_EQ(edit.out, "3=1\nvalueChanged edit \"Hi\"\n107,40=255,255,255\n");
}

TEST_F(KorvanaSnapshotTest, BadStepsAndArgumentsStopTheToolWithExitTwo) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Each message is a fragment looked for in the error text, so the wording around it may change.
  // Steps are counted from 1: in the first case the idle is step 1 and the unknown target is step
  // 2.
  const std::vector<Case> cases = {
      {"--scene kit --do \"idle 10; click @nowhere\"", "step 2"},
      {"--scene kit --do \"menu Sub/Third; click @menu\"", "no entry Sub/Third"},
      {"--scene kit --do \"jump 3 4\"", "unknown step jump"},
      {"--scene kit --do \"print colours\"", "unknown print word colours"},
      {"--scene nothing", "unknown scene nothing"},
      {"--scene kit --knob-mode round", "--knob-mode"},
      {"--scene kit --bogus", "--bogus"},
      {"--scene kit --seconds 2", "--window and --seconds"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments);
    const ToolRun result = run(test.arguments);
    EXPECT_EQ(result.exit, 2);
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
  }
  // A picture that cannot be written ends with exit 1, apart from the 2 that stands for bad
  // arguments or steps, so scripts can tell the two apart.
  const ToolRun unwritable = run("--scene kit --out missing-folder/kit.png");
  EXPECT_EQ(unwritable.exit, 1);
  EXPECT_NE(unwritable.err.find("missing-folder/kit.png"), std::string::npos) << unwritable.err;

  const ToolRun help = run("--help");
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("print param ID"), std::string::npos);
  EXPECT_NE(run("--list-scenes").out.find("kit\t"), std::string::npos);
}

// Scene "frame": the toolkit's frame over a root panel of test components.
TEST_F(KorvanaSnapshotTest, TheFrameScrollsLikePaperByDragAndWheelButNotUnderADraggedComponent) {
  // Dragging up by 100 pixels scrolls by 100. A wheel movement of -1 adds 30, giving 130, and one
  // of 0.5 takes back 15, giving 115. The last drag of 2000 pixels would reach 2115 but stops at
  // 593, the end of the scroll range.
  const ToolRun paper = run(
      "--scene frame --do \"press 400 300; drag 400 200; release 400 200; print scroll; wheel 400 300 -1; "
      "print scroll; wheel 400 300 0.5; print scroll; press 400 300; drag 400 -1700; release 400 -1700; "
      "print scroll\"");
  EXPECT_EQ(paper.exit, 0) << paper.err;
  EXPECT_EQ(paper.out, "scroll=100\nscroll=130\nscroll=115\nscroll=593\n");

  // The press lands on the knob, which keeps the whole gesture even when the pointer is 300 pixels
  // away, so the frame stays at 0.
  const ToolRun knob = run(
      "--scene frame --do \"press @knob; drag @knob +0,-200; drag @knob +0,-300; release @knob +0,-300; "
      "print scroll; print pressed\"");
  EXPECT_EQ(knob.exit, 0) << knob.err;
  EXPECT_EQ(knob.out, "scroll=0\npressed=knob\n");
}

TEST_F(KorvanaSnapshotTest, TheFrameRepaintsOnlyWhatChanged) {
  // Each print gives the area repainted since the previous one, as left, top, right and bottom:
  // parameter 11's component does not reappear in the second line. The last area is the popup's
  // own 192 by 30 pixels, repainted although the window is closed again by then.
  const ToolRun result = run(
      "--scene frame --do \"set 11 0.25; idle 10; print repainted; print param 11; remove meter; idle 10; "
      "print repainted; open-window popup 100 100; idle 10; idle 10; close-window popup; idle 10; "
      "print repainted\"");
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(result.out,
            "repainted=620,150,720,250\n11=0.25\nrepainted=500,150,600,250\nrepainted=100,100,292,130\n");
}

TEST_F(KorvanaSnapshotTest, APopupNeverDisplacesAWindowThatCannotAutoHideAndWindowsStayInView) {
  // The editor window is 300 by 200, so a request for y 2000 is raised until its bottom is at 497,
  // which puts its top at 297. The popup asked for while the editor is open is refused and leaves
  // it in place. Once the editor is closed, the popup at 850,-50 is moved to 728,27 to fit its 192
  // pixels before the right edge at 920. The reverse is allowed: the editor replaces the open
  // popup.
  const ToolRun result = run(
      "--scene frame --do \"open-window editor 100 2000; print popup; open-window popup 10 10; print popup; "
      "close-window editor; open-window popup 850 -50; print popup; open-window editor 0 0; print popup; "
      "print events\"");
  EXPECT_EQ(result.exit, 0) << result.err;
  // The view is (0, 27, 920, 527) at scroll 0; its bottom raised by 30 pixels is 497.
  EXPECT_EQ(result.out,
            "popup=100,297,400,497 editor\npopup=100,297,400,497 editor\npopup=728,27,920,57 popup\n"
            "popup=0,27,300,227 editor\npopup refused\n");
}

TEST_F(KorvanaSnapshotTest, AMenuOfAScrolledFrameOpensAtTheComponent) {
  // Twenty wheel steps of 30 pixels ask for more than the scroll range, so the panel is at its end
  // when the menu opens. Cancelling in advance opens the menu without choosing. The click lies 60
  // pixels left of and 5 below the component's centre.
  const ToolRun result =
      run("--scene frame --do \"wheel 400 300 -20; menu cancel; click @chooser +-60,5; print menu; print layout\"");
  ASSERT_EQ(result.exit, 0) << result.err;
  int x = -1;
  int y = -1;
  ASSERT_EQ(std::sscanf(result.out.c_str(), "menu at %d,%d", &x, &y), 2) << result.out;
  // The line break in front makes the search match the name only at the start of a line, past the
  // menu listing.
  const size_t line = result.out.find("\nchooser ");
  ASSERT_NE(line, std::string::npos) << result.out;
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(result.out.c_str() + line, "\nchooser %d,%d,%d,%d", &left, &top, &right, &bottom), 4);
  // The menu's position and the layout must agree in the scrolled picture; a menu placed without
  // regard to the scrolling would be off by the scrolled distance.
  EXPECT_EQ(x, (left + right) / 2 - 60);
  EXPECT_EQ(y, (top + bottom) / 2 + 5);
  EXPECT_TRUE(x >= left && x < right && y >= top && y < bottom) << result.out;
}

TEST_F(KorvanaSnapshotTest, ACableDraggedFromAnOutputToAnInputConnectsThem) {
  // An input's parameter holds the number of the output that feeds it, so 193 becomes 1. Cables
  // are rebuilt about every half second, and the idle of 600 ms spans one rebuild. The cable is
  // still swinging then: the line between its ends has its midpoint near 334,265, and the printed
  // middle already hangs 14 pixels lower.
  const ToolRun result =
      run("--scene cables --do \"press @out1; drag @in193; release @in193; idle 600; print param 193; print cables\"");
  EXPECT_EQ(result.exit, 0) << result.err;
  // The ends are the two jacks' centres in the picture.
  EXPECT_EQ(result.out, "193=1\ncable in=193 out=1 flavour=1 selected=0 ends=459,341:210,189 middle=330,279\n");
}

TEST_F(KorvanaSnapshotTest, APluggedInputPressedGivesItsCableToThePointer) {
  // The first idle lets a rebuild turn the set value into a cable that can be grabbed. The press
  // alone disconnects the input, which is why 193 reads -1 while the button is still down, and the
  // inputs that could take the cable are highlighted until the release.
  const ToolRun moved = run(
      "--scene cables --do \"set 193 1; idle 600; press @in193; print param 193; print highlighted; "
      "release @in194; print param 194; print highlighted\"");
  EXPECT_EQ(moved.exit, 0) << moved.err;
  EXPECT_EQ(moved.out, "193=-1\nhighlighted in193 in194 in223 in231 in235 testin\n194=1\nhighlighted none\n");
  // Released over an empty spot, the cable is gone for good: the old connection is not restored.
  const ToolRun dropped =
      run("--scene cables --do \"set 193 1; idle 600; press @in193; release 600 400; print param 193; idle 600; "
          "print cables\"");
  EXPECT_EQ(dropped.exit, 0) << dropped.err;
  EXPECT_EQ(dropped.out, "193=-1\ncables none\n");
}

// A cable between two points 200 pixels apart settles into the parabola of springs of rest length
// 0 under gravity: node i hangs 0.05 i (39 − i) pixels below the line of its ends; its first
// idle (100 steps) brings the middle about 15.7 pixels down.
TEST_F(KorvanaSnapshotTest, ACableSettlesIntoItsParabola) {
  // The short idle covers just the first rebuild, when the cable is still falling; the long one
  // leaves time for it to come to rest.
  for (const auto& [idle, settled] : {std::pair{"5000", true}, std::pair{"510", false}}) {
    SCOPED_TRACE(idle);
    const ToolRun result = run(std::string("--scene cables --do \"set testin 62; idle ") + idle +
                               "; print cable-nodes testin; print layout\"");
    ASSERT_EQ(result.exit, 0) << result.err;
    std::vector<std::pair<double, double>> nodes;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
      int index = 0;
      double x = 0;
      double y = 0;
      // Layout lines do not match the pattern and yield fewer than three values, so they are
      // passed over. Nodes are kept in the order printed, which the index in the formula below
      // relies on.
      if (std::sscanf(line.c_str(), "node %d %lf,%lf", &index, &x, &y) == 3) nodes.emplace_back(x, y);
    }
    // This must come before the accesses below: front, back and positions up to 39 are only valid
    // with all 40 nodes there.
    ASSERT_EQ(nodes.size(), 40u) << result.out;
    int in[4] = {};
    int out[4] = {};
    ASSERT_EQ(std::sscanf(result.out.c_str() + result.out.find("\ntestin "), "\ntestin %d,%d,%d,%d", &in[0], &in[1],
                          &in[2], &in[3]),
              4);
    ASSERT_EQ(std::sscanf(result.out.c_str() + result.out.find("\ntestout "), "\ntestout %d,%d,%d,%d", &out[0],
                          &out[1], &out[2], &out[3]),
              4);
    // The ends at the jacks' centres, which lie 200 pixels apart on one row.
    EXPECT_EQ(nodes.front(), (std::pair<double, double>(in[0] + 9, in[1] + 9)));
    // The jack's centre lies nine pixels in from its left and top edges.
    EXPECT_EQ(nodes.back(), (std::pair<double, double>(out[0] + 9, out[1] + 9)));
    // The first node is at the input, which lies to the right of the output, so the difference is
    // positive.
    EXPECT_EQ(nodes.front().first - nodes.back().first, 200.0);
    // Vertical positions grow downwards, so a node hanging below the end gives a positive sag.
    const auto sag = [&](int i) { return nodes[static_cast<size_t>(i)].second - nodes.front().second; };
    if (!settled) {
      // At rest node 19 hangs 0.05 * 19 * 20 = 19 pixels down, so 15.7 shows a cable still on its
      // way.
      EXPECT_NEAR(sag(19), 15.7, 0.1);
      continue;
    }
    // The formula gives 0 at both ends, nodes 0 and 39, and is largest at nodes 19 and 20.
    for (int i = 0; i < 40; ++i) EXPECT_NEAR(sag(i), 0.05 * i * (39 - i), 0.5) << i;
  }
}

TEST_F(KorvanaSnapshotTest, AnInputsMenuConnectsRemovesBypassesAndListsTheOutputsEnabledNow) {
  // The escaped quotes pass through the shell's double quotes and reach the tool as plain ones,
  // which hold an entry name with spaces together. Each menu step prepares the answer for the
  // right click after it. The parameter goes from 1 to -2 when bypassed, to -1 when removed, and
  // to 35 when the output is connected again.
  const ToolRun result = run(
      "--scene cables --do \"set 193 1; menu cancel; click @in193 right; print menu; "
      "menu \\\"Bypass default connection\\\"; click @in193 right; print param 193; print probe @in193; "
      "menu \\\"Remove connection\\\"; click @in193 right; print param 193; print probe @in193; "
      "disable out35; menu cancel; click @in193 right; print menu; "
      "enable out35; menu Connect/Tracking/\\\"Out 1\\\"; click @in193 right; print param 193\"");
  ASSERT_EQ(result.exit, 0) << result.err;
  const std::string connect =
      "  Connect\n    ADSR\n      Out\n    OSC1\n      Saw\n      Square\n    Test\n      Out\n";
  // Kept apart from the other outputs because this group disappears from the menu while its only
  // output is disabled.
  const std::string tracking = "    Tracking\n      Out 1\n";
  const std::string entries = "  -\n  Remove connection\n  Bypass default connection\n  -\n";
  const std::string plug = "459,341=";
  EXPECT_EQ(result.out.substr(0, result.out.find("193=-2")),
            "menu at 450,351\n" + connect + tracking + entries + "  Connected to [ OSC1 - Saw ]\n");
  // The plug picture over the bypassed jack, gone with the bypass.
  const size_t bypassed = result.out.find(plug);
  // Both probes read the same point, so the second is found by searching on from just after the
  // first. The first was taken while the input was bypassed, the second after the connection was
  // removed.
  const size_t removed = result.out.find(plug, bypassed + 1);
  ASSERT_NE(removed, std::string::npos) << result.out;
  EXPECT_NE(result.out.substr(bypassed, 20), result.out.substr(removed, 20));
  EXPECT_NE(result.out.find("193=-1\n"), std::string::npos);
  EXPECT_NE(result.out.find("menu at 450,351\n" + connect + entries + "  [ Not Connected ]\n"), std::string::npos)
      << result.out;
  // The seven characters are exactly the last printed line, including its line break.
  EXPECT_EQ(result.out.substr(result.out.size() - 7), "193=35\n");
}

TEST_F(KorvanaSnapshotTest, AnInputFedByAnOutputWithoutAJackKeepsItsValueAndWarnsAtEveryRebuild) {
  // Output 2 has no jack in this scene, so there is no cable to grab, and the press, drag and
  // release must leave the parameter alone.
  const ToolRun result = run(
      "--scene cables --do \"set 193 2; idle 600; press @in193; drag 600 400; release 600 400; idle 1100; "
      "print param 193\"");
  EXPECT_EQ(result.exit, 0) << result.err;
  const std::string warning = "WARNING : connection 193 -> 2 output not found\n";
  // The first idle contains one rebuild and the second two; a fourth would come only at 2040 ms,
  // after the 1700 ms of idling.
  EXPECT_EQ(result.out, warning + warning + warning + "193=2\n");  // rebuilds at 510, 1020 and 1530 ms
}

TEST_F(KorvanaSnapshotTest, AModulationInputDragsItsAmountFromTheRimAndItsCableFromTheCentre) {
  // Parameter 66 is the amount belonging to input 231. Dragging the rim up by 64 pixels adds 0.5,
  // from 0.25 to 0.75, and leaves the connection alone. The later press at the centre takes the
  // cable instead, so 231 drops to -1.
  const ToolRun result = run(
      "--scene cables --do \"set 231 1; set 66 0.25; idle 600; press @in231.tl +2,10; drag @in231.tl +2,-54; "
      "release @in231.tl +2,-54; print param 66; press @in231; print param 231; print highlighted\"");
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(result.out, "66=0.75\n231=-1\nhighlighted in193 in194 in223 in231 in235 testin\n");
}

TEST_F(KorvanaSnapshotTest, AClickedCableIsSelectedAndBackspacePullsItOut) {
  // This run only finds out where the settled cable hangs. The second run repeats the same set and
  // idle steps, so its cable lies under the same point when it is clicked.
  const ToolRun shown = run("--scene cables --do \"set 193 1; idle 5000; print cables\"");
  ASSERT_EQ(shown.exit, 0) << shown.err;
  int x = 0;
  int y = 0;
  const size_t middle = shown.out.find("middle=");
  ASSERT_NE(middle, std::string::npos) << shown.out;
  ASSERT_EQ(std::sscanf(shown.out.c_str() + middle, "middle=%d,%d", &x, &y), 2);
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  const ToolRun result = run("--scene cables --do \"set 193 1; idle 5000; click " + at +
                             "; print cables; print highlighted; key backspace; print param 193; idle 600; "
                             "print cables\"");
  EXPECT_EQ(result.exit, 0) << result.err;
  // The first run's cable line is reused with only its selected field changed, so a click that
  // moved the cable would fail. Selecting highlights no inputs, and the key clears the parameter
  // at once while the drawing follows at the next rebuild.
  EXPECT_EQ(result.out, shown.out.substr(0, shown.out.find(" selected=")) + " selected=1" +
                            shown.out.substr(shown.out.find(" ends=")) +
                            "highlighted none\n193=-1\ncables none\n");
}

// Scenes "gallery" and "learn-window": the widgets on the editor's pictures.
TEST_F(KorvanaSnapshotTest, TheGalleryShowsEveryWidgetOnItsPicture) {
  ASSERT_EQ(run("--scene gallery --out gallery.png").exit, 0);
  const ToolRun layout = run("--scene gallery --do \"print layout\"");
  ASSERT_EQ(layout.exit, 0) << layout.err;
  std::map<std::string, juce::Rectangle<int>> rects;
  std::istringstream lines(layout.out);
  // Neither the name nor the four numbers contain a space, so the stream can be read as pairs of
  // words.
  for (std::string name, place; lines >> name >> place;) {
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(place.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << place;
    // Right and bottom are the first pixels outside, so the width and height are plain
    // differences.
    rects[name] = juce::Rectangle<int>(l, t, r - l, b - t);
  }
  std::vector<std::string> names = {"kick0", "kick9", "lamp1", "lamp2", "choice", "menu", "display", "text"};
  for (const auto& [kind, count] : std::vector<std::pair<std::string, int>>{{"knob", 8}, {"slider", 20}, {"switch", 13},
                                                                             {"button", 14}}) {
    for (int i = 0; i < count; ++i) names.push_back(kind + std::to_string(i));
  }
  EXPECT_EQ(rects["knob7"], juce::Rectangle<int>(600, 300, 16, 24));

  // Every widget shows pixels of its own over the plain background (a slider only its cursor).
  const juce::Image picture = PngSamples::read(folder + "/gallery.png");
  ASSERT_TRUE(picture.isValid());
  // This point must stay clear of widgets, because its colour is what counts as background for all
  // of them.
  const juce::Colour background = picture.getPixelAt(460, 500);
  for (const std::string& name : names) {
    // Checked before the lookup below, which would otherwise add an empty rectangle for a missing
    // name.
    ASSERT_EQ(rects.count(name), 1u) << name;
    const juce::Rectangle<int> r = rects[name];
    int own = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y) {
      for (int x = r.getX(); x < r.getRight(); ++x) own += picture.getPixelAt(x, y) != background ? 1 : 0;
    }
    // The threshold is low because a slider adds only its small cursor to the background.
    EXPECT_GE(own, 20) << name;
  }
}

// Checks values and, where printed, the begin and end marks around an edit. A linear knob covers
// its range in 128 pixels, so 64 pixels add 0.5; with shift they add only 0.032. A circular knob
// takes its value from the direction of the click: up is about 0.5, left 0.2, right 0.8, while a
// click at the centre has no direction and changes nothing.
TEST_F(KorvanaSnapshotTest, GalleryWidgetsEditTheirParametersAsTheirStylesSay) {
  struct Case {
    std::string options;
    std::string steps;
    std::string out;
  };
  // Knob 4 runs back after its release, losing 0.25 in each 100 ms shown. Slider n edits parameter
  // 20 + n, so slider 17 is parameter 37. The switch changes its value without begin and end
  // marks, and the kick button is 1 only while held. A lamp turned off still shows after 50 ms and
  // is dark after 110. Typed text is reported once, with or without the return key.
  const Case cases[] = {
      {"--knob-mode linear",
       "set 0 0.25; idle 20; press @knob0; drag @knob0+0,-64; release @knob0+0,-64; print param 0; print edits",
       "0=0.75\nbegin 0\nend 0\n"},
      {"--knob-mode linear", "set 0 0.25; idle 20; press @knob0 shift; drag @knob0+0,-64; release @knob0+0,-64; "
                             "print param 0",
       "0=0.282\n"},
      {"--knob-mode circular",
       "set 0 0.5; idle 20; click @knob0+0,-10; print param 0; click @knob0+-10,0; print param 0; "
       "click @knob0+10,0; print param 0; click @knob0; print param 0",
       "0=0.500304\n0=0.200152\n0=0.800456\n0=0.800456\n"},
      {"", "set 4 1; idle 20; press @knob4; release @knob4; idle 100; print param 4; idle 100; print param 4",
       "4=0.75\n4=0.5\n"},
      {"", "set 20 0.5; idle 20; press @slider0; drag @slider0+0,-32; release @slider0+0,-32; print param 20",
       "20=0.75\n"},
      {"", "click @slider17+0,15; print param 37; set 37 0; idle 20; click @slider17.tl+4,2; print param 37",
       "37=1\n37=0.333333\n"},
      {"", "set 43 0.25; idle 20; click @switch3; print param 43; click @switch3; print param 43; print edits",
       "43=0.75\n43=0.25\nedits none\n"},
      {"", "press @kick0; print param 60; release @kick0; print param 60", "60=1\n60=0\n"},
      {"", "led 1 1; idle 10; led 1 0; idle 50; print lamp 1; idle 60; print lamp 1", "lamp 1=1\nlamp 1=0\n"},
      {"", "menu Second; click @choice; menu LFO; click @menu; click @text; type Pad; key return; print events",
       "choice 1\nmenu LFO value 30\ntext \"Pad\"\n"},
      {"", "click @text; type Pad; print events", "text \"Pad\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const ToolRun result = run("--scene gallery " + c.options + " --do \"" + c.steps + "\"");
    EXPECT_EQ(result.exit, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(KorvanaSnapshotTest, TheLearnWindowShowsAndChangesTheBindingOfThePressedWidget) {
  struct Case {
    std::string steps;
    std::string out;
  };
  // The number is (msb + 1) * 128 + lsb in these cases: 517 shows as msb 3 and lsb 5, choosing lsb
  // 9 gives 521, and then msb 0 gives 137. Pressing a widget while learning edits nothing, so
  // parameter 0 stays 0. In the third case the open window follows an assignment made from
  // outside, after a short idle.
  const Case cases[] = {
      {"assign 0 nrpn 517; learn on; click @knob0; print learn; print edits; print param 0; "
       "menu \\\"LSB #9\\\"; click @learn.lsb; menu \\\"MSB #0\\\"; click @learn.msb; print learn-calls",
       "state=ASSIGNED kind=nrpn id=517 cc=0 msb=3 lsb=5 nrpn-button=1 min=0 max=1\nedits none\n0=0\n"
       "assignControl nrpn 521 0\nassignControl nrpn 137 0\n"},
      {"assign 0 cc 7; learn on; click @knob0; click @learn.nrpn; menu \\\"LSB #9\\\"; click @learn.lsb; "
       "print learn-calls; print learn",
       "assignControl nrpn 7 0\nassignControl nrpn 137 0\n"
       "state=ASSIGNED kind=nrpn id=137 cc=7 msb=0 lsb=9 nrpn-button=1 min=0 max=1\n"},
      {"learn on; click @slider0; print learn; assign 20 cc 12; idle 10; print learn; click @learn.clear; "
       "idle 10; print learn; print learn-calls; click @learn.close; print learn",
       "state=UNASSIGNED kind=cc id=-1 cc=0 msb=0 lsb=0 nrpn-button=0 min=0 max=1\n"
       "state=ASSIGNED kind=cc id=12 cc=12 msb=0 lsb=0 nrpn-button=0 min=0 max=1\n"
       "state=UNASSIGNED kind=cc id=-1 cc=0 msb=0 lsb=0 nrpn-button=0 min=0 max=1\nclearControl 20\nlearn none\n"},
      // Not learning, a press edits as usual and opens nothing.
      {"click @switch3; print learn; print param 43", "learn none\n43=0.75\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const ToolRun result = run("--scene learn-window --do \"" + c.steps + "\"");
    EXPECT_EQ(result.exit, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
  // Opened from knob7 at (600, 300) of the window, it lies left of and above it.
  const ToolRun placed = run("--scene learn-window --do \"learn on; click @knob7; print layout\"");
  // The window is 280 by 114 pixels, and its bottom right corner touches the knob's top left
  // corner.
  EXPECT_NE(placed.out.find("\nlearn 320,186,600,300\n"), std::string::npos) << placed.out;
}

}  // namespace korvana_snapshot_test
