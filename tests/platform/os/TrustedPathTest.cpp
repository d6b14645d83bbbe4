// A file counts as trusted only when no account but root and the user could have put it where it
// is or changed it, links followed.
#include "platform/os/TrustedPath.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace trusted_path_test {

namespace fs = std::filesystem;

// An account other than root and the one running the tests.
constexpr uid_t kOtherAccount = 65534;

// A private folder of the test's own below TMPDIR (mode 0700, as mkdtemp makes it), so that only
// the folders above it, the system's, come from outside.
class TrustedPathTest : public ::testing::Test {
 public:
  TrustedPathTest() {
    // mkdtemp fills in the X's in place, so the pattern has to be a string that can be written.
    std::string pattern = (fs::temp_directory_path() / "korvana-trusted-XXXXXX").string();
    base_ = mkdtemp(pattern.data());
  }
  ~TrustedPathTest() override {
    // With an error code remove_all reports failure instead of throwing, and an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  // The mode is set by chmod after creation, since the umask would otherwise take bits such as
  // group write away. create_directories accepts a folder that exists, so a second call on a
  // parent just changes its mode; several cases below use that.
  fs::path folder(const fs::path& relative, mode_t mode = 0755) const {
    fs::create_directories(base_ / relative);
    ::chmod((base_ / relative).c_str(), mode);
    return base_ / relative;
  }
  // The folder must exist already, as the stream does not create it. As with folders, chmod makes
  // the mode independent of the umask.
  fs::path file(const fs::path& relative, mode_t mode = 0644) const {
    std::ofstream(base_ / relative) << "bank";
    ::chmod((base_ / relative).c_str(), mode);
    return base_ / relative;
  }
  // The target is stored as given. A relative one counts from the folder that holds the link, and
  // it need not exist.
  fs::path link(const fs::path& relative, const fs::path& target) const {
    fs::create_symlink(target, base_ / relative);
    return base_ / relative;
  }
  // lchown changes a link itself and not what it points to. Giving a file to another account takes
  // root, so cases that call this set changesOwner.
  void giveAway(const fs::path& relative) const { ASSERT_EQ(::lchown((base_ / relative).c_str(), kOtherAccount, kOtherAccount), 0); }

  fs::path base_;
};

// Each case builds its files below a folder of one letter, so that modes and owners set for one
// case cannot affect another. The expected text names the one entry at fault, which may be a
// folder above the file or a place a link leads to.
TEST_F(TrustedPathTest, OnlyWhatNoOtherAccountCanChangeOnTheWayToTheFileIsTrusted) {
  struct Case {
    const char* what;
    std::function<fs::path(const TrustedPathTest&)> make;  // makes the case below its own folder
    const char* fault;  // "": trusted; else "ENTRY: REASON", the entry relative to the case's folder
    bool changesOwner = false;  // which needs root
    // Cases that name no user are checked for the account running the tests.
    uid_t user = geteuid();
  };
  const Case cases[] = {
      {"the user's file in the user's folder", [](auto& t) { t.folder("a/share"); return t.file("a/share/bank"); }, ""},
      {"another account's file, checked for that account",
       [](auto& t) {
         t.folder("b/share");
         // Folder and file both go to the account that the check is made for, so what counts is
         // the user passed in and not the one running the test.
         t.giveAway("b/share");
         t.file("b/share/bank");
         t.giveAway("b/share/bank");
         return t.base_ / "b/share/bank";
       },
       "", true, kOtherAccount},
      {"another account's file",
       [](auto& t) {
         t.folder("c/share");
         t.file("c/share/bank");
         t.giveAway("c/share/bank");
         return t.base_ / "c/share/bank";
       },
       "share/bank: belongs to another account", true},
      {"a folder of another account on the way",
       [](auto& t) {
         t.folder("d/prefix/share");
         // Only the upper folder changes hands. The share folder and the file stay with the user,
         // yet the owner of a folder above can swap what lies in it.
         t.giveAway("d/prefix");
         return t.file("d/prefix/share/bank");
       },
       "prefix: belongs to another account", true},
      {"a file others may write", [](auto& t) { t.folder("e/share"); return t.file("e/share/bank", 0646); },
       "share/bank: other accounts may write it"},
      {"a file the group may write", [](auto& t) { t.folder("f/share"); return t.file("f/share/bank", 0664); },
       "share/bank: other accounts may write it"},
      {"its folder world-writable", [](auto& t) { t.folder("g/share", 0777); return t.file("g/share/bank"); },
       "share: other accounts may write in it"},
      {"its folder world-writable with the sticky bit",
       [](auto& t) { t.folder("h/share", 01777); return t.file("h/share/bank"); },
       "share: other accounts may write in it"},
      {"a folder above group-writable",
       [](auto& t) {
         t.folder("i/prefix/share");
         // Made after the deeper folder, to change the mode of a parent that the first call
         // created with the default one.
         t.folder("i/prefix", 0775);
         return t.file("i/prefix/share/bank");
       },
       "prefix: other accounts may write in it"},
      {"a folder above world-writable with the sticky bit",
       [](auto& t) {
         t.folder("j/tmp/share");
         // The sticky bit keeps other accounts from renaming or deleting an entry they do not own,
         // so it is enough on a folder above. The case before with 01777 on the file's own folder
         // is still refused.
         t.folder("j/tmp", 01777);
         return t.file("j/tmp/share/bank");
       },
       ""},
      {"another account's link in a folder with the sticky bit",
       [](auto& t) {
         t.folder("k/share");
         t.file("k/share/bank");
         t.folder("k/tmp", 01777);
         t.link("k/tmp/share", "../share");
         // The folder's sticky bit is no help here, because the link belongs to the other account,
         // which may replace it at will.
         t.giveAway("k/tmp/share");
         return t.base_ / "k/tmp/share/bank";
       },
       "tmp/share: belongs to another account", true},
      {"a link to a bank in a world-writable folder",
       [](auto& t) {
         t.folder("l/share");
         t.folder("l/open", 0777);
         t.file("l/open/bank");
         // The target counts from l/share and leads to l/open/bank. The folder at the end of the
         // link is judged, not just the one where the link lies.
         return t.link("l/share/bank", "../open/bank");
       },
       "open: other accounts may write in it"},
      {"a link in a world-writable folder to a trusted bank",
       [](auto& t) {
         t.folder("m/share");
         t.file("m/share/bank");
         t.folder("m/open", 0777);
         // The reverse of the case before: the bank at the end has no fault, but anyone who may
         // write in the link's folder could point the link elsewhere.
         return t.link("m/open/bank", (t.base_ / "m/share/bank"));
       },
       "open: other accounts may write in it"},
      {"a trusted folder reached through links, and back up",
       [](auto& t) {
         t.folder("n/real/korvanav2");
         t.file("n/real/korvanav2/bank");
         t.folder("n/prefix");
         // The target goes through x and back up, so it means n/real. The folder x is made only
         // afterwards, but it must exist by the time the path is resolved.
         t.link("n/prefix/share", "../real/x/..");
         t.folder("n/real/x");
         // With the link followed and the dots resolved, this is n/real/korvanav2/bank.
         return t.base_ / "n/prefix/share/./korvanav2/../korvanav2/bank";
       },
       ""},
      {"a dangling link", [](auto& t) { t.folder("o/share"); return t.link("o/share/bank", "gone"); },
       "share/gone: No such file or directory"},
      {"a folder in the file's place", [](auto& t) { return t.folder("p/share/bank"); },
       "share/bank: not a regular file"},
      {"a file in a folder's place",
       [](auto& t) {
         t.folder("q");
         t.file("q/share");
         return t.base_ / "q/share/bank";
       },
       "share: not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changing owners needs root, so for other users these cases are passed over and the rest
    // still run.
    if (c.changesOwner && geteuid() != 0) continue;
    const fs::path file = c.make(*this);
    const std::string problem = TrustedPath::problem(file, c.user);
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(problem, "");
    } else {
      // The first part of the path below base_ is the case's letter. For a file at c/share/bank
      // the folder is base_/c, and "share/bank: belongs to another account" is put after it to
      // give the full message.
      const fs::path caseFolder = base_ / *file.lexically_relative(base_).begin();
      EXPECT_EQ(problem, (caseFolder / c.fault).string());
    }
  }
}

TEST_F(TrustedPathTest, ARelativePathOrAFolderIsNotATrustedFile) {
  const fs::path share = folder("share");
  EXPECT_EQ(TrustedPath::problem("share/bank"), "share/bank: not an absolute path");
  // A path ending in ".." names no file, and the message repeats it as given, without resolving
  // it.
  EXPECT_EQ(TrustedPath::problem(share / ".."), (share / "..").string() + ": not a file");
  EXPECT_EQ(TrustedPath::problem(share), share.string() + ": not a regular file");
}

}  // namespace trusted_path_test
