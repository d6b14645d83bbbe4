/*
 * Selects, saves, creates, renames and deletes presets in a library laid out on disk, then checks
 * the indices, the names, the loaded parameters and the files themselves. The tests share one
 * harness holding the folder, the tree opened on it, the navigation under test and the programme
 * it loads into. The library is written first, then the tree is opened, then a preset is selected.
 * FINE_TUNE_OSC1 acts as a fingerprint: its value differs from file to file, so reading it back
 * tells which one was loaded. Several tests select another preset after a save, so that the value
 * must come back from disk.
 */
#include "plugin/PresetNavigation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "NavigationTestHarness.h"
#include "presets/DiskSteps.h"

using namespace ParamId;

namespace preset_navigation_test {

// std::to_string prints six decimals, so value(0.1f) gives "FINE_TUNE_OSC1 0.100000" and a
// newline. The short decimals used here survive that text exactly, which lets the tests compare
// floats with EXPECT_EQ.
std::string value(float fine) { return "FINE_TUNE_OSC1 " + std::to_string(fine) + "\n"; }

// Counts newline characters, so a last line without one would not be counted.
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class PresetNavigationTest : public ::testing::Test {
 protected:
  // Clears the hook even when a test leaves early on a failed ASSERT. A hook left in place would
  // go on deciding disk steps in the tests that run after it.
  ~PresetNavigationTest() override { DiskSteps::setHook(nullptr); }

  // Bank Alpha: sub-banks Bass (P0, P1), Keys (P2), Pads (P3, P4, P5); bank Beta: Bass (Q0).
  // Each preset's file sets FINE_TUNE_OSC1 to a value of its own.
  void layOutLibrary() {
    // The numbers are positions and give the folder names: preset(0, 2, 1) is P4, in
    // save/P0/B2/I1.
    const PresetTestFolder& f = h.folder;
    f.bank(0, "Alpha");
    f.subBank(0, 0, "Bass");
    f.preset(0, 0, 0, "P0", value(0.1f));
    f.preset(0, 0, 1, "P1", value(0.2f));
    f.subBank(0, 1, "Keys");
    f.preset(0, 1, 0, "P2", value(0.3f));
    f.subBank(0, 2, "Pads");
    f.preset(0, 2, 0, "P3", value(0.4f));
    f.preset(0, 2, 1, "P4", value(0.6f));
    f.preset(0, 2, 2, "P5", value(0.7f));
    f.bank(1, "Beta");
    f.subBank(1, 0, "Bass");
    f.preset(1, 0, 0, "Q0", value(0.8f));
    // Opened once the files exist; a test that writes more presets afterwards opens the tree
    // again.
    h.openTree();
    // As at construction: the counts are cached from the first load on.
    h.navigation.SetIndicePreset(0, 0, 0);
  }

  float fine() const { return h.word(FINE_TUNE_OSC1); }

  NavigationTestHarness h;
};

TEST_F(PresetNavigationTest, DefaultProgrammeSavedToANewPresetLoadsBackWhole) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 1, 0);
  EXPECT_EQ(h.navigation.NewInstrument(0, 1), 0);
  ASSERT_TRUE(h.navigation.presetNameExists("Default0", 0, 1));
  // The new preset takes folder I0 and index 0, which moves P2 to index 1.
  const std::string text = h.folder.read("save/P0/B1/I0/Parametres");  // Default0 sorts before P2
  // 3 + 239 + 44 + 1024 = 1310 lines, the first three being the names checked below.
  EXPECT_EQ(lineCount(text), 3u + 239u + 44u + 4u * 256u);
  // rfind with position 0 can match at the very start of the text and nowhere else, so this is a
  // "starts with" check.
  EXPECT_EQ(text.rfind("Nom du fichier      : Alpha\nNom de la banque    : Keys\nNom de l'instrument : Default0\n", 0), 0u);
  EXPECT_EQ(h.selection(), "0/1/0");

  // A copy of what was saved, taken before the edits below change the live programme.
  const ParamProgramme saved = h.conversion.programme();
  h.conversion.setParameterEx(FINE_TUNE_OSC1, 0.9f);
  std::array<float, ParamProgramme::kCurvePoints> ramp{};
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 255.0f;
  // The parameter and the curve now both differ from the saved file, so the later comparison fails
  // if the load leaves either of them as it was.
  h.conversion.SetCurve(1, ramp.data());
  // Goes to P2 and back, so that Default0 is really loaded from its file.
  h.navigation.SetIndiceInstrument(1);
  EXPECT_EQ(fine(), 0.3f);
  h.navigation.SetIndiceInstrument(0);
  const ParamProgramme loaded = h.conversion.programme();
  for (int id = 0; id < Parametres::kCount; ++id) {
    EXPECT_EQ(Conversion::getParameterEx(loaded, id), Conversion::getParameterEx(saved, id)) << id;
  }
  EXPECT_EQ(std::memcmp(loaded.courbes, saved.courbes, sizeof saved.courbes), 0);
  EXPECT_STREQ(h.navigation.LectureNomInstrument(0, 1, 0), "Default0");
}

// A negative index goes to the last entry and one past the end to the first. The selector word
// holds index divided by count, so bank 2 of 3 is stored as 2/3.
TEST_F(PresetNavigationTest, SelectingWrapsIndicesAndStoresSelectorWords) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 0, 0);
  // Three, because the "All" bank is counted after Alpha and Beta.
  EXPECT_EQ(h.navigation.GetNbrFichierCourant(), 3);
  h.navigation.SetIndiceFichier(-1);
  EXPECT_EQ(h.navigation.GetIndiceFichier(), 2);
  EXPECT_STREQ(h.navigation.LectureNomFichier(2), "All");
  EXPECT_FLOAT_EQ(h.word(FICHIER_MENU), 2.0f / 3.0f);
  h.navigation.SetIndiceFichier(3);
  EXPECT_EQ(h.navigation.GetIndiceFichier(), 0);

  struct Case {
    int64_t bank, subBank, preset;
    const char* selected;
    float fine;
  };
  // The sub-bank is settled before the preset, whose limit depends on it: in {0, -1, -1} sub-bank
  // -1 becomes 2, Pads, and preset -1 then becomes 2, the last of Pads' three. In {1, 0, 5} Beta's
  // Bass has a single preset, so 5 becomes 0.
  for (const Case& c : {Case{0, 99, 0, "0/0/0", 0.1f}, Case{0, -1, -1, "0/2/2", 0.7f}, Case{1, 0, 5, "1/0/0", 0.8f}}) {
    h.navigation.SetIndicePreset(c.bank, c.subBank, c.preset);
    EXPECT_EQ(h.selection(), c.selected);
    EXPECT_EQ(fine(), c.fine) << c.selected;
  }
  // The lock count is back at zero once the selections are done.
  EXPECT_EQ(h.lock.load(), 0);

  h.navigation.SetIndicePreset(0, 2, 0);
  h.navigation.SetIndiceInstrument(3);
  EXPECT_EQ(h.selection(), "0/2/0");
  h.navigation.SetIndiceInstrument(-1);
  EXPECT_EQ(h.selection(), "0/2/2");
  EXPECT_FLOAT_EQ(h.word(INSTRUMENT_MENU), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(h.word(BANQUE_MENU), 2.0f / 3.0f);
  // Changing the sub-bank does not carry the old preset index along: Keys has one preset, so index
  // 2 gives way to 0 and P2 is loaded.
  h.navigation.SetIndiceBanque(1);
  EXPECT_EQ(h.selection(), "0/1/0");
  EXPECT_EQ(fine(), 0.3f);
}

TEST_F(PresetNavigationTest, LoadBringsIndicesIntoRangeAndIgnoresSelectorLines) {
  layOutLibrary();
  // The selector lines hold values that differ from the position of P0. Had the load obeyed them,
  // the two words checked below would read 0.5 and 0.9 instead of 0.
  h.folder.write("save/P0/B0/I0/Parametres", value(0.1f) + "FICHIER_MENU 0.5\nINSTRUMENT_MENU 0.9\n");
  // Indices in this library run no higher than 2 at any level, so neither 3 nor 7 names an entry,
  // and the load has to settle on 0/0/0 by itself.
  h.conversion.setSelection({3, 3, 3, 7, 7, 7});
  EXPECT_EQ(h.navigation.ReadModularParameter(), 0);
  EXPECT_EQ(h.selection(), "0/0/0");
  EXPECT_EQ(fine(), 0.1f);
  EXPECT_EQ(h.word(FICHIER_MENU), 0.0f);
  EXPECT_EQ(h.word(INSTRUMENT_MENU), 0.0f);
  EXPECT_EQ(h.navigation.programmeNames().preset, "P0");
  EXPECT_EQ(std::string(h.conversion.programme().chemin), "Alpha/Bass/P0");
}

// A load that finds no file returns 1 and puts the default programme in place, where
// FINE_TUNE_OSC1 is 0.5. It does not count as an apply, and the loaded names stay those of the
// last preset that did load.
TEST_F(PresetNavigationTest, MissingFileLoadsTheDefaultProgrammeAndKeepsTheNames) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 0, 1);
  // Removes P0's parameters while P1 is current. The preset's folder stays, so index 0 can still
  // be selected.
  std::filesystem::remove(h.folder.at("save/P0/B0/I0/Parametres"));
  const int applies = h.applies;
  h.navigation.SetIndiceInstrument(0);
  EXPECT_EQ(h.navigation.ReadModularParameter(), 1);
  EXPECT_EQ(fine(), 0.5f);
  EXPECT_EQ(h.applies, applies);
  // Still P1, although the index has moved to P0.
  EXPECT_EQ(h.navigation.loadedNames().preset, "P1");
}

TEST_F(PresetNavigationTest, CreatingAPresetTakesTheFirstFreeDefaultName) {
  layOutLibrary();
  h.folder.write("save/P0/B1/I1/NomInstrument", "Default0");
  h.folder.write("save/P0/B1/I1/Parametres", "");
  h.folder.write("save/P0/B1/I2/NomInstrument", "Default1");
  h.folder.write("save/P0/B1/I2/Parametres", "");
  // Opened again so that the tree knows the two presets just written and their names count as
  // taken.
  h.openTree();
  h.navigation.SetIndicePreset(0, 1, 0);
  // The new preset is saved from the current programme, so this value should end up in its file.
  h.conversion.setParameterEx(FINE_TUNE_OSC1, 0.25f);
  h.navigation.NewInstrument(0, 1);
  EXPECT_EQ(h.navigation.loadedNames().preset, "Default2");
  EXPECT_STREQ(h.navigation.LectureNomInstrument(0, 1, h.navigation.GetIndiceInstrument()), "Default2");
  // Leaves the new preset for Default0, so that the selection after it reads Default2's file. The
  // sorted order is Default0, Default1, Default2, P2, which puts Default2 at index 2.
  h.navigation.SetIndiceInstrument(0);
  h.navigation.SetIndicePreset(0, 1, 2);
  EXPECT_STREQ(h.navigation.LectureNomInstrument(0, 1, 2), "Default2");
  EXPECT_EQ(fine(), 0.25f);
}

TEST_F(PresetNavigationTest, SavingUnderNewNamesRenamesTheCurrentEntries) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 1, 0);
  h.conversion.setParameterEx(FINE_TUNE_OSC1, 0.35f);
  // Sets the names for the next save; the entries on disk are renamed by WriteModularParameter.
  h.navigation.SetNouveauxNoms("Gamma", "Leads", "Solo");
  EXPECT_EQ(h.navigation.WriteModularParameter(), 0);
  // Asked for after the save, because renaming can move an entry: Gamma sorts after Beta, so the
  // bank is no longer at index 0.
  const int64_t bank = h.navigation.GetIndiceFichier();
  EXPECT_STREQ(h.navigation.LectureNomFichier(bank), "Gamma");
  EXPECT_STREQ(h.navigation.LectureNomBanque(bank, h.navigation.GetIndiceBanque()), "Leads");
  EXPECT_STREQ(
      h.navigation.LectureNomInstrument(bank, h.navigation.GetIndiceBanque(), h.navigation.GetIndiceInstrument()),
      "Solo");
  EXPECT_EQ(h.navigation.loadedNames().bank, "Gamma");
  EXPECT_EQ(std::string(h.conversion.programme().chemin), "Gamma/Leads/Solo");
  h.navigation.SetIndicePreset(0, 0, 0);
  // Leads sorts between Bass and Pads, hence sub-bank 1.
  h.navigation.SetIndicePreset(bank, 1, 0);
  EXPECT_EQ(fine(), 0.35f);
}

TEST_F(PresetNavigationTest, InTheAllBankLoadAndSaveUseThePresetsOwnFolder) {
  layOutLibrary();
  h.navigation.SetIndiceFichier(-1);
  // "All" groups by sub-bank name: Bass (P0, P1, Q0), Keys (P2), Pads (P3, P4, P5).
  h.navigation.SetIndicePreset(2, 0, 2);
  EXPECT_EQ(fine(), 0.8f);
  EXPECT_EQ(h.navigation.programmeNames().bank, "All");
  EXPECT_EQ(h.navigation.programmeNames().preset, "Q0");

  // Entry 2/2/0 of "All" is P3, whose own folder is save/P0/B2/I0.
  h.navigation.SetIndicePreset(2, 2, 0);
  EXPECT_EQ(fine(), 0.4f);
  // P5's file, kept to show that renumbering the folders around it leaves it unchanged.
  const std::string neighbour = h.folder.read("save/P0/B2/I2/Parametres");
  h.conversion.setParameterEx(FINE_TUNE_OSC1, 0.45f);
  // The bank name given is "All", yet the save must neither rename Alpha nor write "All" into the
  // file. In the new order P4 is I0, P4z is I1 and P5 is I2.
  h.navigation.SetNouveauxNoms("All", "Pads", "P4z");  // sorts P3 after P4
  EXPECT_EQ(h.navigation.WriteModularParameter(), 0);
  EXPECT_EQ(h.navigation.GetIndiceFichier(), 2);
  EXPECT_STREQ(h.navigation.LectureNomFichier(0), "Alpha");
  EXPECT_STREQ(h.navigation.LectureNomInstrument(0, 2, 1), "P4z");
  EXPECT_EQ(h.folder.read("save/P0/B2/I0/Parametres"), value(0.6f));
  EXPECT_EQ(h.folder.read("save/P0/B2/I2/Parametres"), neighbour);
  const std::string saved = h.folder.read("save/P0/B2/I1/Parametres");
  EXPECT_EQ(saved.rfind("Nom du fichier      : Alpha\n", 0), 0u);
  h.navigation.SetIndicePreset(0, 0, 0);
  h.navigation.SetIndicePreset(0, 2, 1);
  EXPECT_EQ(fine(), 0.45f);
}

TEST_F(PresetNavigationTest, SaveRecreatesAPresetAnotherInstanceDeleted) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 0, 1);
  h.conversion.setParameterEx(FINE_TUNE_OSC1, 0.55f);
  // Deletes through the tree, not the navigation, while P1 is still the current preset with an
  // unsaved edit.
  h.tree()->SuprimeRepertoireInstrument(0, 0, 1);
  EXPECT_FALSE(h.navigation.presetNameExists("P1", 0, 0));
  EXPECT_EQ(h.navigation.WriteModularParameter(), 0);
  EXPECT_TRUE(h.navigation.presetNameExists("P1", 0, 0));
  // Loads Q0 first, so that 0.55 can come from nowhere but the recreated file.
  h.navigation.SetIndicePreset(1, 0, 0);
  h.navigation.SetIndicePreset(0, 0, 1);
  EXPECT_EQ(fine(), 0.55f);
}

TEST_F(PresetNavigationTest, DeletingFollowsTheCurrentPreset) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 2, 2);
  const int applies = h.applies;
  // P3 goes while P5 is current: P5 moves from index 2 to 1 and is not loaded again. The folders
  // are renumbered, so I2 no longer exists.
  h.navigation.SupprimeRepertoireInstrument(0, 2, 0);
  EXPECT_EQ(h.selection(), "0/2/1");
  EXPECT_EQ(h.applies, applies);
  EXPECT_FALSE(h.folder.exists("save/P0/B2/I2"));

  // This time the current preset is deleted with its sub-bank, so the selection falls back to
  // 0/0/0 and P0 is loaded.
  h.navigation.SupprimeRepertoireBanque(0, 2);
  EXPECT_EQ(h.selection(), "0/0/0");
  EXPECT_EQ(fine(), 0.1f);
  EXPECT_EQ(h.navigation.GetNbrBanque(0), 2);

  h.navigation.SetIndicePreset(1, 0, 0);
  // Alpha goes while Beta is current, so Beta moves to index 0 and its programme stays.
  h.navigation.SupprimeRepertoireFichier(0);
  EXPECT_EQ(h.selection(), "0/0/0");
  EXPECT_STREQ(h.navigation.LectureNomFichier(0), "Beta");
  EXPECT_EQ(fine(), 0.8f);
}

TEST_F(PresetNavigationTest, FollowingTheTreeFindsTheCurrentPresetByItsLoadedName) {
  layOutLibrary();
  h.navigation.SetIndicePreset(1, 0, 0);
  const int changes = h.listChanges;
  char name[PresetTree::kNameBufferSize] = "Aardvark";
  char sub[PresetTree::kNameBufferSize] = "S";
  char preset[PresetTree::kNameBufferSize] = "X";
  h.tree()->CreerRepertoireFichier(name, sub, preset);  // sorts before Beta
  // The banks are now Aardvark, Alpha, Beta, so the current one has moved from 1 to 2.
  EXPECT_EQ(h.selection(), "2/0/0");
  EXPECT_GT(h.listChanges, changes);
  h.tree()->EcritureNomFichier("Zulu", 2);
  EXPECT_EQ(h.selection(), "2/0/0");  // not found under its old name: the indices stay
}

TEST_F(PresetNavigationTest, ProgrammePathSplitsAtTheFirstTwoSlashes) {
  layOutLibrary();
  struct Case {
    const char *bank, *sub, *preset, *path, *readBank, *readSub, *readPreset;
  };
  // A third slash belongs to the preset name, and empty names still write both slashes, so each
  // path splits back into the names it was made from.
  for (const Case& c : {Case{"Bank", "Sub", "Pre/set", "Bank/Sub/Pre/set", "Bank", "Sub", "Pre/set"},
                        Case{"", "", "", "//", "", "", ""}}) {
    h.navigation.SetNouveauxNoms(c.bank, c.sub, c.preset);
    h.navigation.ChangementNomProgramme();
    EXPECT_EQ(std::string(h.conversion.programme().chemin), c.path);
    // Puts other names in place, so that the ones read next must come from the path.
    h.navigation.SetNouveauxNoms("x", "y", "z");
    h.navigation.LectureNomProgramme();
    EXPECT_EQ(h.navigation.programmeNames().bank, c.readBank);
    EXPECT_EQ(h.navigation.programmeNames().subBank, c.readSub);
    EXPECT_EQ(h.navigation.programmeNames().preset, c.readPreset);
  }
  ParamProgramme programme = h.conversion.programme();
  std::memset(programme.chemin, 0, sizeof programme.chemin);
  // With no slash the whole path is the bank name and the sub-bank is empty.
  std::strcpy(programme.chemin, "OnlyBank");
  h.conversion.replaceProgramme(programme);
  h.navigation.LectureNomProgramme();
  EXPECT_EQ(h.navigation.programmeNames().bank, "OnlyBank");
  EXPECT_EQ(h.navigation.programmeNames().subBank, "");

  h.navigation.SetNouveauxNoms(std::string(40, 'b').c_str(), std::string(40, 's').c_str(), "p");
  h.navigation.ChangementNomProgramme();
  programme = h.conversion.programme();
  // 40 + 1 + 23 = 64 characters fill the field to its last byte, dropping the preset name. No
  // terminating zero is left, so the string is built with an explicit length.
  EXPECT_EQ(std::string(programme.chemin, sizeof programme.chemin), std::string(40, 'b') + "/" + std::string(23, 's'));
}

TEST_F(PresetNavigationTest, ASaveWhoseCommitFailsReportsFailure) {
  layOutLibrary();
  h.navigation.SetIndicePreset(0, 0, 0);
  h.conversion.setParameterEx(FINE_TUNE_OSC1, 0.95f);
  // Returning false makes that step fail; other kinds of step go ahead. The save must then return
  // 1 and leave the old file as it was.
  DiskSteps::setHook([](DiskSteps::Kind kind) { return kind != DiskSteps::Kind::CommitFile; });
  EXPECT_EQ(h.navigation.WriteModularParameter(), 1);
  DiskSteps::setHook(nullptr);
  EXPECT_EQ(h.folder.read("save/P0/B0/I0/Parametres"), value(0.1f));
}

TEST_F(PresetNavigationTest, StartPresetFallsBackToTheFirstOfTheAllBank) {
  layOutLibrary();
  h.navigation.selectStartPreset();
  // Bank 2 is "All", and the first preset of its first group, Bass, is P0.
  EXPECT_EQ(h.selection(), "2/0/0");
  EXPECT_EQ(fine(), 0.1f);
  EXPECT_EQ(h.navigation.programmeNames().bank, "All");
}

}  // namespace preset_navigation_test
