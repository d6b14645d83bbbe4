#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::string kTool = KORVANA_BINARY_DIR "/bin/korvana-snapshot";

std::string runTool(const std::string& folder, const std::string& arguments, int& status) {
  const std::string command = "cd '" + folder + "' && '" + kTool + "' " + arguments + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  const int code = pclose(pipe);
  status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

TEST(KorvanaSnapshotX11, TheWindowShowsTheOffscreenPixelsAndTakesAnInjectedClick) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/snapshot-x11-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);

  int status = -1;
  runTool(folder, "--scene kit --out kit.png", status);
  ASSERT_EQ(status, 0);
  const std::string events =
      runTool(folder, "--scene kit --window --seconds 2 --screenshot kit-x11.png --do \"click @kick; print events\"",
              status);
  EXPECT_EQ(status, 0) << events;
  EXPECT_EQ(events, "valueChanged kick 1\nvalueChanged kick 0\n");
  EXPECT_EQ(runTool(folder, "diff kit.png kit-x11.png", status), "differing=0 total=120000\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
