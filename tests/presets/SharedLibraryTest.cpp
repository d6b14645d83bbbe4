// The library shared with other processes and large levels: changes follow what others wrote,
// renames keep names unique, a busy lock changes nothing, and a repair takes any number of
// records.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/LibraryLock.h"
#include "presets/PresetTree.h"
#include "tests/presets/PresetTestFolder.h"

namespace shared_library_test {

class CountingListener : public PresetTreeListener {
 public:
  void BankListChanged() override { ++banks; }
  void SubBankListChanged() override {}
  void PresetListChanged() override {}
  int banks = 0;
};

std::vector<std::string> bankNames(PresetTree& tree) {
  std::vector<std::string> names;
  for (int i = 0; i < tree.GetNbBank(); ++i) names.push_back(tree.lectureNomFichier(i));
  return names;
}

// Two trees on one folder stand for two processes: each change first takes in the other's, and
// finds the record it was asked for by name, wherever the other's changes moved it.
TEST(SharedLibraryTest, AChangeFollowsWhatAnotherTreeWroteAndFindsItsRecordByName) {
  PresetTestFolder folder;
  folder.bank(0, "Main");
  folder.subBank(0, 0, "Bass");
  folder.preset(0, 0, 0, "Deep");
  PresetTree mine(nullptr);
  CountingListener listener;
  mine.AddPresetTreeListener(&listener);
  {
    PresetTree other(nullptr);
    char bank[PresetTree::kNameBufferSize] = "Alpha", sub[PresetTree::kNameBufferSize] = "",
         preset[PresetTree::kNameBufferSize] = "";
    ASSERT_EQ(other.CreerRepertoireFichier(bank, sub, preset), 0);  // now bank 0; Main is bank 1
  }
  ASSERT_EQ(bankNames(mine), (std::vector<std::string>{"Main"}));  // not reloaded until a change
  ASSERT_EQ(mine.EcritureNomFichier("Renamed", 0), 0);               // 0 was Main here
  EXPECT_EQ(bankNames(mine), (std::vector<std::string>{"Alpha", "Renamed"}));
  EXPECT_EQ(folder.read("save/P0/NomPreset"), "Alpha");
  EXPECT_EQ(folder.read("save/P1/NomPreset"), std::string("Renamed\0", 8));
  EXPECT_GE(listener.banks, 2);  // the reload, then the rename

  {
    PresetTree other(nullptr);
    ASSERT_EQ(other.SuprimeRepertoireFichier(1), 0);
  }
  const std::string before = folder.snapshot();
  EXPECT_EQ(mine.EcritureNomBanque("Gone", 1, 0), PresetTree::kFailure);  // Renamed is no more
  EXPECT_EQ(folder.snapshot(), before);
  EXPECT_EQ(bankNames(mine), (std::vector<std::string>{"Alpha"}));
  mine.RemovePresetTreeListener(&listener);
}

TEST(SharedLibraryTest, RenamesKeepNamesUniqueAndRefuseTheProgrammePathSeparator) {
  PresetTestFolder folder;
  folder.bank(0, "Main");
  folder.bank(1, "Other");
  folder.subBank(0, 0, "Bass");
  folder.subBank(0, 1, "Lead");
  folder.preset(0, 0, 0, "Deep");
  folder.preset(0, 0, 1, "Round");
  folder.preset(0, 1, 0, "Solo");
  PresetTree tree(nullptr);
  const std::string before = folder.snapshot();
  struct Refused {
    const char* what;
    int result;
  };
  const Refused refused[] = {
      {"a sibling preset's name", tree.EcritureNomInstrument("Round", 0, 0, 0)},
      {"a sibling sub-bank's name", tree.EcritureNomBanque("Lead", 0, 0)},
      {"another bank's name", tree.EcritureNomFichier("Other", 0)},
      {"a name with the path separator", tree.EcritureNomInstrument("Deep/Er", 0, 0, 0)},
      {"a new preset with the path separator", [&] {
         char name[PresetTree::kNameBufferSize] = "a/b";
         return tree.CreerRepertoireInstrument(name, 0, 0);
       }()},
  };
  for (const Refused& r : refused) EXPECT_EQ(r.result, PresetTree::kFailure) << r.what;
  EXPECT_EQ(folder.snapshot(), before);
  EXPECT_EQ(tree.EcritureNomInstrument("Deep", 0, 0, 0), 0);  // its own name is no clash
  EXPECT_EQ(tree.EcritureNomInstrument("Round", 0, 1, 0), 0);  // nor is a name in another sub-bank
}

// Another process keeps the lock: the change gives up with kLibraryBusy and touches nothing.
TEST(SharedLibraryTest, AChangeThatCannotGetTheLockChangesNothing) {
  PresetTestFolder folder;
  folder.bank(0, "Main");
  folder.subBank(0, 0, "Bass");
  folder.preset(0, 0, 0, "Deep");
  PresetTree tree(nullptr);
  const std::string before = folder.snapshot();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(LibraryLock::lockFile().c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    const char byte = 1;
    static_cast<void>(::write(ready[1], &byte, 1));
    ::pause();  // until killed
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  char name[PresetTree::kNameBufferSize] = "New";
  EXPECT_EQ(tree.CreerRepertoireInstrument(name, 0, 0), PresetTree::kLibraryBusy);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(folder.snapshot(), before);
  EXPECT_EQ(tree.GetNbrInstrument(0, 0), 1);
}

// More presets than any one listing buffer, left in mid-renumbering in reverse order: the repair
// puts every one back in its sorted place, lifts the marker and parks nothing.
TEST(SharedLibraryTest, TheRepairTakesAnyNumberOfRecords) {
  constexpr int kPresets = 4200;
  PresetTestFolder folder;
  folder.bank(0, "Main");
  folder.subBank(0, 0, "Many");
  const std::string subBank = PresetTestFolder::subBankPath(0, 0);
  auto presetName = [](int n) {
    char name[16];
    std::snprintf(name, sizeof name, "P%05d", n);
    return std::string(name);
  };
  for (int k = 0; k < kPresets; ++k) {
    // Half the folders still carry bare numbers, as a renumbering cut short leaves them.
    const std::string folderName = (k % 2 == 0 ? "I" : "") + std::to_string(k);
    folder.write(subBank + "/" + folderName + "/NomInstrument", presetName(kPresets - 1 - k));
  }
  folder.write(subBank + "/.renumbering", "");
  PresetTree tree(nullptr);
  std::lock_guard guard(PresetTree::Lock());
  ASSERT_EQ(tree.GetNbrInstrument(0, 0), kPresets);
  for (int k = 0; k < kPresets; ++k) ASSERT_STREQ(tree.lectureNomInstrument(0, 0, k), presetName(k).c_str()) << k;
  EXPECT_FALSE(folder.exists(subBank + "/.renumbering"));
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.at(subBank))) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      ++folders;
      EXPECT_TRUE(name.starts_with("I")) << name;
    }
  }
  EXPECT_EQ(folders, kPresets);
}

}  // namespace shared_library_test
