/*
 * Exercises the loading of banks that come with an installation: which share folder belongs to a
 * plug-in module, and what a start takes from that folder into the preset tree, the user's record
 * file and the diagnostic log. share() and ship() build a throwaway installation, and start()
 * plays one plug-in start on it with a tree of its own. The user's data folder must be chosen
 * before start() runs, since what one start leaves there affects the next.
 */
#include "plugin/ShippedBanks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/DataFolder.h"
#include "platform/os/DiagnosticLog.h"
#include "presets/FactoryBanks.h"
#include "presets/PresetTree.h"
#include "tests/presets/ExchangeFiles.h"
#include "tests/presets/PresetTestFolder.h"
#include "tests/support/ScopedEnvironment.h"

namespace shipped_banks_test {

namespace fs = std::filesystem;

// An account other than root and the one running the tests.
constexpr uid_t kOtherAccount = 65534;

TEST(ShippedBanksTest, OnlyAPlugInOfAnInstallationsLibVstFolderHasBanksBesideIt) {
  struct Case {
    const char* module;
    const char* folder;  // empty: none
  };
  // The module must lie directly in lib/vst; those two folders come off and share/korvanav2 goes
  // on what is left. So /opt/korvana/lib/vst/Korvanav2Efx.so gives /opt/korvana, then
  // /opt/korvana/share/korvanav2. A module one folder deeper, or in lib without vst, gives an
  // empty path.
  const Case cases[] = {
      {"/usr/lib/vst/Korvanav2.so", "/usr/share/korvanav2"},
      {"/opt/korvana/lib/vst/Korvanav2Efx.so", "/opt/korvana/share/korvanav2"},
      {"/lib/vst/Korvanav2.so", "/share/korvanav2"},
      {"/home/ann/.vst/Korvanav2.so", ""},
      {"/work/build/lib/Korvanav2.so", ""},
      {"/usr/lib/vst/korvana/Korvanav2.so", ""},
      {"/usr/local/bin/korvana-soundmap", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShippedBanks::folderFor(c.module), std::filesystem::path(c.folder)) << c.module;
}

// A user's data folder, and installations in a private folder of the test's own below TMPDIR:
// each a PREFIX whose share folder holds the banks.
class ShippedBanksInstallTest : public ::testing::Test {
 protected:
  ShippedBanksInstallTest() {
    std::string pattern = (fs::temp_directory_path() / "korvana-prefixes-XXXXXX").string();
    prefixes_ = mkdtemp(pattern.data());
  }
  ~ShippedBanksInstallTest() override {
    std::error_code ignored;
    fs::remove_all(prefixes_, ignored);
  }

  // The share folder of installation `prefix`, made when missing.
  fs::path share(const std::string& prefix) const {
    const fs::path folder = prefixes_ / prefix / "share" / "korvanav2";
    fs::create_directories(folder);
    return folder;
  }
  // A bank exchange file of bank `name` in `folder`.
  static fs::path ship(const fs::path& folder, const std::string& name) {
    const auto rec = exchangeRecord;
    const fs::path file = folder / (name + ".korbank2");
    // The stream is a temporary: the file is flushed and closed when this statement ends, before a
    // start can read it.
    std::ofstream(file, std::ios::binary) << rec("KORV", "0000") + rec("BANK", name) + rec("NBSB", "01") +
                                                 rec("SBNK", "Pads") + rec("NBPR", "01") + rec("PRST", "Warm") +
                                                 rec("NBPA", "01") + rec("PARA", "WIDTH_OSC1") + rec("PARV", "0.25");
    return file;
  }

  // The banks the library holds after a start, and what the start wrote in the developers' log.
  struct Start {
    std::vector<std::string> banks;  // "(factory)" after a factory bank's name
    std::string log;
  };
  static Start start(const fs::path& share) {
    const ScopedEnvironment shown(DiagnosticLog::kVariable, "1");
    PresetTree tree(nullptr);
    // Capturing begins after the tree is built, so the log holds only what was written to stderr
    // during installFrom().
    testing::internal::CaptureStderr();
    ShippedBanks::installFrom(share, tree);
    Start result{{}, testing::internal::GetCapturedStderr()};
    for (int i = 0; i < tree.GetNbBank(); ++i)
      result.banks.push_back(std::string(tree.lectureNomFichier(i)) + (tree.IsBankWritable(i) ? "" : " (factory)"));
    return result;
  }

  fs::path prefixes_;
};

TEST_F(ShippedBanksInstallTest, ABankOnlyRootAndTheUserCanChangeIsGivenOnceAndAnyOtherIsLeftAndNamedOnce) {
  struct Case {
    const char* what;
    mode_t shareMode;
    bool anotherAccountsFile;
    const char* fault;  // "": given; else the entry at fault, relative to the share folder, and why
  };
  // Write permission for the group or for others is enough to refuse the folder, even with the
  // sticky bit, which stops others from deleting files but not from adding them.
  const Case cases[] = {
      {"the user's bank in a private folder", 0755, false, ""},
      {"another account's bank", 0755, true, "/Classic.korbank2: belongs to another account"},
      {"a folder others may write", 0777, false, ": other accounts may write in it"},
      {"a folder others may write, with the sticky bit", 01777, false, ": other accounts may write in it"},
      {"a folder the group may write", 0775, false, ": other accounts may write in it"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.anotherAccountsFile && geteuid() != 0) continue;  // a change of owner needs root
    const PresetTestFolder data;  // a fresh user
    // The class name is needed because the local `share` already hides the member function in its
    // own initializer. Each row that runs gets a new folder, so modes and owners do not carry
    // over.
    const fs::path share = ShippedBanksInstallTest::share(std::to_string(row++));
    const fs::path file = ship(share, "Classic");
    if (c.anotherAccountsFile) {
      ASSERT_EQ(::chown(file.c_str(), kOtherAccount, kOtherAccount), 0);
    }
    ASSERT_EQ(::chmod(share.c_str(), c.shareMode), 0);

    const Start first = start(share);
    const bool given = std::string(c.fault).empty();
    if (given) {
      EXPECT_EQ(first.banks, std::vector<std::string>{"Classic (factory)"});
      EXPECT_EQ(first.log, "");
      EXPECT_EQ(data.read(FactoryBanks::kRecordFileName), "Classic\n");
    } else {
      EXPECT_TRUE(first.banks.empty());
      // The log names the bank first, then the entry at fault: the bank's own path again for
      // another account's file, the share folder for a folder others may write.
      EXPECT_EQ(first.log, "shipped banks: skipped " + file.string() + ": " + share.string() + c.fault + "\n");
      EXPECT_FALSE(data.exists(FactoryBanks::kRecordFileName));
    }
    // The next start: nothing given again, nothing said again.
    const Start next = start(share);
    // start() has already destroyed the first tree, so a given bank must come back from the data
    // folder, and a refusal must be remembered outside the tree to stay unsaid.
    EXPECT_EQ(next.banks, first.banks);
    EXPECT_EQ(next.log, "");
  }
}

TEST_F(ShippedBanksInstallTest, AShareOrDataFolderThatCannotBeReachedIsNamedWithTheReason) {
  const PresetTestFolder data;
  struct Case {
    const char* what;
    // Spoils one folder after the bank has been shipped. The data folder itself does not exist yet
    // at that point, only its parent does.
    std::function<void(const fs::path& share, const fs::path& data)> make;
    bool given;
    const char* line;  // SHARE, BANK and DATA stand for the folders and the bank file
  };
  const bool root = geteuid() == 0;  // root opens any folder
  const Case cases[] = {
      {"a share folder missing", [](auto& share, auto&) { fs::remove_all(share); }, false, ""},
      {"a file in the share folder's place",
       [](auto& share, auto&) {
         fs::remove_all(share);
         std::ofstream(share) << "not a folder";
       },
       false, "shipped banks: cannot read the folder SHARE: Not a directory"},
      {"a share folder closed to all", [](auto& share, auto&) { ::chmod(share.c_str(), 0); }, root,
       root ? "" : "shipped banks: cannot read the folder SHARE: Permission denied"},
      {"a file in the data folder's place", [](auto&, auto& folder) { std::ofstream(folder) << "not a folder"; },
       false, "shipped banks: skipped BANK: DATA: "},
      {"a data folder below a file",
       [](auto&, auto& folder) {
         // fs::remove is enough here, as the parent was just made and is still empty.
         fs::remove(folder.parent_path());
         std::ofstream(folder.parent_path()) << "not a folder";
       },
       false, "shipped banks: skipped BANK: DATA: "},
      {"a dangling link in the data folder's place",
       [](auto&, auto& folder) { fs::create_symlink("gone", folder); }, false,
       "shipped banks: skipped BANK: DATA: "},
      {"a data folder closed to all",
       [](auto&, auto& folder) {
         fs::create_directories(folder);
         ::chmod(folder.c_str(), 0);
       },
       root, root ? "" : "shipped banks: skipped BANK: DATA: "},
      {"a data folder below a folder closed to all",
       [](auto&, auto& folder) { ::chmod(folder.parent_path().c_str(), 0); }, root,
       root ? "" : "shipped banks: skipped BANK: DATA: "},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path share = ShippedBanksInstallTest::share("prefix" + std::to_string(row));
    const fs::path bank = ship(share, "Classic");
    const fs::path dataFolder = data.at("user" + std::to_string(row++) + "/data");
    fs::create_directories(dataFolder.parent_path());
    const ScopedEnvironment user(DataFolder::kOverrideVariable, dataFolder.c_str());
    c.make(share, dataFolder);
    // The tree made from a folder that cannot be reached is empty; the start goes on.
    const Start started = start(share);
    EXPECT_EQ(started.banks, c.given ? std::vector<std::string>{"Classic (factory)"} : std::vector<std::string>{});
    std::string line = c.line;
    // Each placeholder is replaced once, where present. In the fourth row BANK becomes the path
    // ending in prefix3/share/korvanav2/Classic.korbank2, and DATA the one ending in user3/data.
    for (const auto& [name, value] : {std::pair{"SHARE", share}, {"BANK", bank}, {"DATA", dataFolder}}) {
      if (const std::size_t at = line.find(name); at != std::string::npos) line.replace(at, std::strlen(name), value.string());
    }
    // Only the start of the log is compared, since the table does not spell out the reason that
    // follows DATA.
    EXPECT_EQ(started.log.substr(0, line.size()), line);
    // An empty expected line would match any log above, so this also demands silence in those
    // rows.
    EXPECT_EQ(started.log.empty(), line.empty()) << started.log;
    // Folders left at mode 0 could not be emptied and deleted later. The parent comes before the
    // data folder, which cannot be reached through a closed parent. Results are ignored because
    // some rows leave a path missing or dangling.
    for (const fs::path& closed : {share, dataFolder.parent_path(), dataFolder}) ::chmod(closed.c_str(), 0755);
  }
}

}  // namespace shipped_banks_test
