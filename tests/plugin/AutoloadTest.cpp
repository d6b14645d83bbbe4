/*
 * Puts exchange files into the autoload folder of a test library, runs the import that a start
 * makes, and checks which banks the tree then holds and what was logged. The fixture exports banks
 * A and X and then takes X out of the tree, so that A's file holds a known bank and X's a new one.
 * Most outcomes are read through bankNames and loadLog.
 */
#include "plugin/AutoloaderSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "NavigationTestHarness.h"
#include "platform/gui/ScriptedFileDialogs.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/os/Utf8Bytes.h"
#include "plugin/BankTransfer.h"
#include "presets/CJuceFileIO.h"
#include "tests/presets/ExchangeFiles.h"
#include "tests/support/ScopedEnvironment.h"

namespace autoload_test {

class AutoloadTest : public ::testing::Test {
 protected:
  // Banks A and X on disk, each exported into the autoload folder; `xFileName` names X's file.
  void prepareExchangeFiles(const std::string& xFileName) {
    h.folder.bank(0, "A");
    h.folder.subBank(0, 0, "S");
    h.folder.preset(0, 0, 0, "P", "FINE_TUNE_OSC1 0.25\n");
    h.folder.bank(1, "X");
    h.folder.subBank(1, 0, "T");
    h.folder.preset(1, 0, 0, "Q", "FINE_TUNE_OSC1 0.75\n");
    h.openTree();
    std::filesystem::create_directories(h.folder.at("autoload"));
    exportBank(0, "A.korbank2");
    exportBank(1, xFileName);
    // X, at index 1, can go only now: its export above had to select a preset in it.
    h.tree()->SuprimeRepertoireFichier(1);
  }

  void exportBank(int64_t bank, const std::string& name) {
    // ExportBank is given no index: the selection decides which bank is written.
    h.navigation.SetIndicePreset(bank, 0, 0);
    CJuceFileIO io(nullptr);
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_EQ(io.OpenAbsolute(h.folder.at("autoload/" + name).c_str(), "wb"), 0);
    ASSERT_EQ(transfer.ExportBank(&io), 0);
    ASSERT_EQ(io.Close(), 0);
  }

  // What a start's autoload writes in the developers' log.
  std::string loadLog() {
    const ScopedEnvironment shown(DiagnosticLog::kVariable, "1");
    // The capture spans the load alone, so that callers can compare the whole text.
    testing::internal::CaptureStderr();
    transfer.loadNewBanksIfNeeded();
    return testing::internal::GetCapturedStderr();
  }

  std::vector<std::string> bankNames() {
    std::vector<std::string> names;
    for (int i = 0; i < h.tree()->GetNbBank(); ++i) names.push_back(h.tree()->lectureNomFichier(i));
    return names;
  }

  NavigationTestHarness h;
  ScriptedFileDialogs dialogs;
  // Declared after the harness and the dialogs, since members are built in that order and this one
  // is built from both.
  BankTransfer transfer{h.navigation, nullptr, dialogs};
};

TEST_F(AutoloadTest, TheFolderIsTheDataFoldersAutoload) {
  EXPECT_EQ(transfer.getAutoLoadPath(), (DataFolder::path() / "autoload").string() + "/");
}

TEST_F(AutoloadTest, NothingHappensWithoutTheFolder) {
  h.folder.bank(0, "A");
  h.folder.subBank(0, 0, "S");
  h.folder.preset(0, 0, 0, "P");
  h.openTree();
  // Taken once the tree is open, so that whatever opening it writes stays out of the comparison.
  const std::string before = h.folder.snapshot();
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(h.folder.snapshot(), before);
}

TEST_F(AutoloadTest, OnlyBanksTheTreeDoesNotKnowAreImported) {
  // X's file is called B here: the bank must come in under its own name, not the file's.
  prepareExchangeFiles("B.korbank2");
  h.folder.write("autoload/notes.txt", "not a bank");
  h.folder.write("autoload/broken.korbank2", "garbage");
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A", "X"}));
  h.navigation.SetIndicePreset(1, 0, 0);
  // 0.75 is X's value and 0.25 is A's, so this shows that X's content came in and not just its
  // name.
  EXPECT_EQ(h.word(ParamId::FINE_TUNE_OSC1), 0.75f);
}

TEST_F(AutoloadTest, ABankIsImportedOnceOverTwoStartsWhateverItsFileIsCalled) {
  prepareExchangeFiles("A-renamed.korbank2");
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A", "X"}));
  h.openTree();  // the next start reads the tree from disk
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A", "X"}));
}

TEST_F(AutoloadTest, AFileRewrittenSinceAnEarlierStartIsReadAgain) {
  // Two banks whose exchange files have the same size: only the file's time tells them apart.
  prepareExchangeFiles("X.korbank2");
  // This second file is made only to compare sizes, and is removed before the load.
  exportBank(0, "Y.korbank2");
  const std::filesystem::path file = h.folder.at("autoload/X.korbank2");
  const std::filesystem::path other = h.folder.at("autoload/Y.korbank2");
  ASSERT_EQ(std::filesystem::file_size(file), std::filesystem::file_size(other));
  std::filesystem::remove(other);
  transfer.loadNewBanksIfNeeded();
  ASSERT_EQ(bankNames(), (std::vector<std::string>{"A", "X"}));
  // Bank A's file under X's name, one second newer, the bank X gone from the tree.
  const auto written = std::filesystem::last_write_time(file);
  std::filesystem::remove(file);
  exportBank(0, "X.korbank2");
  // Set by hand, because a rewrite within the clock's resolution could leave the same time on the
  // file.
  std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
  h.tree()->SuprimeRepertoireFichier(1);
  transfer.loadNewBanksIfNeeded();
  // Read anew, the file holds A, which the tree knows, so nothing is added. A result remembered
  // from the first load would name X, which the tree now lacks.
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A"}));
}

TEST_F(AutoloadTest, AFileThatCannotBeImportedIsNamedWithTheReasonAndTheGoodOnesAreImported) {
  prepareExchangeFiles("X.korbank2");
  const auto rec = exchangeRecord;
  const std::string header = rec("KORV", "0000") + rec("BANK", "Cut") + rec("NBSB", "01");
  struct Case {
    std::string name;  // in the autoload folder
    const char* reason;
  };
  std::vector<Case> cases = {
      {"Latin\xe9.korbank2", "the name is not valid UTF-8"},
      {"dangling.korbank2", "No such file or directory"},
      {"fifo.korbank2", "not a regular file"},
      {"garbage.korbank2", "not a whole bank exchange file"},
      {"cut.korbank2", "not a whole bank exchange file"},
  };
  // The content is X's good file, so only the name can be at fault: the byte E9 opens a longer
  // UTF-8 sequence, which a full stop cannot continue.
  h.folder.write("autoload/Latin\xe9.korbank2", h.folder.read("autoload/X.korbank2"));
  std::filesystem::create_symlink("gone.korbank2", h.folder.at("autoload/dangling.korbank2"));
  // Opening a FIFO to read normally waits for a writer, so a load that tried it would hang here
  // instead of logging a reason.
  ASSERT_EQ(::mkfifo(h.folder.at("autoload/fifo.korbank2").c_str(), 0644), 0);
  h.folder.write("autoload/garbage.korbank2", "not a bank");
  // Starts with well-formed records and then breaks off, yet is reported with the same reason as
  // plain garbage.
  h.folder.write("autoload/cut.korbank2", header + rec("SBNK", "Pads"));
  // Root reads any file.
  if (geteuid() != 0) {
    h.folder.write("autoload/locked.korbank2", header);
    ASSERT_EQ(::chmod(h.folder.at("autoload/locked.korbank2").c_str(), 0), 0);
    cases.push_back({"locked.korbank2", "cannot be opened"});
  }

  const std::string log = loadLog();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A", "X"}));
  std::string lines;
  for (const Case& c : cases) {
    const std::string line = "autoload: skipped " + h.folder.at("autoload/").string() + Utf8Bytes::printable(c.name) +
                             ": " + c.reason + "\n";
    EXPECT_NE(log.find(line), std::string::npos) << line << "in\n" << log;
    lines += line;
  }
  // Each expected line was found above, so equal lengths mean that nothing else was logged. The
  // order of the lines is left open, as it may follow the directory's.
  EXPECT_EQ(log.size(), lines.size()) << log;
}

TEST_F(AutoloadTest, AnAutoloadFolderThatCannotBeReadIsNamedAndNothingIsImported) {
  h.openTree();
  const std::string folder = transfer.getAutoLoadPath();
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;  // nullptr: nothing to say
  };
  // Root gets past file modes, so for root the closed folder reads as an empty one and nothing is
  // logged.
  const Case cases[] = {
      {"missing", [] {}, nullptr},
      {"a file in its place", [&] { h.folder.write("autoload", "not a folder"); }, "Not a directory"},
      {"a dangling link in its place",
       [&] { std::filesystem::create_symlink("gone", h.folder.at("autoload")); }, nullptr},
      {"closed to all", [&] { std::filesystem::create_directories(folder); ::chmod(folder.c_str(), 0); },
       geteuid() == 0 ? nullptr : "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Clears whatever the previous case left under this name, be it a file, a link or a folder.
    std::filesystem::remove_all(h.folder.at("autoload"), ignored);
    c.make();
    const std::string log = loadLog();
    // EXPECT and not ASSERT, so that a mismatch still reaches the chmod below, without which the
    // closed folder could not be listed.
    EXPECT_EQ(log, c.reason == nullptr ? "" : "autoload: cannot read the folder " + folder + ": " + c.reason + "\n");
    ::chmod(folder.c_str(), 0755);
  }
  EXPECT_TRUE(bankNames().empty());
}

}  // namespace autoload_test
