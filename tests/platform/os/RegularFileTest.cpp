// Reading files that may not be files, and checking bytes before anything decodes them.
#include "platform/os/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/FolderListing.h"
#include "platform/os/Utf8Bytes.h"

namespace regular_file_test {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "korvana-os-XXXXXX").string();
    // mkdtemp puts the real name in place of the X's, inside the string's own buffer.
    path = ::mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

TEST(RegularFileTest, OnlyRegularFilesWithinTheCapAreRead) {
  Scratch scratch;
  std::ofstream(scratch.path / "small") << "hello";
  // One byte more than the cap of 100 that the reads below pass.
  std::ofstream(scratch.path / "large") << std::string(101, 'x');
  // Opening a fifo for reading normally waits for a writer, and there is none here: a reader that
  // opened it plainly would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((scratch.path / "fifo").c_str(), 0600), 0);
  fs::create_directory(scratch.path / "folder");
  fs::create_symlink(scratch.path / "small", scratch.path / "link");
  struct Case {
    const char* name;
    RegularFile::Links links;
    RegularFile::Status status;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"small", RegularFile::Links::Follow, RegularFile::Status::Ok, "hello"},
      {"large", RegularFile::Links::Follow, RegularFile::Status::TooLarge, ""},
      {"fifo", RegularFile::Links::Follow, RegularFile::Status::NotRegular, ""},
      {"folder", RegularFile::Links::Follow, RegularFile::Status::NotRegular, ""},
      {"missing", RegularFile::Links::Follow, RegularFile::Status::CannotOpen, ""},
      {"link", RegularFile::Links::Follow, RegularFile::Status::Ok, "hello"},
      {"link", RegularFile::Links::Refuse, RegularFile::Status::CannotOpen, ""},
  };
  for (const Case& c : cases) {
    // Text from before the call must not survive a failed read: each refused case expects the
    // content to be empty, not "stale".
    std::string content = "stale";
    // The same link is read twice in the table: with Follow it gives the content of its target,
    // with Refuse it fails at opening, with the status a missing file has.
    EXPECT_EQ(RegularFile::read(scratch.path / c.name, 100, content, c.links), c.status) << c.name;
    EXPECT_EQ(content, c.content) << c.name;
  }
  EXPECT_TRUE(RegularFile::isReadable(scratch.path / "small"));
  EXPECT_FALSE(RegularFile::isReadable(scratch.path / "fifo"));
}

TEST(RegularFileTest, Utf8IsCheckedByteForByte) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Being made of high bytes is not enough to be valid. Among the refused cases are a sequence cut
  // short, characters written with more bytes than they need, a surrogate, a value above U+10FFFF
  // and a continuation byte without a lead.
  const std::vector<Case> cases = {
      {"plain", true},          {"caf\xc3\xa9", true},        {"\xf0\x9f\x8e\xb9", true},
      {"\xc3", false},          {"\xc0\xaf", false},          {"\xe0\x80\xaf", false},
      {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false},  {"\x80", false},
      {"\xf4\xff\xdf\xc0\x41\xfe\x80\xff\xc3\xff\xf5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Bytes::isValid(c.bytes), c.valid) << Utf8Bytes::printable(c.bytes);
  // Bytes that cannot be shown become a backslash, an x and two hex digits. The line end is
  // escaped too, so the result stays on one line.
  EXPECT_EQ(Utf8Bytes::printable("a\xff\n"), "a\\xff\\x0a");
}

TEST(RegularFileTest, TheLastUtf8CharacterGoesWithAllItsBytes) {
  // The literal with a letter after the escape is in two parts because a hex escape takes every
  // hex digit that follows, and "a" is one. Removal goes by character: "caf" plus a two-byte
  // letter loses two bytes, the four-byte case loses four, and empty text stays empty.
  const std::pair<std::string, std::string> cases[] = {
      {"ab", "a"}, {"caf\xc3\xa9", "caf"}, {"\xc3\xa9" "a", "\xc3\xa9"}, {"a\xf0\x9f\x8e\xb9", "a"}, {"", ""},
  };
  for (const auto& [before, after] : cases) {
    std::string text = before;
    Utf8Bytes::removeLastCharacter(text);
    EXPECT_EQ(text, after) << Utf8Bytes::printable(before);
  }
}

TEST(RegularFileTest, ListingsLeaveOutNamesThatAreNotUtf8) {
  Scratch scratch;
  std::ofstream(scratch.path / "good.xml") << "";
  // The byte 0xff never occurs in UTF-8. Such a name is dropped from the list without making the
  // folder count as unreadable.
  std::ofstream(scratch.path / "bad\xff.xml") << "";
  fs::create_directory(scratch.path / "sub");
  const FolderListing::Result files = FolderListing::list(scratch.path, FolderListing::Kind::Files);
  EXPECT_TRUE(files.folderReadable);
  // "sub" is missing as well, because Files leaves folders out; the next check asks for Folders
  // and gets only that.
  EXPECT_EQ(files.names, std::vector<std::string>{"good.xml"});
  EXPECT_EQ(FolderListing::list(scratch.path, FolderListing::Kind::Folders).names, std::vector<std::string>{"sub"});
  // An absent folder is told apart from an empty one by folderReadable, not by the names.
  EXPECT_FALSE(FolderListing::list(scratch.path / "none", FolderListing::Kind::Everything).folderReadable);
}

}  // namespace regular_file_test
