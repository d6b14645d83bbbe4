/*
 * Exercises CJuceFileIO on a temporary data folder: scanning, raw reads, replacing writes, folder
 * operations and the import and export dialogs. openOn gives a reader over prepared text, and
 * ScriptedFileDialogs hands out queued answers and records what was asked. Writes go to a hidden
 * file that takes the target's name at Close, so tests check the disk before and after that call.
 * Relative paths are resolved inside the data folder, and those that would leave it must fail.
 */
#include "presets/CJuceFileIO.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>

#include "platform/gui/ScriptedFileDialogs.h"
#include "platform/os/AtomicFile.h"
#include "presets/DiskSteps.h"
#include "presets/NameFile.h"
#include "tests/presets/PresetTestFolder.h"

namespace c_juce_file_io_test {

class CJuceFileIOTest : public ::testing::Test {
 protected:
  std::unique_ptr<CJuceFileIO> openOn(const std::string& content) {
    folder.write("data.txt", content);
    auto io = std::make_unique<CJuceFileIO>(nullptr, &dialogs);
    EXPECT_EQ(io->Open("data.txt", "rt"), 0);
    return io;
  }
  PresetTestFolder folder;
  ScriptedFileDialogs dialogs;
};

TEST_F(CJuceFileIOTest, ScansTokensSeparatedByBytesOutside33To122) {
  auto io = openOn("one two");
  char buffer[256];
  EXPECT_EQ(io->ScanString(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(io->ScanString(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "two");
  // The last token needs no separator after it; the end of data is reported by the next call,
  // which also empties the buffer.
  EXPECT_EQ(io->ScanString(buffer, sizeof buffer), CCPFileIO::kEndOfData);
  EXPECT_STREQ(buffer, "");

  // The NUL after a stored name acts as a separator and does not become part of the token. The
  // explicit length keeps it in the file.
  io = openOn(std::string("Pad\0", 4));
  EXPECT_EQ(io->ScanString(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "Pad");

  // '{', '~', DEL, line breaks and non-ASCII bytes all separate.
  io = openOn("\n\t a{b~c\x7f" "d\xc3\xa9" "e");
  // The literal is split after \x7f and \xa9 because d and e are hex digits and would otherwise
  // join the escape.
  for (const char* expected : {"a", "b", "c", "d", "e"}) {
    EXPECT_EQ(io->ScanString(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, expected);
  }
}

TEST_F(CJuceFileIOTest, ATokenLongerThanTheBufferIsRefusedNotOverrun) {
  auto io = openOn("abcdefghij next");
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  // A size of 4 leaves room for three characters and the terminator, so "abc" fits and buffer[4]
  // keeps its X. Callers have to check the code, since the buffer holds a usable looking prefix.
  EXPECT_EQ(io->ScanString(buffer, 4), CCPFileIO::kTokenTooLong);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'X');
  EXPECT_EQ(io->ScanString(buffer, sizeof buffer), 0);  // the rest of the long token was skipped
  EXPECT_STREQ(buffer, "next");
}

TEST_F(CJuceFileIOTest, ScanFloatNeedsASeparatorAfterTheLastNumber) {
  float value = -1.0f;
  auto io = openOn("0.25 1.5");
  EXPECT_EQ(io->ScanFloat(&value), 0);
  EXPECT_FLOAT_EQ(value, 0.25f);
  // "1.5" ends the data with no separator, so it is not delivered and value keeps 0.25. ScanString
  // differs here, as it returns such a last token.
  EXPECT_EQ(io->ScanFloat(&value), CCPFileIO::kEndOfData);
  EXPECT_FLOAT_EQ(value, 0.25f);

  io = openOn("1.5\n");
  EXPECT_EQ(io->ScanFloat(&value), 0);
  EXPECT_FLOAT_EQ(value, 1.5f);
}

TEST_F(CJuceFileIOTest, ScanFloatIgnoresTheProcessLocale) {
  // German and French write a decimal comma, under which locale-aware parsing would stop "-2.75"
  // at the point. If neither locale is installed, setlocale returns null and changes nothing, and
  // the test runs under the current one.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (german == nullptr) german = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  auto io = openOn("-2.75 ");
  float value = 0.0f;
  EXPECT_EQ(io->ScanFloat(&value), 0);
  EXPECT_FLOAT_EQ(value, -2.75f);
  // setlocale acts on the whole process, so later tests would inherit the comma without this.
  std::setlocale(LC_NUMERIC, "C");
}

TEST_F(CJuceFileIOTest, ScanIntReadsTheNumberAtTheStartOfTheLine) {
  // Integers are read line by line: " 12 word" gives 12 and the rest of that line is consumed.
  auto io = openOn(" 12 word\n\n-7\nabc\n");
  int32_t value = 99;
  int64_t wide = 0;
  EXPECT_EQ(io->ScanInt(&value), 0);
  EXPECT_EQ(value, 12);
  // An empty line also gives kEndOfData and leaves value alone, though more data follows; the next
  // call reads -7.
  EXPECT_EQ(io->ScanInt(&value), CCPFileIO::kEndOfData);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(io->ScanLong(&wide), 0);
  EXPECT_EQ(wide, -7);
  // A line without a number succeeds and yields 0, so 0 may mean either "0" or text.
  EXPECT_EQ(io->ScanInt(&value), 0);
  EXPECT_EQ(value, 0);
}

TEST_F(CJuceFileIOTest, ReadAndCodesOfStreamsThatAreMissing) {
  auto io = openOn("abc");
  char bytes[4] = {};
  EXPECT_EQ(io->Read(bytes, 1, 2), 2);
  // One byte is left where two are asked for, and the result is the end code, not a count of 1.
  EXPECT_EQ(io->Read(bytes, 1, 2), CCPFileIO::kEndOfData);
  EXPECT_EQ(io->Close(), 0);
  EXPECT_EQ(io->GetStatus(), CJuceFileIO::kStatusClosed);
  EXPECT_EQ(io->Close(), CCPFileIO::kNothingOpen);
  char buffer[16];
  // Scanning a closed object gives kFailed, while one opened for writing, below, gives kNoStream.
  EXPECT_EQ(io->ScanString(buffer, sizeof buffer), CCPFileIO::kFailed);

  CJuceFileIO writer(nullptr, &dialogs);
  ASSERT_EQ(writer.Open("out.txt", "w"), 0);
  EXPECT_EQ(writer.Read(bytes, 1, 1), CCPFileIO::kNoStream);
  EXPECT_EQ(writer.ScanString(buffer, sizeof buffer), CCPFileIO::kNoStream);
  EXPECT_TRUE(writer.IsEof());
  EXPECT_EQ(writer.Close(), 0);

  CJuceFileIO missing(nullptr, &dialogs);
  EXPECT_EQ(missing.Open("absent.txt", "r"), CCPFileIO::kOpenFailed);
  // A failed Open leaves nothing behind that would need closing.
  EXPECT_EQ(missing.Close(), CCPFileIO::kNothingOpen);
}

TEST_F(CJuceFileIOTest, WriteModeReplacesTheFileThroughAHiddenFileBesideIt) {
  folder.write("name.txt", "old contents");
  CJuceFileIO io(nullptr, &dialogs);
  ASSERT_EQ(io.Open("name.txt", "w"), 0);
  ASSERT_EQ(io.Write("new", 1, 3), 0);
  // Until the close the target keeps its old contents and a hidden file waits beside it.
  EXPECT_EQ(folder.read("name.txt"), "old contents");
  int hidden = 0;
  // Adds one for each entry whose name is that of a temporary file; exactly one may exist while
  // the write is open.
  for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
    hidden += AtomicFile::isTemporaryName(entry.path().filename().string());
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(io.Close(), 0);
  EXPECT_EQ(folder.read("name.txt"), "new");

  // Opening for writing replaces the file even when nothing is written, so an open followed by a
  // close truncates it.
  ASSERT_EQ(io.Open("name.txt", "w"), 0);  // opened and closed at once: emptied
  EXPECT_EQ(io.Close(), 0);
  EXPECT_EQ(folder.read("name.txt"), "");
}

TEST_F(CJuceFileIOTest, AFailedWriteKeepsTheOldFileAndReportsFailure) {
  folder.write("keep.txt", "precious");
  // Makes the step that would put the new file in place fail. Write still succeeds because it goes
  // to the hidden file, so the failure appears at Close, whose result callers must check.
  DiskSteps::setHook([](DiskSteps::Kind kind) { return kind != DiskSteps::Kind::CommitFile; });
  CJuceFileIO io(nullptr, &dialogs);
  ASSERT_EQ(io.Open("keep.txt", "w"), 0);
  ASSERT_EQ(io.Write("garbage", 1, 7), 0);
  EXPECT_NE(io.Close(), 0);
  DiskSteps::setHook(nullptr);
  EXPECT_EQ(folder.read("keep.txt"), "precious");
  // A single entry remains, keep.txt, so the hidden file was removed after the failure.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 1);
}

TEST_F(CJuceFileIOTest, PathsThatLeaveTheDataFolderAreRefused) {
  folder.write("inside/file.txt", "x");
  CJuceFileIO io(nullptr, &dialogs);
  // The paths with a doubled slash or a "." part would stay inside the folder, yet they are
  // refused as well: a path has to be in its plain form.
  for (const char* path : {"/etc/passwd", "../outside.txt", "inside/../../x", "inside//file.txt",
                           "inside/./file.txt", ""}) {
    EXPECT_EQ(io.Open(path, "r"), CCPFileIO::kOpenFailed) << path;
    EXPECT_EQ(io.Open(path, "w"), CCPFileIO::kOpenFailed) << path;
    EXPECT_EQ(io.Delete(path), CCPFileIO::kFailed) << path;
    EXPECT_EQ(io.Rmdir(path), CCPFileIO::kFailed) << path;
  }
  // Mkdir and Rename take a single name besides the parent folder, so separators, dot names and
  // the empty name fail.
  for (const char* name : {"a/b", "..", ".", ""}) {
    EXPECT_EQ(io.Mkdir("inside", name), CCPFileIO::kFailed) << name;
    EXPECT_EQ(io.Rename("inside", "file.txt", name), CCPFileIO::kFailed) << name;
  }
  // The old name follows the same rule as the new one.
  EXPECT_EQ(io.Rename("inside", "../inside", "x"), CCPFileIO::kFailed);
  EXPECT_TRUE(folder.exists("inside/file.txt"));
}

// A leading '~' is an ordinary name here, never a home folder nor the working folder. The folder
// is made first and checked, so that nothing is written outside when names do escape.
TEST_F(CJuceFileIOTest, NamesStartingWithATildeStayInTheDataFolder) {
  CJuceFileIO io(nullptr, &dialogs);
  folder.write("save/P0/NomPreset", "x");
  for (const std::string name : {"~", "~0", "~root"}) {
    // An empty parent stands for the data folder itself, unlike the empty path that Open and
    // Delete refuse.
    ASSERT_EQ(io.Mkdir("", name.c_str()), 0) << name;
    ASSERT_TRUE(std::filesystem::is_directory(folder.at(name))) << name;
    ASSERT_EQ(io.Open((name + "/file").c_str(), "w"), 0) << name;
    ASSERT_EQ(io.Write("data", 1, 4), 0);
    ASSERT_EQ(io.Close(), 0);
    EXPECT_EQ(folder.read(name + "/file"), "data") << name;
    EXPECT_TRUE(NameFile::exists(nullptr, name + "/file")) << name;
    EXPECT_EQ(io.Delete((name + "/file").c_str()), 0) << name;
    EXPECT_EQ(io.Rmdir(name.c_str()), 0) << name;
    EXPECT_FALSE(folder.exists(name)) << name;
  }
  // Renames to a tilde name and back, which shows that such names work on both sides of Rename.
  EXPECT_EQ(io.Rename("save", "P0", "~1"), 0);
  EXPECT_EQ(folder.read("save/~1/NomPreset"), "x");
  EXPECT_EQ(io.Rename("save", "~1", "P0"), 0);
  EXPECT_EQ(folder.read("save/P0/NomPreset"), "x");
}

TEST_F(CJuceFileIOTest, FolderOperations) {
  CJuceFileIO io(nullptr, &dialogs);
  EXPECT_EQ(io.Mkdir("", "save"), 0);
  EXPECT_EQ(io.Mkdir("save", "P0"), 0);
  folder.write("save/P0/NomPreset", "x");
  folder.write("save/P1/NomPreset", "y");
  EXPECT_EQ(io.GetNbDir("save"), 2);
  EXPECT_EQ(io.Rename("save", "P0", "P1"), CCPFileIO::kFailed);  // never overwrites
  EXPECT_EQ(io.Rename("save", "P0", "P2"), 0);
  EXPECT_EQ(folder.read("save/P2/NomPreset"), "x");
  // P2 still contains NomPreset, so Rmdir removes a folder together with its contents.
  EXPECT_EQ(io.Rmdir("save/P2"), 0);
  EXPECT_FALSE(folder.exists("save/P2"));
  EXPECT_EQ(io.Delete("save/P1/NomPreset"), 0);
  EXPECT_EQ(io.Delete("save/P1/NomPreset"), CCPFileIO::kFailed);
}

TEST_F(CJuceFileIOTest, ListsReportEveryEntryButCopyOnlyWhatFits) {
  for (int n = 0; n < 300; ++n) folder.write("many/f" + std::to_string(n), "");
  folder.write("many/.hidden", "");
  // The '?' marks a buffer that was not filled. It fails the check on the first character below,
  // so the loop proves that 256 names were copied. Storage must not be resized afterwards, as
  // names points into it.
  std::vector<std::array<char, CCPFileIO::kListNameSize>> storage(256, {'?', '\0'});
  std::vector<char*> names;
  for (auto& buffer : storage) names.push_back(buffer.data());
  CJuceFileIO io(nullptr, &dialogs);
  // The result counts the entries found, 300 plus the hidden one, and not the 256 copied; a caller
  // has to limit its own loop to the size it passed.
  EXPECT_EQ(io.GetFileList("many", 256, names.data()), 301);
  EXPECT_EQ(io.GetNbFiles("many"), 301);
  EXPECT_EQ(io.GetNbDir("many"), 0);
  for (char* name : names) EXPECT_TRUE(name[0] == 'f' || name[0] == '.') << name;
  EXPECT_EQ(io.GetFileList("many", 256, nullptr), CCPFileIO::kNoStream);
}

TEST_F(CJuceFileIOTest, ExportDialogForcesTheExtensionAndAsksBeforeReplacing) {
  const std::string base = folder.root().string();
  folder.write("exists.korbank2", "old");
  // Answers are used in order. A replace answer follows a file answer where the final name exists:
  // "typed" is new and asks nothing, while "typed.txt" becomes typed.korbank2, which exists by
  // then.
  dialogs.answerFile(base + "/typed");
  dialogs.answerFile(base + "/typed.txt");
  dialogs.answerReplace(true);
  dialogs.answerFile(base + "/exists");
  dialogs.answerReplace(false);
  dialogs.answerFile(base + "/exists.korbank2");
  dialogs.answerReplace(true);
  dialogs.answerCancelFile();

  CJuceFileIO io(nullptr, &dialogs);
  ASSERT_EQ(io.NewWithFileDialog("Bank", nullptr, nullptr), 0);
  io.Write("a", 1, 1);
  EXPECT_EQ(io.Close(), 0);
  EXPECT_EQ(folder.read("typed.korbank2"), "a");
  ASSERT_EQ(io.NewWithFileDialog("Bank", nullptr, nullptr), 0);
  // Closing without a write still replaces the "a" of the first export with an empty file.
  EXPECT_EQ(io.Close(), 0);
  EXPECT_TRUE(folder.exists("typed.korbank2"));
  EXPECT_FALSE(folder.exists("typed.txt"));

  EXPECT_EQ(io.NewWithFileDialog("Bank", nullptr, nullptr), CCPFileIO::kFailed);  // "Cancel"
  EXPECT_EQ(folder.read("exists.korbank2"), "old");
  ASSERT_EQ(io.NewWithFileDialog("Bank", nullptr, nullptr), 0);  // "Replace"
  EXPECT_EQ(folder.read("exists.korbank2"), "old");  // replaced only when complete
  io.Write("new", 1, 3);
  EXPECT_EQ(io.Close(), 0);
  EXPECT_EQ(folder.read("exists.korbank2"), "new");
  EXPECT_EQ(io.NewWithFileDialog("Bank", nullptr, nullptr), CCPFileIO::kFailed);

  const auto& asked = dialogs.questions();
  // Five file dialogs and three replace questions. They alternate after the first, which places
  // the replace questions at 2, 4 and 6.
  ASSERT_EQ(asked.size(), 8u);
  EXPECT_EQ(asked[0].title, "Please select the file you want to export...");
  EXPECT_EQ(asked[0].detail, "*.korbank2");
  EXPECT_EQ(asked[2].title, "typed.korbank2 already exists. Do you want to replace it ?");
  EXPECT_EQ(asked[4].title, "exists.korbank2 already exists. Do you want to replace it ?");
  EXPECT_EQ(asked[4].detail,
            "A file or folder with the same name already exists. Replacing it will overwrite its contents.");
}

TEST_F(CJuceFileIOTest, ImportDialogOffersBothBankExtensions) {
  // The current extension also offers the .korbank files; other extensions stand alone.
  EXPECT_EQ(CJuceFileIO::ImportPatterns(".korbank2"), "*.korbank2;*.korbank");
  EXPECT_EQ(CJuceFileIO::ImportPatterns(".bnk"), "*.bnk");
  folder.write("in.korbank", "KORV");
  dialogs.answerFile(folder.at("in.korbank").string());
  dialogs.answerCancelFile();
  CJuceFileIO io(nullptr, &dialogs);
  // With no extension given the default patterns apply, as the recorded detail below shows, and
  // the picked .korbank file is opened for reading.
  ASSERT_EQ(io.OpenWithFileDialog(nullptr, nullptr, nullptr, nullptr), 0);
  char buffer[8];
  EXPECT_EQ(io.ScanString(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "KORV");
  io.Close();
  EXPECT_EQ(io.OpenWithFileDialog(nullptr, nullptr, nullptr, nullptr), CCPFileIO::kFailed);
  EXPECT_EQ(dialogs.questions()[0].title, "Please select the file you want to import...");
  EXPECT_EQ(dialogs.questions()[0].detail, "*.korbank2;*.korbank");
}

}  // namespace c_juce_file_io_test
