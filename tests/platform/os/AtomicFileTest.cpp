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
      if (!entry.is_directory()) found.insert(fs::relative(entry.path(), path).string());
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

// Hidden files of writers that are gone go; everything else stays: the library's own files,
// names that only look alike, a file that changed after this process started, a file that a
// writer still holds, and what lies deeper than asked or behind a link.
TEST(AtomicFileTest, LeftoversOfWritersThatAreGoneAreRemoved) {
  Scratch scratch;
  Scratch outside;
  const std::vector<std::string> gone = {
      ".write-Ab12Cd", ".ambt_temp1a2b3c4d.dat", "save/..renumbering_temp3f2a", "save/P0/.NomPreset_tempdeadbeef",
      "save/P0/B0/I0/.Parametres_temp12ab", "save/.presetCache_temp9.dat", "control/.write-zzzzzz"};
  const std::vector<std::string> kept = {
      "ambt.dat", ".library.lock", "save/.renumbering", "save/P0/NomPreset", "save/P0/B0/I0/Parametres",
      ".write-", ".write-toolong1", "x_temp12", ".x_tempXYZ", ".a_temp123456789", ".b_temp12.c.d",
      "save/P0/B0/I0/deeper/.write-Ab12Cd", "link/.write-Ab12Cd"};
  for (const std::string& name : gone) scratch.write(name, "partial");
  for (const std::string& name : kept) {
    if (!name.starts_with("link/")) scratch.write(name, "kept");
  }
  scratch.write("fresh/.write-Fr3sh1", "a writer at work", false);
  scratch.write(".write-Lock3d", "held");
  outside.write(".write-Ab12Cd", "not ours");
  fs::create_directory_symlink(outside.path, scratch.path / "link");
  const int held = ::open((scratch.path / ".write-Lock3d").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  EXPECT_EQ(AtomicFile::removeLeftovers(scratch.path, 4), static_cast<int>(gone.size()));
  ::close(held);

  std::set<std::string> expected = {"fresh/.write-Fr3sh1", ".write-Lock3d"};
  for (const std::string& name : kept) {
    if (!name.starts_with("link/")) expected.insert(name);
  }
  EXPECT_EQ(scratch.files(), expected);
  EXPECT_EQ(outside.read(".write-Ab12Cd"), "not ours");
}

}  // namespace atomic_file_test
