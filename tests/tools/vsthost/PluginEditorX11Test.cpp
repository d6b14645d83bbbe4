#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/vsthost/VsthostRun.h"
#include "tools/common/X11Session.h"

namespace plugin_editor_x11_test {

namespace fs = std::filesystem;

// Our plug-ins' editors met as a third-party host meets them, beside the offscreen pictures of
// korvana-snapshot.
class PluginEditorX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/plugin-editor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  fs::path folder_;

  static void pointerOffTheWindow() {
    std::string error;
    const std::unique_ptr<X11Session> x11 = X11Session::open(error);
    ASSERT_NE(x11, nullptr) << error;
    x11->moveMouse(930, 0);
    x11->sync();
  }
};

std::string module(const char* name) { return std::string(KORVANA_BINARY_DIR) + "/lib/" + name; }

std::string snapshot(const std::string& arguments, int& status) {
  const ToolRun run = runShell("'" KORVANA_BINARY_DIR "/bin/korvana-snapshot' " + arguments + " 2>&1");
  status = run.exit;
  return run.out;
}

float printedParameter(const VsthostRun& run, int id) {
  const std::string line = "\n" + std::to_string(id) + "\t";
  const size_t at = run.output.find(line);
  return at == std::string::npos ? NAN : std::stof(run.output.substr(at + line.size()));
}

TEST_F(PluginEditorX11, BothBuildsOpenTheirEditorAsTheSnapshotDrawsItAndTakeADrag) {
  struct Build {
    const char* module;
    const char* snapshotOption;
  };
  const Build builds[] = {{"Korvanav2.so", ""}, {"Korvanav2Efx.so", " --effect"}};
  // Loading a plug-in opens its data folder: one of the test's, never the user's.
  const std::string infoEnvironment = "KORVANAV2_DATA_DIR='" + (folder_ / "info").string() + "' ";
  int withEditor = 0;
  for (const Build& build : builds)
    withEditor += runVsthost("info " + module(build.module), infoEnvironment).has("hasEditor") ? 1 : 0;
  if (withEditor == 0) GTEST_SKIP() << "the plug-ins have no editor yet";
  EXPECT_EQ(withEditor, 2) << "both builds have the editor";

  for (const Build& build : builds) {
    SCOPED_TRACE(build.module);
    const fs::path data = folder_ / build.module;
    fs::create_directories(data);
    const std::string environment = "KORVANAV2_DATA_DIR='" + data.string() + "' ";
    const std::string editor = "editor '" + module(build.module) + "' ";
    const std::string hosted = (folder_ / (std::string(build.module) + ".png")).string();
    // The pointer stays where the run before left it, which may be over a control: the window would
    // show under it and the control's tooltip in the picture. It goes off the window first.
    pointerOffTheWindow();
    const VsthostRun shown =
        runVsthost(editor + "--seconds 3 --screenshot '" + hosted + "' --print-params 116", environment);
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_TRUE(shown.output.starts_with("window 920x527\n")) << shown.output;

    // The General Volume slider of the page the editor opens on.
    const VsthostRun dragged = runVsthost(
        editor + "--seconds 3 --do \"at 1 press 759 71; at 1.5 drag 789 71; at 2 release 789 71\" --print-params 116",
        environment);
    ASSERT_EQ(dragged.status, 0) << dragged.output;
    const float before = printedParameter(shown, 116);
    EXPECT_NEAR(printedParameter(dragged, 116), std::min(1.0f, before + 30.0f / 128.0f), 1e-4f) << dragged.output;

    const std::string offscreen = (folder_ / (std::string(build.module) + "-snapshot.png")).string();
    int status = -1;
    // Ten seconds of idle bring the patch cables to rest, which they nearly are after the host's three,
    // and open a trap door the default programme opens.
    const std::string drawn = snapshot("--scene editor --data '" + data.string() + "'" + build.snapshotOption +
                                           " --do \"idle 10000\" --out '" + offscreen + "'",
                                       status);
    ASSERT_EQ(status, 0) << drawn;
    const std::string difference = snapshot("diff '" + hosted + "' '" + offscreen + "'", status);
    ASSERT_EQ(status, 0) << difference;
    long differing = -1;
    long total = 0;
    ASSERT_EQ(std::sscanf(difference.c_str(), "differing=%ld total=%ld", &differing, &total), 2) << difference;
    EXPECT_EQ(total, 920L * 527L);
    EXPECT_LT(differing * 100, total) << "under 1 % of the pixels differ";
  }
}

// A musician's session with both builds, in a host that keeps Xlib's default error handler and so
// ends at the first X protocol error: the editor opens on the factory library, its menus open and
// close (one of them picks the second skin), the Sound MAP opens over it, and the editor closes.
TEST_F(PluginEditorX11, ASessionWithTheMenusAndTheSoundMapRaisesNoXError) {
  const std::string factoryBank = std::string(KORVANA_BINARY_DIR) + "/share/korvanav2/Factory.korbank2";
  ASSERT_TRUE(fs::exists(factoryBank));
  // Toolbar: the bank menu at (85, 11), the MIDI channel, voice count and skin menus at (518, 11),
  // (586, 11) and (638, 11), the Sound MAP button at (680, 12). Arrow keys move in an open menu,
  // Return picks, Escape closes. A menu takes keys only once it has the keyboard, and the next
  // click counts once the menu before has gone, which a busy machine delays: the steps leave time.
  // On a busy machine JUCE may still drop a menu's first key: Right, which does nothing in a menu
  // without submenus, goes before the skin menu's Down, Down, Return.
  const std::string steps =
      "at 0.5 click 518 11; at 2 key Escape; "
      "at 3 click 586 11; at 4.5 key Escape; "
      "at 5.5 click 638 11; at 6.8 key Right; at 7 key Down; at 7.2 key Down; at 7.4 key Return; "
      "at 8.5 click 85 11; at 10 key Down; at 10.2 key Right; at 11 key Escape; at 11.2 key Escape; "
      "at 12.5 click 680 12";
  for (const char* build : {"Korvanav2.so", "Korvanav2Efx.so"}) {
    SCOPED_TRACE(build);
    const fs::path data = folder_ / "session" / build;
    fs::create_directories(data / "autoload");
    fs::copy_file(factoryBank, data / "autoload" / "Factory.korbank2");
    const std::string picture = (folder_ / "session.png").string();
    pointerOffTheWindow();
    const VsthostRun run = runVsthost("editor '" + module(build) + "' --fail-on-x-errors --seconds 16 --do \"" +
                                          steps + "\" --screenshot '" + picture + "'",
                                      "KORVANAV2_DATA_DIR='" + data.string() + "' ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(run.has("X server reported")) << run.output;

    std::ifstream preferences(data / "KORVANA2.prefs");
    const std::string stored((std::istreambuf_iterator<char>(preferences)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("skin:1"), std::string::npos) << "the skin menu took its pick\n" << stored;
    // The Sound MAP's window lies over the editor's panel: its map is light where the panel is dark.
    const RgbPicture shown = readPng(picture);
    ASSERT_EQ(shown.width, 920) << run.output;
    int light = 0;
    for (int y = 150; y < 450; y += 10) {
      for (int x = 100; x < 400; x += 10) {
        const uint32_t rgb = shown.at(x, y);
        light += ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff) > 600 ? 1 : 0;
      }
    }
    EXPECT_GT(light, 800) << "of 900 points";
  }
}

// Steps that leave a menu open would hold the host's idle call for ever: vsthost closes the menu
// with Escape once the session is over, and fails, saying why.
TEST_F(PluginEditorX11, ASessionThatLeavesAMenuOpenFailsAndSaysSo) {
  const fs::path data = folder_ / "open-menu";
  fs::create_directories(data);
  pointerOffTheWindow();
  const VsthostRun run = runVsthost("editor '" + module("Korvanav2.so") + "' --seconds 1 --do \"at 0.5 click 518 11\"",
                                    "KORVANAV2_DATA_DIR='" + data.string() + "' ");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(run.has("still held a modal window")) << run.output;
}

}  // namespace plugin_editor_x11_test
