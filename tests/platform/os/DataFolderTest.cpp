#include "platform/os/DataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace data_folder_test {

// Saves and restores the variables the rule reads, so cases cannot leak into each other.
class EnvironmentGuard {
 public:
  EnvironmentGuard() {
    for (const char* name : kNames) m_saved.emplace_back(name, read(name));
  }
  ~EnvironmentGuard() {
    for (const auto& [name, value] : m_saved) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  static void set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"KORVANAV2_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  static std::optional<std::string> read(const char* name) {
    const char* value = getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

struct RuleCase {
  const char* overrideDir;
  const char* xdg;
  const char* expected;
};

TEST(DataFolderTest, FollowsTheOverrideThenXdgThenHome) {
  const RuleCase cases[] = {
      {"/data/override", "/xdg", "/data/override"},
      {"", "/xdg", "/xdg/korvanav2"},
      {nullptr, "/xdg", "/xdg/korvanav2"},
      {nullptr, "relative/xdg", "/home/tester/.local/share/korvanav2"},
      {nullptr, "", "/home/tester/.local/share/korvanav2"},
      {nullptr, nullptr, "/home/tester/.local/share/korvanav2"},
  };
  EnvironmentGuard guard;
  EnvironmentGuard::set("HOME", "/home/tester");
  for (const RuleCase& c : cases) {
    EnvironmentGuard::set("KORVANAV2_DATA_DIR", c.overrideDir);
    EnvironmentGuard::set("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DataFolder::path().string(), c.expected)
        << "override=" << (c.overrideDir ? c.overrideDir : "(unset)")
        << " xdg=" << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(DataFolderTest, EnsureExistsMakesMissingParents) {
  EnvironmentGuard guard;
  std::string pattern = (std::filesystem::temp_directory_path() / "korvana-datafolder-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path target = std::filesystem::path(pattern) / "a" / "b";
  EnvironmentGuard::set("KORVANAV2_DATA_DIR", target.c_str());
  EXPECT_TRUE(DataFolder::ensureExists());
  EXPECT_TRUE(std::filesystem::is_directory(target));
  std::filesystem::remove_all(pattern);
}

}  // namespace data_folder_test
