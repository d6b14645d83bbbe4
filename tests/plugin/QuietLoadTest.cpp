#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ChildRun.h"

namespace quiet_load_test {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";

fs::path freshFolder(const char* name) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

bool isEmptyFolder(const fs::path& folder) { return fs::is_directory(folder) && fs::is_empty(folder); }

// Loading a plug-in, as a host scanning plug-ins does, starts no other program and writes nothing
// outside the data folder: with HOME an empty folder, it stays empty.
TEST(QuietLoad, VsthostInfoStartsNoProcessAndLeavesHomeEmpty) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps.sh installs it)";
  for (const char* module : {"Korvanav2.so", "Korvanav2Efx.so"}) {
    SCOPED_TRACE(module);
    const fs::path home = freshFolder("quiet-home");
    const fs::path data = freshFolder("quiet-data");
    const fs::path trace = data.parent_path() / (data.filename().string() + ".trace");
    // LeakSanitizer cannot run under a tracer: the sanitized builds leave it out here.
    const std::string command = "env ASAN_OPTIONS=detect_leaks=0 HOME='" + home.string() + "' KORVANAV2_DATA_DIR='" +
                                (data / "korvanav2").string() + "' " + kStrace + " -f -qq -e trace=execve -o '" + trace.string() + "' '" +
                                KORVANA_BINARY_DIR + "/bin/vsthost' info '" + KORVANA_BINARY_DIR + "/lib/" + module +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(runShell(command).exit, 0) << command;

    std::ifstream in(trace);
    const std::string traced{std::istreambuf_iterator<char>(in), {}};
    size_t programs = 0;
    for (size_t at = traced.find("execve("); at != std::string::npos; at = traced.find("execve(", at + 1)) ++programs;
    EXPECT_EQ(programs, 1u) << traced;  // vsthost itself
    EXPECT_TRUE(isEmptyFolder(home));
    EXPECT_TRUE(fs::is_directory(data / "korvanav2"));
    fs::remove_all(home);
    fs::remove_all(data);
    fs::remove(trace);
  }
}

}  // namespace quiet_load_test
