/*
 * Checks PresetTree against real folders: a test lays out banks, sub-banks and presets through
 * PresetTestFolder, builds a tree over them, changes it, then compares what the tree reports with
 * what the files hold. The folders must be in place before the tree is built, because its
 * constructor reads them. Positions count from 0 at each level, and the bank index equal to
 * GetNbBank() is the "All" bank. The failure tests steer disk steps through a hook set by a static
 * call, which stays in force until it is lifted.
 */
#include "presets/PresetTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "presets/DiskSteps.h"
#include "tests/presets/PresetTestFolder.h"

namespace preset_tree_test {

// Keeps the notices in the order they arrive, so one vector comparison checks both their order and
// their number. An empty vector proves that nothing was announced.
class RecordingListener : public PresetTreeListener {
 public:
  void BankListChanged() override { heard.push_back("bank"); }
  void SubBankListChanged() override { heard.push_back("subbank"); }
  void PresetListChanged() override { heard.push_back("preset"); }
  std::vector<std::string> heard;
};

// A writable name for the creating calls, which write the name they settled on back into the
// buffer. The buffer is zeroed before the constructor body runs and strncpy leaves its last byte
// alone, so the text stays terminated even when it is cut.
struct Name {
  explicit Name(const std::string& text = "") { std::strncpy(buffer, text.c_str(), sizeof buffer - 1); }
  char buffer[PresetTree::kNameBufferSize] = {};
  // Lets a Name go straight to calls and string checks that take a char pointer. The pointer leads
  // into the object and must not outlive it.
  operator char*() { return buffer; }
};

class PresetTreeTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves the test body before its own setHook(nullptr), so the hook is lifted
  // here too and cannot reach the next test.
  ~PresetTreeTest() override { DiskSteps::setHook(nullptr); }
  // A position that does not exist counts as -1, so the loop does not run and the result is an
  // empty list.
  std::vector<std::string> presetNames(PresetTree& tree, int i, int j) {
    std::vector<std::string> names;
    for (int k = 0; k < tree.GetNbrInstrument(i, j); ++k) names.push_back(tree.lectureNomInstrument(i, j, k));
    return names;
  }
  // Stops at GetNbBank(), which leaves out the "All" bank.
  std::vector<std::string> bankNames(PresetTree& tree) {
    std::vector<std::string> names;
    for (int i = 0; i < tree.GetNbBank(); ++i) names.push_back(tree.lectureNomFichier(i));
    return names;
  }
  PresetTestFolder folder;
};

TEST_F(PresetTreeTest, AnEmptyTreeHasOnlyTheAllBank) {
  PresetTree tree(nullptr);
  EXPECT_EQ(tree.GetNbBank(), 0);
  // GetNbrFichiers() counts the "All" bank and GetNbBank() does not, so with no real bank index 0
  // is already "All" and index 2 is out of range.
  EXPECT_EQ(tree.GetNbrFichiers(), 1);
  EXPECT_STREQ(tree.lectureNomFichier(0), "All");
  EXPECT_EQ(tree.GetNbrBanque(0), 0);
  EXPECT_FALSE(tree.IsBankWritable(0));
  EXPECT_STREQ(tree.lectureNomFichier(-1), "Error");
  EXPECT_STREQ(tree.lectureNomFichier(2), "Error");
  EXPECT_EQ(tree.GetBankAt(-1), nullptr);
  EXPECT_EQ(tree.GetBankAt(2), nullptr);
  EXPECT_EQ(tree.GetNbrInstrument(5, 0), -1);
}

TEST_F(PresetTreeTest, LoadsFoldersInNumberOrderAndStopsAtAGap) {
  folder.bank(0, "Zed");
  folder.subBank(0, 0, "Bass");
  folder.preset(0, 0, 0, "Zeta");
  folder.preset(0, 0, 1, "Alpha");
  // The leading blank is dropped on reading: the name expected below is "Mid".
  folder.write(PresetTestFolder::presetPath(0, 0, 2) + "/NomInstrument", " Mid");
  folder.bank(1, "Classic", true);
  folder.bank(3, "Ignored");  // P2 missing
  PresetTree tree(nullptr);
  EXPECT_EQ(bankNames(tree), (std::vector<std::string>{"Zed", "Classic"}));
  // Loading keeps the order of the folder numbers, so Zeta stays ahead of Alpha until a change
  // sorts the level.
  EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
  EXPECT_TRUE(tree.IsBankWritable(0));
  EXPECT_FALSE(tree.IsBankWritable(1));
  EXPECT_EQ(tree.GetNbrInstrument(0, 99), -1);
  // With two banks loaded, index 2 is "All", which answers a missing sub-bank with 0 where a real
  // bank answers -1.
  EXPECT_EQ(tree.GetNbrInstrument(2, 99), 0);

  // Creating a fourth preset sorts the sub-bank and renumbers every folder.
  Name name("Beta");
  ASSERT_EQ(tree.CreerRepertoireInstrument(name, 0, 0), 0);
  EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"Alpha", "Beta", "Mid", "Zeta"}));
  EXPECT_EQ(folder.read(PresetTestFolder::presetPath(0, 0, 0) + "/NomInstrument"), "Alpha");
  EXPECT_EQ(folder.read(PresetTestFolder::presetPath(0, 0, 1) + "/NomInstrument"), "Beta");
  EXPECT_EQ(folder.read(PresetTestFolder::presetPath(0, 0, 3) + "/NomInstrument"), "Zeta");
  EXPECT_EQ(folder.read(PresetTestFolder::presetPath(0, 0, 1) + "/Parametres"), "");
  // fileIndex is the number in the preset's folder name, so after the renumbering it has to agree
  // with the position again.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(tree.GetBankAt(0)->GetSubBankAt(0)->GetPresetAt(k)->fileIndex, k);
}

TEST_F(PresetTreeTest, CreatingFollowsTheNamingRuleAndWritesTheNameBack) {
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "Leads");
  folder.preset(0, 0, 0, "Lead");
  folder.preset(0, 0, 1, "Lead0");
  PresetTree tree(nullptr);
  // Lead and Lead0 are taken, so the next free name is Lead1. An empty name turns into "Default"
  // and gets a number even when no other Default exists, hence Default0 and then Default1.
  Name lead("Lead"), empty1, empty2;
  ASSERT_EQ(tree.CreerRepertoireInstrument(lead, 0, 0), 0);
  EXPECT_STREQ(lead, "Lead1");
  ASSERT_EQ(tree.CreerRepertoireInstrument(empty1, 0, 0), 0);
  EXPECT_STREQ(empty1, "Default0");
  ASSERT_EQ(tree.CreerRepertoireInstrument(empty2, 0, 0), 0);
  EXPECT_STREQ(empty2, "Default1");
  Name onAll("x");
  EXPECT_EQ(tree.CreerRepertoireInstrument(onAll, 1, 0), -1);  // the "All" bank
  EXPECT_EQ(tree.CreerRepertoireInstrument(onAll, 0, 7), -1);
}

TEST_F(PresetTreeTest, NamesThatWouldNotReadBackAreRefused) {
  PresetTree tree(nullptr);
  Name bank("Mine"), sub, preset;
  // The empty sub-bank and preset names still create both levels, which gives the renames at 0, 0,
  // 0 below a record to work on.
  ASSERT_EQ(tree.CreerRepertoireFichier(bank, sub, preset), 0);
  const std::string before = folder.snapshot();
  // Each name breaks the rule in its own way: a blank, a length of 128, a tab, a brace, and a
  // letter outside ASCII written as two UTF-8 bytes.
  for (const std::string& bad : {std::string("two words"), std::string(128, 'a'),
                                 std::string("tab\there"), std::string("br{ace"),
                                 std::string("caf\xc3\xa9")}) {
    // Name would cut a text that does not fit and so try a different name. The renames take a
    // const pointer of any length, so they still get the whole text.
    if (bad.size() < PresetTree::kNameBufferSize) {
      Name name(bad);
      EXPECT_EQ(tree.CreerRepertoireInstrument(name, 0, 0), -1) << bad;
    }
    EXPECT_EQ(tree.EcritureNomInstrument(bad.c_str(), 0, 0, 0), -1) << bad;
    EXPECT_EQ(tree.EcritureNomFichier(bad.c_str(), 0), -1) << bad;
  }
  // Renaming refuses an empty name, whereas creating replaces it with a default one.
  EXPECT_EQ(tree.EcritureNomBanque("", 0, 0), -1);
  EXPECT_EQ(folder.snapshot(), before);
}

TEST_F(PresetTreeTest, CreatingABankNotifiesPresetThenSubBankThenBank) {
  PresetTree tree(nullptr);
  RecordingListener listener;
  tree.AddPresetTreeListener(&listener);
  Name bank("Mine"), sub("Pads"), preset("Soft");
  ASSERT_EQ(tree.CreerRepertoireFichier(bank, sub, preset), 0);
  // One call makes a record at each of the three levels, so it sends three notices, the innermost
  // level first.
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"preset", "subbank", "bank"}));
  EXPECT_EQ(folder.read("save/P0/NomPreset"), "Mine");
  EXPECT_EQ(folder.read("save/P0/B0/NomBanque"), "Pads");
  EXPECT_EQ(folder.read("save/P0/B0/I0/NomInstrument"), "Soft");
  // Cleared before the listener is removed, so that only a notice sent after the removal could
  // show up in the last check.
  listener.heard.clear();
  tree.RemovePresetTreeListener(&listener);
  Name another("Other");
  tree.CreerRepertoireInstrument(another, 0, 0);
  EXPECT_TRUE(listener.heard.empty());
}

TEST_F(PresetTreeTest, DeletingAPresetRenumbersTheFoldersThatFollow) {
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "S");
  // The last argument is the text of Parametres. It shows that a preset's parameters travel with
  // its name when folders are renumbered.
  folder.preset(0, 0, 0, "A", "a");
  folder.preset(0, 0, 1, "B", "b");
  folder.preset(0, 0, 2, "C", "c");
  PresetTree tree(nullptr);
  RecordingListener listener;
  tree.AddPresetTreeListener(&listener);
  ASSERT_EQ(tree.SuprimeRepertoireInstrument(0, 0, 0), 0);
  EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(folder.read("save/P0/B0/I0/Parametres"), "b");
  EXPECT_EQ(folder.read("save/P0/B0/I1/Parametres"), "c");
  // The freed number is the last one, not the deleted one. Loading stops at the first gap, so a
  // hole at I0 would hide the presets after it.
  EXPECT_FALSE(folder.exists("save/P0/B0/I2"));
  EXPECT_EQ(tree.GetBankAt(0)->GetSubBankAt(0)->GetPresetAt(1)->fileIndex, 1);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"preset"}));
}

TEST_F(PresetTreeTest, DeletingASubBankMovesTheLaterOnesDown) {
  folder.bank(0, "Mine");
  for (int j = 0; j < 4; ++j) {
    folder.subBank(0, j, std::string(1, char('A' + j)));
    folder.preset(0, j, 0, "p");
  }
  PresetTree tree(nullptr);
  // Sub-banks A to D sit in B0 to B3. Removing B1 moves C from 2 to 1 and D from 3 to 2, while A
  // keeps its place.
  ASSERT_EQ(tree.SuprimeRepertoireBanque(0, 1), 0);
  EXPECT_EQ(folder.read("save/P0/B1/NomBanque"), "C");
  EXPECT_EQ(folder.read("save/P0/B2/NomBanque"), "D");
  EXPECT_FALSE(folder.exists("save/P0/B3"));
  EXPECT_EQ(tree.SuprimeRepertoireBanque(1, 0), -1);  // "All"
}

TEST_F(PresetTreeTest, RenamingMovesTheRecordToItsSortedPlace) {
  folder.bank(0, "Classic", true);
  folder.subBank(0, 0, "S");
  folder.preset(0, 0, 0, "Alpha", "alpha");
  folder.preset(0, 0, 1, "Beta");
  folder.preset(0, 0, 2, "Gamma");
  PresetTree tree(nullptr);
  RecordingListener listener;
  tree.AddPresetTreeListener(&listener);
  // Zulu sorts last, so the record goes from position 0 to 2 and Beta and Gamma each move down by
  // one. The bank is a factory one, and renaming inside it still succeeds.
  ASSERT_EQ(tree.EcritureNomInstrument("Zulu", 0, 0, 0), 0);
  EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"Beta", "Gamma", "Zulu"}));
  // The name file ends in a zero byte. The length is given because a string made from the bare
  // literal would stop before that byte.
  EXPECT_EQ(folder.read("save/P0/B0/I2/NomInstrument"), std::string("Zulu\0", 5));
  EXPECT_EQ(folder.read("save/P0/B0/I2/Parametres"), "alpha");
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"preset"}));

  ASSERT_EQ(tree.EcritureNomFichier("Vintage", 0), 0);
  // Renaming keeps the factory mark behind the name: 7 letters, a blank, 7 letters and the closing
  // zero make 16 bytes.
  EXPECT_EQ(folder.read("save/P0/NomPreset"), std::string("Vintage FACTORY\0", 16));
  ASSERT_EQ(tree.EcritureNomBanque("Renamed", 0, 0), 0);
  EXPECT_EQ(folder.read("save/P0/B0/NomBanque"), std::string("Renamed\0", 8));
  // Index 1 is the "All" bank here, which cannot be renamed.
  EXPECT_EQ(tree.EcritureNomFichier("x", 1), -1);
}

TEST_F(PresetTreeTest, TheAllBankGathersSubBanksByNameWithTheirOrigins) {
  folder.bank(0, "First");
  folder.subBank(0, 0, "Bass");
  folder.preset(0, 0, 0, "B1");
  folder.subBank(0, 1, "Pad");
  folder.preset(0, 1, 0, "P1");
  folder.bank(1, "Second");
  folder.subBank(1, 0, "Bass");
  folder.preset(1, 0, 0, "B2");
  folder.preset(1, 0, 1, "B3");
  PresetTree tree(nullptr);
  const int all = tree.GetNbBank();
  ASSERT_EQ(tree.GetNbrBanque(all), 2);
  EXPECT_STREQ(tree.lectureNomBanque(all, 0), "Bass");
  EXPECT_STREQ(tree.lectureNomBanque(all, 1), "Pad");
  // The two Bass sub-banks become one, in bank order: B1 from bank 0, then B2 and B3 from bank 1.
  ASSERT_EQ(tree.GetNbrInstrument(all, 0), 3);
  const CPreset* third = tree.GetBankAt(all)->GetSubBankAt(0)->GetPresetAt(2);
  EXPECT_STREQ(third->GetName(), "B3");
  // The origin indices lead back to the real record: B3 is bank 1, sub-bank 0, preset 1, although
  // it stands at position 2 under "All".
  EXPECT_EQ(third->bankIndex, 1);
  EXPECT_EQ(third->subBankIndex, 0);
  EXPECT_EQ(third->presetIndex, 1);
  // Comparing pointers shows that "All" refers to the same preset objects as the real banks and
  // holds no copies.
  EXPECT_EQ(third, tree.GetBankAt(1)->GetSubBankAt(0)->GetPresetAt(1));
  EXPECT_EQ(tree.SearchBankName("All"), -1);
}

// The banks are listed in folder order, followed by the names in the order expected after Sort().
struct BankOrderCase {
  std::vector<std::pair<std::string, bool>> banks;  // name, factory
  std::vector<std::string> sorted;
};

TEST_F(PresetTreeTest, BanksSortStablyByTheBankRule) {
  // Among banks of one kind capitals come before small letters, so B, a, C ends as B, C, a.
  const BankOrderCase cases[] = {
      {{{"B", false}, {"a", false}, {"C", false}}, {"B", "C", "a"}},
      {{{"B", true}, {"a", true}, {"C", true}}, {"B", "C", "a"}},
      {{{"Mine", false}, {"Zoo", true}}, {"Mine", "Zoo"}},
      {{{"Mine", false}, {"Apple", true}}, {"Apple", "Mine"}},
      // A user, a factory and a user bank: the rule orders A before B and nothing else.
      {{{"B", false}, {"C", true}, {"A", false}}, {"C", "A", "B"}},
  };
  for (const BankOrderCase& c : cases) {
    // Each case gets a fresh folder, so no bank of the case before can be loaded with it.
    PresetTestFolder own;
    for (std::size_t i = 0; i < c.banks.size(); ++i) own.bank(int(i), c.banks[i].first, c.banks[i].second);
    PresetTree tree(nullptr);
    ASSERT_EQ(tree.Sort(), 0);
    EXPECT_EQ(bankNames(tree), c.sorted);
    for (std::size_t i = 0; i < c.sorted.size(); ++i) {
      std::string name, kind;
      const std::string file = own.read(PresetTestFolder::bankPath(int(i)) + "/NomPreset");
      // Only the start of the file is compared, because the name can be followed by the factory
      // mark and a zero byte.
      EXPECT_EQ(file.substr(0, c.sorted[i].size()), c.sorted[i]);
    }
  }
}

TEST_F(PresetTreeTest, ParameterFilesOpenByFolderNumbers) {
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "S");
  // The preset gets a name file but no Parametres. It still counts as a preset, yet opening it for
  // reading gives null.
  folder.write("save/P0/B0/I0/NomInstrument", "NoParams");
  PresetTree tree(nullptr);
  EXPECT_EQ(tree.GetNbrInstrument(0, 0), 1);
  EXPECT_EQ(tree.OuvrirFichierMultiPatchLecture(0, 0, 0), nullptr);
  // Opening for writing creates the missing file. The caller closes the returned object and
  // deletes it, and the text is read back only after Close().
  CCPFileIO* writer = tree.OuvrirFichierMultiPatchEcriture(0, 0, 0);
  ASSERT_NE(writer, nullptr);
  writer->Write("Nom x\n", 1, 6);
  EXPECT_EQ(writer->Close(), 0);
  delete writer;
  EXPECT_EQ(folder.read("save/P0/B0/I0/Parametres"), "Nom x\n");
  // No preset 5 exists, so null comes back even though writing may create a file.
  EXPECT_EQ(tree.OuvrirFichierMultiPatchEcriture(0, 0, 5), nullptr);
}

// A change whose disk steps fail leaves memory and disk as they were, and says so.
TEST_F(PresetTreeTest, FailedDiskStepsChangeNothing) {
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "S");
  folder.preset(0, 0, 0, "B");
  folder.preset(0, 0, 1, "C");
  folder.bank(1, "Other");
  folder.subBank(1, 0, "T");
  folder.preset(1, 0, 0, "x");
  PresetTree tree(nullptr);
  const std::string before = folder.snapshot();
  RecordingListener listener;
  tree.AddPresetTreeListener(&listener);

  using Kind = DiskSteps::Kind;
  // The hook is asked before a disk step and answers false to make that kind of step fail.
  struct Refusal {
    DiskSteps::Hook hook;
    bool renamesFail;  // renaming needs no new folder
  };
  const Refusal refusals[] = {
      {[](Kind kind) { return kind != Kind::Rename; }, true},
      {[](Kind kind) { return kind != Kind::CommitFile; }, true},
      {[](Kind kind) { return kind != Kind::MakeFolder; }, false},
  };
  for (const Refusal& refusal : refusals) {
    DiskSteps::setHook(refusal.hook);
    // A and Aaa sort ahead of the records already there, so a change that went through would have
    // to move existing folders as well as add one.
    Name first("A"), bank("Aaa"), sub, preset;
    EXPECT_NE(tree.CreerRepertoireInstrument(first, 0, 0), 0);
    EXPECT_NE(tree.CreerRepertoireFichier(bank, sub, preset), 0);
    if (refusal.renamesFail) {
      EXPECT_NE(tree.EcritureNomInstrument("Z", 0, 0, 0), 0);
      EXPECT_NE(tree.EcritureNomFichier("Zzz", 0), 0);
    }
    // Lifted before the comparisons, so they run with working disk steps and the next refusal
    // starts from the same state.
    DiskSteps::setHook(nullptr);
    EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(bankNames(tree), (std::vector<std::string>{"Mine", "Other"}));
    EXPECT_EQ(folder.snapshot(), before);
  }
  // Deleting is tried with failing renames only.
  DiskSteps::setHook([](Kind kind) { return kind != Kind::Rename; });
  EXPECT_NE(tree.SuprimeRepertoireInstrument(0, 0, 0), 0);
  EXPECT_NE(tree.SuprimeRepertoireFichier(0), 0);
  DiskSteps::setHook(nullptr);
  EXPECT_EQ(presetNames(tree, 0, 0), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(tree.GetNbBank(), 2);
  EXPECT_EQ(folder.snapshot(), before);
  // The same listener heard every refused change above, so an empty list shows that none of them
  // was announced.
  EXPECT_TRUE(listener.heard.empty());
}

// Whatever a change or an earlier repair cut short left in a marked level (bare numbers, parked
// "~" folders, numbers held twice, scratch and moved-out folders), the next start numbers the
// records from 0 in name order, keeps each parameter file with its name and lifts the marker.
TEST_F(PresetTreeTest, TheRepairAtStartRenumbersWhateverALevelWasLeftIn) {
  struct Layout {
    const char* what;
    std::vector<std::pair<std::string, std::string>> folders;  // folder name, preset name
  };
  // In "numbers held twice" three folders claim number 0, but the names decide: A goes from I1 to
  // I0, B from ~0 to I1, C from I0 to I2 and D from 0 to I3. In "leftovers" X and Y lie in scratch
  // and moved-out folders and must not come back as presets.
  const std::vector<Layout> layouts = {
      {"renumbering cut short", {{"0", "A"}, {"1", "B"}, {"I2", "C"}, {"I3", "D"}}},
      {"repair cut short", {{"~0", "A"}, {"~1", "B"}, {"I1", "C"}, {"I0", "D"}}},
      {"parked where another belongs", {{"~1", "C"}, {"I0", "A"}, {"5", "B"}, {"I2", "D"}}},
      {"numbers held twice", {{"0", "D"}, {"I0", "C"}, {"~0", "B"}, {"I1", "A"}}},
      {"leftovers", {{"I0", "B"}, {"I2", "A"}, {".newI4", "X"}, {".oldI1", "Y"}, {"I3", "C"}, {"7", "D"}}},
  };
  const std::vector<std::string> sorted = {"A", "B", "C", "D"};
  const std::string subBank = PresetTestFolder::subBankPath(0, 0);
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    PresetTestFolder data;
    data.bank(0, "Mine");
    data.subBank(0, 0, "S");
    for (const auto& [folderName, preset] : layout.folders) {
      data.write(subBank + "/" + folderName + "/NomInstrument", preset);
      // The text repeats the preset's name, so parameters that end up with the wrong preset show
      // at once.
      data.write(subBank + "/" + folderName + "/Parametres", "param " + preset);
    }
    // The marker has to be there before the tree is built, since the repair runs in the
    // constructor.
    data.write(subBank + "/.renumbering", "");
    PresetTree tree(nullptr);
    EXPECT_EQ(presetNames(tree, 0, 0), sorted);
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      const std::string preset = PresetTestFolder::presetPath(0, 0, static_cast<int>(k));
      EXPECT_EQ(data.read(preset + "/NomInstrument"), sorted[k]);
      EXPECT_EQ(data.read(preset + "/Parametres"), "param " + sorted[k]);
    }
    EXPECT_FALSE(data.exists(subBank + "/.renumbering"));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(data.at(subBank)))
      entries.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the entries are sorted before they are compared.
    // The exact list also rules out leftover parked or scratch folders.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"I0", "I1", "I2", "I3", "NomBanque"}));
  }
}

TEST_F(PresetTreeTest, ARenumberingThatFailsHalfWayIsUndone) {
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "S");
  // Makes presets B to E whose parameter texts are 0 to 3, which leaves A free as a name that
  // sorts before them all.
  for (int k = 0; k < 4; ++k) folder.preset(0, 0, k, std::string(1, char('B' + k)), std::to_string(k));
  PresetTree tree(nullptr);
  const std::string before = folder.snapshot();
  // "A" sorts first, so the new I4 and I0..I3 all move; the fourth rename fails, the rest work.
  static int renames;
  // The lambda captures nothing, so the counter is static. It is set here because a static keeps
  // its value when the test is repeated in one process.
  renames = 0;
  DiskSteps::setHook([](DiskSteps::Kind kind) {
    // The counter moves only on renames, since the left side settles every other kind. It is
    // compared before it grows, so 3 is the fourth rename.
    return kind != DiskSteps::Kind::Rename || renames++ != 3;
  });
  Name first("A");
  EXPECT_NE(tree.CreerRepertoireInstrument(first, 0, 0), 0);
  DiskSteps::setHook(nullptr);
  // The failure was rename number four. Any further rename must come from putting back the folders
  // that had already moved.
  EXPECT_GT(renames, 4);
  EXPECT_EQ(tree.GetNbrInstrument(0, 0), 4);
  EXPECT_EQ(folder.snapshot(), before);
}

}  // namespace preset_tree_test
