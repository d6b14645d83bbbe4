#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/tools/vsthost/VsthostRun.h"
#include "tools/common/X11Session.h"

namespace {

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
  const std::string command = "'" KORVANA_BINARY_DIR "/bin/korvana-snapshot' " + arguments + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
  const int code = pclose(pipe);
  status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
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

}  // namespace
