/*
 * Checks how the data folder is chosen from environment variables, that it is created when
 * missing, and how an unusable one is explained. The environment belongs to the whole process, so
 * each test creates a guard before it changes a variable, and the guard's destructor puts the old
 * values back. The tests that touch the disk point the override variable into a fresh temporary
 * folder, which keeps them away from the user's real data.
 */
#include "platform/os/DataFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace data_folder_test {

// Saves and restores the variables the rule reads, so cases cannot leak into each other.
class EnvironmentGuard {
 public:
  EnvironmentGuard() {
    for (const char* name : kNames) m_saved.emplace_back(name, read(name));
  }
  // Runs on an early return from a failed ASSERT too. A variable that was unset is unset again
  // rather than left empty, since the two are different states.
  ~EnvironmentGuard() {
    for (const auto& [name, value] : m_saved) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  // A null value removes the variable, while "" sets it to an empty string; the cases below need
  // both.
  static void set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  // Only these are saved, so a test that sets another variable must add it here or the change
  // outlives the test.
  static constexpr const char* kNames[] = {"KORVANAV2_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  // Copies the value, because the pointer from getenv may no longer be valid once the variable is
  // changed.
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
  // The override is used exactly as given, while the other two get a korvanav2 folder appended. An
  // empty override counts as unset, and an empty or relative XDG value falls through to HOME.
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
  // mkdtemp replaces the X's in place, so from here on pattern holds the real path of the new
  // folder.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path target = std::filesystem::path(pattern) / "a" / "b";
  EnvironmentGuard::set("KORVANAV2_DATA_DIR", target.c_str());
  EXPECT_TRUE(DataFolder::ensureExists());
  EXPECT_TRUE(std::filesystem::is_directory(target));
  std::filesystem::remove_all(pattern);
}

// Why a data folder cannot be used, in the words the plug-ins' log gives; nothing for one that can,
// read-only included. (Folders of mode 000 stop only users other than root: the plug-in tests run
// those as nobody.)
TEST(DataFolderTest, ProblemSaysWhyTheFolderCannotBeUsed) {
  EnvironmentGuard guard;
  std::string pattern = (std::filesystem::temp_directory_path() / "korvana-datafolder-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root(pattern);
  std::filesystem::create_directory(root / "read-only");
  std::filesystem::permissions(root / "read-only", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::ofstream(root / "file") << "in the way\n";
  // The target "gone" is deliberately absent, so the link leads nowhere.
  std::filesystem::create_symlink(root / "gone", root / "link");
  struct Case {
    std::filesystem::path folder;
    std::string problem;
  };
  // The first folder does not exist yet and still gives no problem: problem() creates it along
  // with its parent, as the check after the loop confirms. A file in the way gets the same words
  // whether it is the folder itself or lies above it.
  const Case cases[] = {
      {root / "fresh" / "korvanav2", ""},
      {root / "read-only", ""},
      {root / "file", "a file stands where it or a folder above it should be"},
      {root / "file" / "korvanav2", "a file stands where it or a folder above it should be"},
      {root / "link", "it is a link to " + (root / "gone").string() + ", which does not exist"},
  };
  for (const Case& c : cases) {
    EnvironmentGuard::set("KORVANAV2_DATA_DIR", c.folder.c_str());
    EXPECT_EQ(DataFolder::problem(), c.problem) << c.folder;
  }
  EXPECT_TRUE(std::filesystem::is_directory(root / "fresh" / "korvanav2"));
  EXPECT_FALSE(std::filesystem::exists(root / "gone")) << "a link is not followed to make its target";
  std::filesystem::permissions(root / "read-only", std::filesystem::perms::owner_all);
  std::filesystem::remove_all(root);
}

}  // namespace data_folder_test
