#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/tools/vsthost/VsthostRun.h"

namespace vsthost_editor_x11_test {

namespace fs = std::filesystem;

const std::string kTestPlugin = EDITOR_TEST_PLUGIN;
// The test plug-in's colours and square (tests/tools/vsthost/EditorTestPlugin.cpp).
constexpr uint32_t kBackground = 0x2060A0;
constexpr uint32_t kSquare = 0xE0C020;

class VsthostEditorX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vsthost-editor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string file(const std::string& name) const { return (folder_ / name).string(); }

 private:
  fs::path folder_;
};

TEST_F(VsthostEditorX11, TheEditorTakesInjectedInputGrowsWhenItAsksAndIsPictured) {
  const VsthostRun run = runVsthost("editor '" + kTestPlugin +
                                    "' --seconds 3 --do \"at 0.2 press 40 30; at 0.4 drag 140 35; "
                                    "at 0.6 release 150 60; at 0.8 key A\" --screenshot '" +
                                    file("shot.png") + "' --print-params 0 1 2 3 4");
  ASSERT_EQ(run.status, 0) << run.output;
  // Press, drag and release in window pixels, the key with the shift it takes; the window grew
  // when the editor asked at the press; no X error.
  EXPECT_EQ(run.output, "window 200x100\nwindow 300x150\n0\t40\n1\t30\n2\t140\n3\t150\n4\t65\n");

  const RgbPicture picture = readPng(file("shot.png"));
  ASSERT_EQ(picture.width, 300);
  ASSERT_EQ(picture.height, 150);
  EXPECT_EQ(picture.at(20, 20), kSquare);
  EXPECT_EQ(picture.at(10, 10), kSquare);
  EXPECT_EQ(picture.at(9, 9), kBackground);
  EXPECT_EQ(picture.at(30, 30), kBackground);
  EXPECT_EQ(picture.at(299, 149), kBackground) << "the editor's window follows the grown host window";
}

TEST_F(VsthostEditorX11, IdlesComeAtTheRateAsked) {
  // Idles at 0, 0.2 ... 1 s and one at the end: a host that ignored the rate would idle about 30
  // times. A loaded machine may skip idles, never add them.
  const VsthostRun run = runVsthost("editor '" + kTestPlugin + "' --seconds 1 --idle-hz 5 --print-params 5");
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t line = run.output.find("5\t");
  ASSERT_NE(line, std::string::npos) << run.output;
  const int idles = std::stoi(run.output.substr(line + 2));
  EXPECT_GE(idles, 2);
  EXPECT_LE(idles, 7);
}

TEST_F(VsthostEditorX11, AThirdPartyEditorOpensTakesADragAndCloses) {
  const std::string plugin = "/usr/lib/vst/3BandEQ-vst.so";
  if (!fs::exists(plugin)) GTEST_SKIP() << plugin << " is not installed (Debian package dpf-plugins-vst)";
  // What the plug-in and its GL drivers leave behind is theirs: the leak check looks at vsthost
  // with the test plug-in.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck = "ASAN_OPTIONS='" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0' ";
  // The low band's slider knob sits at (83, 104) of its 392 x 372 editor; a drag down lowers it.
  const VsthostRun run = runVsthost("editor " + plugin +
                                        " --seconds 3 --do \"at 0.5 press 83 104; at 0.7 drag 83 150; "
                                        "at 0.9 release 83 150\" --screenshot '" +
                                        file("eq.png") + "' --print-params 0 1",
                                    noLeakCheck);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.output.starts_with("window 392x372\n")) << run.output;
  EXPECT_FALSE(run.has("X server reported")) << run.output;
  const size_t low = run.output.find("\n0\t");
  ASSERT_NE(low, std::string::npos) << run.output;
  EXPECT_LT(std::stof(run.output.substr(low + 3)), 0.49f) << run.output;
  EXPECT_TRUE(run.has("\n1\t0.5\n")) << "the mid band stays where it was\n" << run.output;

  const RgbPicture picture = readPng(file("eq.png"));
  ASSERT_EQ(picture.width, 392);
  ASSERT_EQ(picture.height, 372);
  std::set<uint32_t> colours;
  for (int y = 0; y < picture.height; y += 4) {
    for (int x = 0; x < picture.width; x += 4) colours.insert(picture.at(x, y));
  }
  EXPECT_GT(colours.size(), 100u) << "the editor drew its panel";
}

}  // namespace vsthost_editor_x11_test
