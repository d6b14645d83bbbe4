// The value popups of our instrument's editor, met with a pointer moved through the X server as a
// user's would be: a popup never stays on the screen once the pointer has left its control.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/tools/vsthost/VsthostRun.h"

namespace editor_popup_x11_test {

namespace fs = std::filesystem;

// The value popup's fill, a colour the panel's artwork does not use.
constexpr uint32_t kPopupFill = 0xE0D0A0;

int popupPixels(const RgbPicture& picture) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) count += picture.at(x, y) == kPopupFill ? 1 : 0;
  }
  return count;
}

TEST(EditorPopupX11, AValuePopupLeavesTheScreenWithThePointer) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
  const std::string plugin = std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so";
  std::string pattern = (fs::temp_directory_path() / "editor-popup-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;

  // The General Volume slider lies at (759, 71) of the window on the page the editor opens on; its
  // hover popup shows a second after the pointer comes to rest on it, its drag popup at the press.
  // The window is 920 pixels wide: (1000, y) lies beside it, (500, 12) on the toolbar strip.
  const struct {
    const char* name;
    const char* steps;
    bool popupStays;
  } cases[] = {
      {"the pointer rests on the slider", "at 0.5 drag 750 71; at 0.6 drag 759 71", true},
      {"the pointer leaves the window", "at 0.5 drag 750 71; at 0.6 drag 759 71; at 2.5 drag 1000 300", false},
      {"the pointer moves onto the strip", "at 0.5 drag 750 71; at 0.6 drag 759 71; at 2.5 drag 500 12", false},
      {"a drag ends beside the window",
       "at 0.5 press 759 71; at 1 drag 759 90; at 1.5 drag 1000 90; at 2 release 1000 90", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = folder / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    const std::string picture = (folder / "window.png").string();
    const VsthostRun run = runVsthost("editor '" + plugin + "' --seconds 4 --do \"" + c.steps + "\" --screenshot '" +
                                          picture + "'",
                                      "KORVANAV2_DATA_DIR='" + data.string() + "' ");
    ASSERT_EQ(run.status, 0) << run.output;
    const RgbPicture shown = readPng(picture);
    ASSERT_EQ(shown.width, 920) << run.output;
    if (c.popupStays) {
      // The popup's fill, less its frame and its two lines of text.
      EXPECT_GT(popupPixels(shown), 3000);
    } else {
      EXPECT_EQ(popupPixels(shown), 0);
    }
  }
  fs::remove_all(folder);
}

}  // namespace editor_popup_x11_test
