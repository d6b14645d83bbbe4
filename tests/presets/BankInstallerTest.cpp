/*
 * Installs banks from a plain folder tree, sub-bank folders holding one .txt file per preset, and
 * checks the result in the tree and on disk. SetUp writes the source bank, installed() runs
 * BankInstaller::read and then install, and the tests look at names, order, write protection and
 * the save folders. Source and save folders share one PresetTestFolder, the sources under
 * "source/". Folders that do not have this shape must be refused by read with a message naming the
 * faulty entry.
 */
#include "presets/BankInstaller.h"

#include <gtest/gtest.h>

#include <string>

#include "presets/PresetTree.h"
#include "tests/presets/PresetTestFolder.h"

namespace bank_installer_test {

// A readable bank "Classic" laid out unsorted on disk: sub-banks Pads and Bass, presets Warm,
// Airy (Pads) and Deep (Bass).
class BankInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source("Classic/Pads/Warm.txt", "WIDTH_OSC1 0.25\n");
    source("Classic/Pads/Airy.txt", "# soft\nRESONANCE_FILTER 0.5\n");
    source("Classic/Bass/Deep.txt", "RANGE_OSC1 0.3\n");
  }
  void source(const std::string& relative, const std::string& text) const { folder.write("source/" + relative, text); }
  std::filesystem::path sourcePath(const std::string& relative = "Classic") const {
    return folder.at("source/" + relative);
  }

  // Reads a folder and installs it into the tree, returning the name the bank really got, which
  // differs from the folder's name when that one is taken. A failed read is reported with its
  // error text.
  std::string installed(PresetTree& tree, const std::filesystem::path& from) {
    BankInstaller::Bank bank;
    std::string error;
    EXPECT_TRUE(BankInstaller::read(from, bank, error)) << error;
    std::string name;
    EXPECT_EQ(BankInstaller::install(tree, bank, name), 0);
    return name;
  }

  PresetTestFolder folder;
};

TEST_F(BankInstallerTest, InstallsAFactoryBankSortedWithItsFilesAsTheyAre) {
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "Leads");
  folder.preset(0, 0, 0, "Solo");
  {
    // The inner block destroys this tree before the reload below, because the cache file is
    // written on its destruction.
    PresetTree tree(nullptr);
    EXPECT_EQ(installed(tree, sourcePath()), "Classic");
    ASSERT_EQ(tree.GetNbBank(), 2);
    EXPECT_STREQ(tree.lectureNomFichier(0), "Classic");  // a factory bank leads the user banks
    EXPECT_FALSE(tree.IsBankWritable(0));
    EXPECT_TRUE(tree.IsBankWritable(1));
  }
  // The word after the name marks the kind of bank; a reload takes the write protection from what
  // is stored on disk.
  EXPECT_EQ(folder.read("save/P0/NomPreset"), "Classic FACTORY");
  // Sub-banks and presets are numbered by sorted name, not by the order they were written: Bass
  // comes before Pads, and Airy before Warm. The .txt ending is not part of the preset name.
  EXPECT_EQ(folder.read("save/P0/B0/NomBanque"), "Bass");
  EXPECT_EQ(folder.read("save/P0/B0/I0/NomInstrument"), "Deep");
  EXPECT_EQ(folder.read("save/P0/B1/NomBanque"), "Pads");
  EXPECT_EQ(folder.read("save/P0/B1/I0/NomInstrument"), "Airy");
  EXPECT_EQ(folder.read("save/P0/B1/I0/Parametres"), "# soft\nRESONANCE_FILTER 0.5\n");
  EXPECT_EQ(folder.read("save/P0/B1/I1/NomInstrument"), "Warm");
  EXPECT_EQ(folder.read("save/P1/NomPreset"), "Mine");

  // Reloaded from the folders, and the cache written when the tree went names the kinds.
  PresetTree reloaded(nullptr);
  ASSERT_EQ(reloaded.GetNbBank(), 2);
  EXPECT_STREQ(reloaded.lectureNomFichier(0), "Classic");
  EXPECT_FALSE(reloaded.IsBankWritable(0));
  EXPECT_STREQ(reloaded.lectureNomInstrument(0, 1, 1), "Warm");
  EXPECT_NE(folder.read("ambt.dat").find("FACTORY"), std::string::npos);
}

TEST_F(BankInstallerTest, ASecondCopyTakesTheNextFreeName) {
  PresetTree tree(nullptr);
  EXPECT_EQ(installed(tree, sourcePath()), "Classic");
  EXPECT_EQ(installed(tree, sourcePath() / "."), "Classic0");  // the same folder, named otherwise
  ASSERT_EQ(tree.GetNbBank(), 2);
  EXPECT_STREQ(tree.lectureNomFichier(1), "Classic0");
  EXPECT_FALSE(tree.IsBankWritable(1));
  EXPECT_EQ(folder.read("save/P1/NomPreset"), "Classic0 FACTORY");
  // The "All" bank gathers both copies under each sub-bank name.
  EXPECT_EQ(tree.GetNbrInstrument(tree.GetNbBank(), 1), 4);
}

TEST_F(BankInstallerTest, AFolderThatIsNoBankIsRefusedNamingTheFault) {
  // The .keep files make a folder exist without giving it a preset. Stray also has a valid
  // sub-bank, so that notes.md is its one fault.
  source("Empty/.keep", "");
  source("Stray/Pads/A.txt", "");
  source("Stray/notes.md", "");
  source("Foreign/Pads/A.patch", "");
  source("Hollow/Pads/.keep", "");
  source("Spaced/Soft Pads/A.txt", "");
  source("Nested/Pads/Deeper/A.txt", "");
  struct Case {
    const char* folder;
    const char* named;  // what the message points at
  };
  const Case cases[] = {
      {"Missing", "Missing"},     {"Empty", "Empty"},         {"Stray", "notes.md"},
      {"Foreign", "A.patch"},     {"Hollow", "Pads"},         {"Spaced", "Soft Pads"},
      {"Nested", "Deeper"},
  };
  for (const Case& c : cases) {
    BankInstaller::Bank bank;
    std::string error;
    EXPECT_FALSE(BankInstaller::read(sourcePath(c.folder), bank, error)) << c.folder;
    // Looks for the entry's name within the message, so the wording may change as long as the name
    // stays in it.
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace bank_installer_test
