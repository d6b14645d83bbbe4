#include "plugin/AutoloaderSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "NavigationTestHarness.h"
#include "platform/gui/ScriptedFileDialogs.h"
#include "platform/os/DataFolder.h"
#include "plugin/BankTransfer.h"
#include "presets/CJuceFileIO.h"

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
    h.tree()->SuprimeRepertoireFichier(1);
  }

  void exportBank(int64_t bank, const std::string& name) {
    h.navigation.SetIndicePreset(bank, 0, 0);
    CJuceFileIO io(nullptr);
    ASSERT_EQ(io.OpenAbsolute(h.folder.at("autoload/" + name).c_str(), "wb"), 0);
    ASSERT_EQ(transfer.ExportBank(&io), 0);
    ASSERT_EQ(io.Close(), 0);
  }

  std::vector<std::string> bankNames() {
    std::vector<std::string> names;
    for (int i = 0; i < h.tree()->GetNbBank(); ++i) names.push_back(h.tree()->lectureNomFichier(i));
    return names;
  }

  NavigationTestHarness h;
  ScriptedFileDialogs dialogs;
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
  const std::string before = h.folder.snapshot();
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(h.folder.snapshot(), before);
}

TEST_F(AutoloadTest, OnlyBanksTheTreeDoesNotKnowAreImported) {
  prepareExchangeFiles("B.korbank2");
  h.folder.write("autoload/notes.txt", "not a bank");
  h.folder.write("autoload/broken.korbank2", "garbage");
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A", "X"}));
  h.navigation.SetIndicePreset(1, 0, 0);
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
  std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
  h.tree()->SuprimeRepertoireFichier(1);
  transfer.loadNewBanksIfNeeded();
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"A"}));
}

}  // namespace autoload_test
