/*
 * Draws one scene offscreen and again in a real X11 window, then checks that a scripted click
 * there changes the control's value and that both pictures match pixel for pixel.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/ChildRun.h"

namespace korvana_snapshot_x11_test {

const std::string kTool = KORVANA_BINARY_DIR "/bin/korvana-snapshot";

std::string runTool(const std::string& folder, const std::string& arguments, int& status) {
  // The cd lets callers name pictures relative to the folder; stderr is folded in, so a stray
  // warning also breaks the exact comparisons of the output.
  const ToolRun run = runShell("cd '" + folder + "' && '" + kTool + "' " + arguments + " 2>&1");
  status = run.exit;
  return run.out;
}

TEST(KorvanaSnapshotX11, TheWindowShowsTheOffscreenPixelsAndTakesAnInjectedClick) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/snapshot-x11-XXXXXX";
  // mkdtemp overwrites the six X's in place, so folder names the real directory from here on.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);

  int status = -1;
  runTool(folder, "--scene kit --out kit.png", status);
  ASSERT_EQ(status, 0);
  const std::string events =
      runTool(folder, "--scene kit --window --seconds 2 --screenshot kit-x11.png --do \"click @kick; print events\"",
              status);
  EXPECT_EQ(status, 0) << events;
  EXPECT_EQ(events, "valueChanged kick 1\nvalueChanged kick 0\n");
  // Compares the files written by the two runs above, so it must come after both.
  EXPECT_EQ(runTool(folder, "diff kit.png kit-x11.png", status), "differing=0 total=120000\n");
  std::filesystem::remove_all(folder);
}

}  // namespace korvana_snapshot_x11_test
