// The toolbar's page and size buttons of our instrument's editor, clicked in a host's window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/vsthost/VsthostRun.h"

namespace editor_toolbar_x11_test {

namespace fs = std::filesystem;

TEST(EditorToolbarX11, ThePageButtonsGiveTheirPagesSizeAndTallerAddsFortyRows) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
  const std::string plugin = std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so";
  std::string pattern = (fs::temp_directory_path() / "editor-toolbar-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path data = pattern;
  // Page all at a height of its own, so that each page's size shows.
  std::ofstream(data / "KORVANA2.prefs") << "windowheight:807\npage:2\n";

  // Show bottom (824,1 to 861,23), show all (861,1 to 898,23), window taller (899,11 to 918,22).
  const VsthostRun run = runVsthost("editor '" + plugin +
                                        "' --seconds 3 --do \"at 0.5 click 842 12; at 1 click 879 12; "
                                        "at 1.5 click 908 16\"",
                                    "KORVANAV2_DATA_DIR='" + data.string() + "' ");
  fs::remove_all(data);
  ASSERT_EQ(run.status, 0) << run.output;
  // The sizes the window took, each once.
  std::vector<std::string> sizes;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("window ") && (sizes.empty() || sizes.back() != line)) sizes.push_back(line);
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"window 920x807", "window 920x527", "window 920x807", "window 920x847"}))
      << run.output;
}

}  // namespace editor_toolbar_x11_test
