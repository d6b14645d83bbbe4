// A child process opens the library, runs one change and is killed just before its n-th disk
// step, for every n until the change completes; each time the library must reopen whole: every
// preset once, each level numbered from 0 without gaps, in the state before or after the change.
// Opening counts too: the repair of a change cut short may itself be cut short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/ScriptedFileDialogs.h"
#include "platform/os/AtomicFile.h"
#include "presets/BankInstaller.h"
#include "presets/CBank.h"
#include "presets/CJuceFileIO.h"
#include "presets/DiskSteps.h"
#include "presets/PresetTree.h"
#include "tests/presets/ExchangeFiles.h"
#include "tests/presets/PresetTestFolder.h"

namespace crash_recovery_test {

// Compared member by member, so the order of the presets counts as well as their names.
struct SubBankShape {
  std::string name;
  std::vector<std::string> presets;
  bool operator==(const SubBankShape&) const = default;
};
// factory is the opposite of the tree's IsBankWritable, so a bank that lost or gained its factory
// mark in a crash compares as different.
struct BankShape {
  std::string name;
  bool factory = false;
  std::vector<SubBankShape> subBanks;
  bool operator==(const BankShape&) const = default;
};
using Library = std::vector<BankShape>;

// Puts a library on one line for failure messages; a bank Other with a sub-bank Bass of X and Y
// reads "Other{Bass[X Y ]} ".
std::string describe(const Library& library) {
  std::string text;
  for (const BankShape& bank : library) {
    text += bank.name + (bank.factory ? "(F)" : "") + "{";
    for (const SubBankShape& subBank : bank.subBanks) {
      text += subBank.name + "[";
      for (const std::string& preset : subBank.presets) text += preset + " ";
      text += "]";
    }
    text += "} ";
  }
  return text;
}

// The position in each vector becomes the folder number, with no sorting: the second preset of the
// first sub-bank of the first bank lands in save/P0/B0/I1. A scenario can therefore start from an
// unsorted library.
void layOut(const PresetTestFolder& folder, const Library& library) {
  for (std::size_t i = 0; i < library.size(); ++i) {
    folder.bank(int(i), library[i].name, library[i].factory);
    for (std::size_t j = 0; j < library[i].subBanks.size(); ++j) {
      folder.subBank(int(i), int(j), library[i].subBanks[j].name);
      for (std::size_t k = 0; k < library[i].subBanks[j].presets.size(); ++k) {
        const std::string& name = library[i].subBanks[j].presets[k];
        // The parameter text carries the preset's name. As long as names differ within a scenario,
        // two equal texts on disk mean that one preset exists twice.
        folder.preset(int(i), int(j), int(k), name, "param " + name + "\n");
      }
    }
  }
}

// Reads through the tree's own getters, so the result is what a user of the library would see;
// expectCleanFolders looks at the folders behind it.
Library readBack(PresetTree& tree) {
  Library library;
  for (int i = 0; i < tree.GetNbBank(); ++i) {
    BankShape bank{tree.lectureNomFichier(i), !tree.IsBankWritable(i), {}};
    for (int j = 0; j < tree.GetNbrBanque(i); ++j) {
      SubBankShape subBank{tree.lectureNomBanque(i, j), {}};
      for (int k = 0; k < tree.GetNbrInstrument(i, j); ++k)
        subBank.presets.push_back(tree.lectureNomInstrument(i, j, k));
      bank.subBanks.push_back(subBank);
    }
    library.push_back(bank);
  }
  return library;
}

// Every folder below "save" is a numbered record folder of the right prefix, numbered without
// gaps; parameters holds the parameter file of every preset found.
void expectCleanFolders(const PresetTestFolder& folder, const std::string& path, const char* prefix,
                        int depth, std::vector<std::string>& parameters) {
  // Indexed by depth: banks at 0, sub-banks at 1, presets at 2. The caller passes the prefix of
  // its own level and the recursion picks the next one.
  static const char* const kPrefixes[] = {"P", "B", "I"};
  std::vector<std::string> children;
  for (const auto& entry : std::filesystem::directory_iterator(folder.at(path))) {
    // Other files may lie beside the folders, but a .renumbering marker left after reopening means
    // the level still counts as half renumbered.
    if (entry.is_directory()) children.push_back(entry.path().filename().string());
    else EXPECT_NE(entry.path().filename().string(), ".renumbering") << path;
  }
  std::sort(children.begin(), children.end());
  // Every number below the folder count must be there, so a gap shows up as a missing name: I0 and
  // I2 are two folders, and I1 is not found. Names are looked up rather than compared by position
  // because they sort as text, P10 before P2.
  for (std::size_t n = 0; n < children.size(); ++n) {
    const std::string expected = prefix + std::to_string(n);
    EXPECT_TRUE(std::find(children.begin(), children.end(), expected) != children.end())
        << path << " lacks " << expected << " among " << children.size();
  }
  for (const std::string& child : children) {
    EXPECT_EQ(child.rfind(prefix, 0), 0u) << path << "/" << child;
    if (depth < 2)
      expectCleanFolders(folder, path + "/" + child, kPrefixes[depth + 1], depth + 1, parameters);
    else
      parameters.push_back(folder.read(path + "/" + child + "/Parametres"));
  }
}

// Disk steps that may still pass before the kill: 0 kills at the first step, 3 lets three pass and
// kills at the fourth.
int s_stepsLeft = 0;
bool killAtStep(DiskSteps::Kind) {
  // SIGKILL cannot be caught, so no destructor or exit handler of the child gets to tidy up the
  // disk.
  if (s_stepsLeft-- == 0) raise(SIGKILL);
  return true;
}

// The last entry of outcomes must be the finished state, since the run that completes is compared
// with that one alone. cutShort works on the laid out folders before the child starts.
struct Scenario {
  const char* what;
  Library before;
  std::function<void(PresetTree&)> change;
  std::vector<Library> outcomes;  // the acceptable states after a crash, "before" included
  // Folders of "before" left as a change cut short leaves them, for the opening to repair.
  std::function<void(const PresetTestFolder&)> cutShort = nullptr;
};

class CrashRecoveryTest : public ::testing::Test {
 protected:
  // Each round lays out the library afresh, lets a child open and change it, and then opens the
  // same folders in this process to judge them. The step number grows by one per round; if a
  // change takes 12 steps, rounds 0 to 11 are killed and round 12 completes and ends the loop.
  void runEveryCrash(const Scenario& scenario) {
    SCOPED_TRACE(scenario.what);
    for (int step = 0;; ++step) {
      ASSERT_LT(step, 500) << "the change never completes";
      // A new folder per round keeps the remains of one crash out of the next.
      PresetTestFolder folder;
      layOut(folder, scenario.before);
      if (scenario.cutShort) scenario.cutShort(folder);
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        s_stepsLeft = step;
        // Set before the tree is built, so the steps taken by opening count too. The hook lives in
        // the child's memory only, so the parent's reopening below runs undisturbed.
        DiskSteps::setHook(&killAtStep);
        {
          PresetTree tree(nullptr);
          scenario.change(tree);
          // Cleared while the tree still exists, so nothing its destructor does can be killed.
          DiskSteps::setHook(nullptr);
        }
        // Leaves without unwinding the stack or running exit handlers, so the child's copies of
        // folder and of the test framework's state are not torn down; those belong to the parent.
        _exit(0);
      }
      int status = 0;
      // Waits until the child is gone, so that two processes do not work on the library at once.
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      // Only the planned kill or a normal exit is accepted; a child that dies of another signal,
      // such as a segmentation fault, fails the test.
      ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "step " << step;
      // Opening is what repairs the library, so both the tree and the folders are examined after
      // this line.
      PresetTree reopened(nullptr);
      const Library found = readBack(reopened);
      const bool expected = std::find(scenario.outcomes.begin(), scenario.outcomes.end(), found) !=
                            scenario.outcomes.end();
      EXPECT_TRUE(expected) << "killed before step " << step << ": " << describe(found);
      // Each preset folder exists once: no parameter file of the original presets is doubled.
      std::vector<std::string> parameters;
      // The directory iterator throws on a path that does not exist.
      if (std::filesystem::exists(folder.at("save")))
        expectCleanFolders(folder, "save", "P", 0, parameters);
      std::sort(parameters.begin(), parameters.end());
      // Empty texts are dropped first, because two presets without parameters would look like one
      // preset doubled.
      parameters.erase(std::remove(parameters.begin(), parameters.end(), ""), parameters.end());
      EXPECT_EQ(std::adjacent_find(parameters.begin(), parameters.end()), parameters.end())
          << "step " << step;
      if (!killed) {
        // A change that ran to its end may not leave the library in its old state or in between,
        // although a killed one may.
        EXPECT_EQ(found, scenario.outcomes.back()) << describe(found);
        return;
      }
    }
  }
};

// Preset names are unique across both banks, which the search for doubled parameter files relies
// on. The sub-banks of Mine are deliberately out of order, and changes to presets or banks are
// expected to leave them so.
const Library kTwoBanks = {
    {"Mine", false, {{"Pads", {"B", "C", "D"}}, {"Leads", {"L"}}, {"Keys", {"K"}}}},
    {"Other", false, {{"Bass", {"X", "Y"}}}},
};

// Takes the library by value, so the shared constant stays as it is and the edited copy is
// returned.
Library with(Library library, const std::function<void(Library&)>& edit) {
  edit(library);
  return library;
}

TEST_F(CrashRecoveryTest, CreatingAPresetThatSortsFirst) {
  runEveryCrash({"new preset", kTwoBanks,
                 [](PresetTree& tree) {
                   // A sorts before B, C and D, so all three existing presets have to move up one
                   // number, which puts crash points in the middle of the renumbering.
                   char name[PresetTree::kNameBufferSize] = "A";
                   tree.CreerRepertoireInstrument(name, 0, 0);
                 },
                 {kTwoBanks, with(kTwoBanks, [](Library& l) { l[0].subBanks[0].presets = {"A", "B", "C", "D"}; })}});
}

// Removing the first preset leaves a gap at I0 that C and D must close.
TEST_F(CrashRecoveryTest, DeletingAPreset) {
  runEveryCrash({"delete preset", kTwoBanks,
                 [](PresetTree& tree) { tree.SuprimeRepertoireInstrument(0, 0, 0); },
                 {kTwoBanks, with(kTwoBanks, [](Library& l) { l[0].subBanks[0].presets = {"C", "D"}; })}});
}

// Z moves from first place to last, so a name change and a renumbering have to survive together:
// no outcome allows Z still in first place.
TEST_F(CrashRecoveryTest, RenamingAPresetToTheEnd) {
  runEveryCrash({"rename preset", kTwoBanks,
                 [](PresetTree& tree) { tree.EcritureNomInstrument("Z", 0, 0, 0); },
                 {kTwoBanks, with(kTwoBanks, [](Library& l) { l[0].subBanks[0].presets = {"C", "D", "Z"}; })}});
}

TEST_F(CrashRecoveryTest, DeletingASubBank) {
  // Sorted sub-banks of "Mine" are Keys, Leads, Pads once a change sorts them; start sorted.
  Library sorted = with(kTwoBanks, [](Library& l) {
    l[0].subBanks = {{"Keys", {"K"}}, {"Leads", {"L"}}, {"Pads", {"B", "C", "D"}}};
  });
  // Index 0 is Keys here, so Leads and Pads both have to move down one number.
  runEveryCrash({"delete sub-bank", sorted,
                 [](PresetTree& tree) { tree.SuprimeRepertoireBanque(0, 0); },
                 {sorted, with(sorted, [](Library& l) { l[0].subBanks.erase(l[0].subBanks.begin()); })}});
}

TEST_F(CrashRecoveryTest, CreatingAndRenamingAndDeletingBanks) {
  const Library created = with(kTwoBanks, [](Library& l) {
    // The sub-bank and the preset are requested with empty names, for which the tree is expected
    // to fill in Default0.
    l.insert(l.begin(), BankShape{"Aaa", false, {{"Default0", {"Default0"}}}});
  });
  runEveryCrash({"new bank", kTwoBanks,
                 [](PresetTree& tree) {
                   char bank[PresetTree::kNameBufferSize] = "Aaa";
                   char subBank[PresetTree::kNameBufferSize] = "";
                   char preset[PresetTree::kNameBufferSize] = "";
                   tree.CreerRepertoireFichier(bank, subBank, preset);
                 },
                 // A crash between the levels leaves the new bank, or its sub-bank, empty.
                 {kTwoBanks,
                  with(created, [](Library& l) { l[0].subBanks.clear(); }),
                  with(created, [](Library& l) { l[0].subBanks[0].presets.clear(); }),
                  created}});
  runEveryCrash({"rename bank", kTwoBanks,
                 [](PresetTree& tree) { tree.EcritureNomFichier("Zed", 0); },
                 {kTwoBanks, with(kTwoBanks, [](Library& l) {
                    // Zed sorts behind Other, so the two banks change places and the renamed one
                    // is then at index 1.
                    std::swap(l[0], l[1]);
                    l[1].name = "Zed";
                  })}});
  runEveryCrash({"delete bank", kTwoBanks, [](PresetTree& tree) { tree.SuprimeRepertoireFichier(0); },
                 {kTwoBanks, with(kTwoBanks, [](Library& l) { l.erase(l.begin()); })}});
}

// The change is empty, so the kills fall in the work of opening the tree. There is a single
// outcome: wherever the first repair stops, the next opening must finish it.
TEST_F(CrashRecoveryTest, RepairingAtOpening) {
  const Library sorted = with(kTwoBanks, [](Library& l) {
    l[0].subBanks[0].presets = {"A", "B", "C", "D"};
  });
  // Mine half moved in front of Other and two of its presets half renumbered; both levels marked.
  const Library laidOut = with(sorted, [](Library& l) { std::swap(l[0], l[1]); });
  runEveryCrash({"repair", laidOut, [](PresetTree&) {}, {sorted},
                 [](const PresetTestFolder& folder) {
                   // A bare number marks a folder that already has its new place: 0 and 1 are done
                   // while I2 and I3 are not. These renames must come before that of save/P1,
                   // since their paths lead through it.
                   std::filesystem::rename(folder.at("save/P1/B0/I0"), folder.at("save/P1/B0/0"));
                   std::filesystem::rename(folder.at("save/P1/B0/I1"), folder.at("save/P1/B0/1"));
                   folder.write("save/P1/B0/.renumbering", "");
                   // save/0 and save/P0 now both claim first place. The expected result puts Mine,
                   // the one already moved, first and Other after it.
                   std::filesystem::rename(folder.at("save/P1"), folder.at("save/0"));
                   folder.write("save/.renumbering", "");
                 }});
}

TEST_F(CrashRecoveryTest, ImportingABank) {
  // The process id keeps test runs side by side from sharing the file. It lies outside the test
  // folder, because one file serves every round.
  const std::string exchange =
      (std::filesystem::temp_directory_path() / ("korvana-crash-import-" + std::to_string(getpid()) + ".korbank2")).string();
  {
    const auto rec = exchangeRecord;
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete before the first child reads it.
    std::ofstream(exchange, std::ios::binary)
        << rec("KORV", "0000") + rec("BANK", "Imp") + rec("NBSB", "01") + rec("SBNK", "S") +
               rec("NBPR", "02") + rec("PRST", "p") + rec("NBPA", "01") + rec("PARA", "param") +
               rec("PARV", "p") + rec("PRST", "q") + rec("NBPA", "01") + rec("PARA", "param") +
               rec("PARV", "q");
  }
  const BankShape imported{"Imp", false, {{"S", {"p", "q"}}}};
  // No outcome holds part of the bank: it must appear with both presets or not at all.
  runEveryCrash({"import", kTwoBanks, [&](PresetTree& tree) { importIntoTree(tree, exchange); },
                 {kTwoBanks,
                  with(kTwoBanks, [&](Library& l) { l.push_back(imported); }),  // before the sort
                  with(kTwoBanks, [&](Library& l) { l.insert(l.begin(), imported); })}});
  // Reached even when a round fails, since a fatal assertion leaves only runEveryCrash.
  std::filesystem::remove(exchange);
}

TEST_F(CrashRecoveryTest, InstallingAFactoryBank) {
  const BankInstaller::Bank readable{"Aaa", {{"Bass", {{"X", "x"}}}, {"Pads", {{"A", "a"}, {"B", "b"}}}}};
  // The factory mark is part of the expected shape, so the bank may not show up as a writable one
  // first and get its mark later.
  const BankShape installed{"Aaa", true, {{"Bass", {"X"}}, {"Pads", {"A", "B"}}}};
  runEveryCrash({"install", kTwoBanks,
                 [&](PresetTree& tree) {
                   std::string name;
                   BankInstaller::install(tree, readable, name);
                 },
                 {kTwoBanks,
                  with(kTwoBanks, [&](Library& l) { l.push_back(installed); }),  // before the sort
                  with(kTwoBanks, [&](Library& l) { l.insert(l.begin(), installed); })}});
}

// A writer killed before it committed leaves its hidden file; the next process that opens the
// library removes it, once nobody holds it and it is older than that process.
TEST(CrashRecoveryLeftoversTest, HiddenFilesOfKilledWritersGoAtTheNextOpening) {
  PresetTestFolder folder;
  layOut(folder, kTwoBanks);
  // Searches the whole test folder, not just the library, for names that AtomicFile recognises as
  // its temporary ones.
  const auto hiddenFiles = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.root()))
      if (entry.is_regular_file() && AtomicFile::isTemporaryName(entry.path().filename().string()))
        found.push_back(entry.path());
    return found;
  };
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    PresetTree tree(nullptr);
    // Set after the tree is open, so only the rename can trigger it. It kills at the first commit,
    // when the new content is in a hidden file that has not yet taken its final name.
    DiskSteps::setHook([](DiskSteps::Kind kind) {
      if (kind == DiskSteps::Kind::CommitFile) raise(SIGKILL);
      return true;
    });
    tree.EcritureNomInstrument("Z", 0, 0, 0);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Had the rename committed no file, the child would have exited normally and there would be
  // nothing to test.
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::filesystem::path> left = hiddenFiles();
  // Without a leftover, the closing check would pass without proving anything.
  ASSERT_FALSE(left.empty());
  // This process started before the writer: seen from it, the hidden files may be a live writer's.
  { PresetTree tooEarly(nullptr); }
  EXPECT_EQ(hiddenFiles(), left);
  // Setting the files back an hour makes them older than this process, as they would be for one
  // started after the kill.
  for (const auto& file : left)
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  { PresetTree next(nullptr); }
  EXPECT_TRUE(hiddenFiles().empty());
}

}  // namespace crash_recovery_test
