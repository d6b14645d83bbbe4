// Files replaced in one step, and the hidden files that killed writers leave.
#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/DiskError.h"

namespace atomic_file_test {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "korvana-atomic-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
  void write(const fs::path& relative, const std::string& content, bool old = true) const {
    fs::create_directories((path / relative).parent_path());
    std::ofstream(path / relative, std::ios::binary) << content;
    // Older than the process: what a writer killed before this one started leaves.
    if (old) fs::last_write_time(path / relative, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  std::string read(const fs::path& relative) const {
    std::ifstream in(path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> files() const {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(path))
      if (!entry.is_directory()) found.insert(entry.path().lexically_relative(path).string());
    return found;
  }
  fs::path path;
};

TEST(AtomicFileTest, AWriteReplacesTheFileWholeAndAFailedOneLeavesIt) {
  Scratch scratch;
  scratch.write("target", "old contents");
  AtomicFile file(scratch.path / "target");
  ASSERT_EQ(file.error(), 0);
  const std::string big(AtomicFile::kBufferSize + 10, 'b');
  EXPECT_EQ(file.append("a"), 0);
  EXPECT_EQ(file.append(big), 0);
  EXPECT_EQ(scratch.read("target"), "old contents");  // nothing reaches it before the commit
  EXPECT_EQ(file.commit(), 0);
  EXPECT_EQ(scratch.read("target"), "a" + big);
  EXPECT_EQ(scratch.files(), std::set<std::string>{"target"});

  {
    AtomicFile dropped(scratch.path / "target");
    dropped.append("never committed");
  }
  EXPECT_EQ(scratch.read("target"), "a" + big);
  EXPECT_EQ(scratch.files(), std::set<std::string>{"target"});

  DiskError::clear();
  EXPECT_EQ(AtomicFile::write(scratch.path / "missing" / "target", "x"), ENOENT);
  EXPECT_EQ(DiskError::lastErrorNumber(), ENOENT);
  fs::create_directory(scratch.path / "folder");
  EXPECT_EQ(AtomicFile::write(scratch.path / "folder", "x"), EISDIR);
  EXPECT_TRUE(fs::is_directory(scratch.path / "folder"));
  EXPECT_EQ(scratch.files(), std::set<std::string>{"target"});
}

// Hidden files of writers that are gone go: this writer's names, and the earlier stream writer's
// for the targets named. Everything else stays: the targets themselves, a user's hidden files that
// only look alike, the earlier writer's names for other targets, a file that changed after this
// process started, a file that a writer still holds, folders and links of such names, and what
// lies below the folder.
TEST(AtomicFileTest, LeftoversOfWritersThatAreGoneAreRemoved) {
  Scratch scratch;
  Scratch outside;
  const std::vector<std::string_view> targets = {"ambt.dat", ".renumbering", "NomPreset", "presetCache.dat"};
  const std::vector<std::string> gone = {".write-Ab12Cd", ".write-zzzzzz", ".write-000000", ".ambt_temp1a2b3c4d.dat",
                                         "..renumbering_temp3f2a.renumbering", ".NomPreset_tempdeadbeef",
                                         ".NomPreset_temp0", ".presetCache_temp9.dat"};
  const std::vector<std::string> kept = {
      "ambt.dat", ".library.lock", ".renumbering", "NomPreset",
      // a user's own hidden files, of the earlier writer's pattern but for none of the targets
      ".notes_temp2023.txt", ".mix_tempbeef.wav", ".todo_temp1", ".Parametres_temp12ab",
      // near misses of the two shapes
      ".write-", ".write-toolong1", ".write-Ab1.Cd", ".write-Ab12C", "write-Ab12Cd", ".Write-Ab12Cd",
      "ambt_temp12.dat", ".ambt_temp.dat", ".ambt_tempXYZ.dat", ".ambt_temp1A2B.dat", ".ambt_temp0a.dat",
      ".ambt_temp123456789.dat", ".ambt_temp12", ".ambt_temp12.dat.bak", ".ambt_temp12.txt", ".ambt.dat_temp12",
      ".renumbering_temp3f2a", "._temp3f2a.renumbering", ".NomPreset_temp12.txt", ".NomPresets_temp12",
      "deeper/.write-Ab12Cd", "deeper/.ambt_temp12.dat"};
  for (const std::string& name : gone) scratch.write(name, "partial");
  for (const std::string& name : kept) scratch.write(name, "kept");
  scratch.write(".write-Fr3sh1", "a writer at work", false);
  scratch.write(".write-Lock3d", "held");
  fs::create_directory(scratch.path / ".write-Fo1der");
  outside.write("target", "not ours");
  fs::create_symlink(outside.path / "target", scratch.path / ".write-L1nked");
  const int held = ::open((scratch.path / ".write-Lock3d").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(AtomicFile::removeLeftovers(scratch.path, targets), static_cast<int>(gone.size()));
  ::close(held);

  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert({".write-Fr3sh1", ".write-Lock3d", ".write-L1nked"});
  EXPECT_EQ(scratch.files(), expected);
  EXPECT_TRUE(fs::is_directory(scratch.path / ".write-Fo1der"));
  EXPECT_EQ(outside.read("target"), "not ours");
}

}  // namespace atomic_file_test
