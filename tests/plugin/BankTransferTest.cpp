/*
 * Exports banks, sub-banks and presets of a small library to exchange files and imports them back,
 * through file dialogs whose answers are scripted. The current selection decides what an export
 * carries, so it is set beforehand. The checks then read the tree's bank names and order, the
 * presets' values and, after failures, a snapshot of the folder.
 */
#include "plugin/BankTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavigationTestHarness.h"
#include "platform/gui/ScriptedFileDialogs.h"
#include "presets/CJuceFileIO.h"

using namespace ParamId;

namespace bank_transfer_test {

// to_string writes six decimals: 0.1f becomes 0.100000, which reads back as the same float, so the
// tests can compare exactly.
std::string value(float fine) { return "FINE_TUNE_OSC1 " + std::to_string(fine) + "\n"; }

class BankTransferTest : public ::testing::Test {
 protected:
  // Bank Alpha: Bass (P0, P1), Pads (P2); bank Beta: Keys (Q0).
  void layOutLibrary() {
    const PresetTestFolder& f = h.folder;
    f.bank(0, "Alpha");
    f.subBank(0, 0, "Bass");
    f.preset(0, 0, 0, "P0", value(0.1f));
    f.preset(0, 0, 1, "P1", value(0.2f));
    f.subBank(0, 1, "Pads");
    f.preset(0, 1, 0, "P2", value(0.3f));
    f.bank(1, "Beta");
    f.subBank(1, 0, "Keys");
    f.preset(1, 0, 0, "Q0", value(0.8f));
    h.openTree();
    h.navigation.SetIndicePreset(0, 0, 0);
  }

  std::string exchangePath(const std::string& name) const { return (h.folder.root() / name).string(); }

  // Exports through the save dialog into `name`; the export's result.
  int exportTo(const std::string& name, int (BankTransfer::*exporter)(CCPFileIO*)) {
    // The answer has to be queued before the call that opens the dialog.
    dialogs.answerFile(exchangePath(name));
    CJuceFileIO io(nullptr, &dialogs);
    EXPECT_EQ(io.NewWithFileDialog(name.c_str(), ".korbank2", nullptr), 0);
    const int result = (transfer.*exporter)(&io);
    io.Close();
    return result;
  }

  void importFrom(const std::string& name) {
    dialogs.answerFile(exchangePath(name));
    CJuceFileIO io(nullptr, &dialogs);
    ASSERT_EQ(io.OpenWithFileDialog(nullptr, nullptr, nullptr, nullptr), 0);
    // 0 does not prove that a bank came in: a junk file gives it too, so callers look at the tree.
    EXPECT_EQ(transfer.importBank(&io), 0);
    io.Close();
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

TEST_F(BankTransferTest, ABankExportedAndImportedBackIsASecondEqualBank) {
  layOutLibrary();
  ASSERT_EQ(exportTo("alpha.korbank2", &BankTransfer::ExportBank), 0);
  // Beta stands behind the place where the copy will be sorted in, so the import moves it from
  // index 1 to 2 and the selection has to follow.
  h.navigation.SetIndicePreset(1, 0, 0);
  importFrom("alpha.korbank2");
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "Alpha0", "Beta"}));
  EXPECT_EQ(h.selection(), "2/0/0");  // Beta found again after the sort

  struct Entry {
    int subBank, preset;
    const char* name;
    float fine;
  };
  // Index 1 is now the imported copy, Alpha0; the original stays at 0.
  EXPECT_EQ(h.navigation.GetNbrBanque(1), 2);
  EXPECT_STREQ(h.navigation.LectureNomBanque(1, 0), "Bass");
  EXPECT_STREQ(h.navigation.LectureNomBanque(1, 1), "Pads");
  EXPECT_EQ(h.navigation.GetNbrInstrument(1, 0), 2);
  for (const Entry& e : {Entry{0, 0, "P0", 0.1f}, Entry{0, 1, "P1", 0.2f}, Entry{1, 0, "P2", 0.3f}}) {
    EXPECT_STREQ(h.navigation.LectureNomInstrument(1, e.subBank, e.preset), e.name);
    h.navigation.SetIndicePreset(1, e.subBank, e.preset);
    EXPECT_EQ(h.word(FINE_TUNE_OSC1), e.fine) << e.name;
  }
  EXPECT_TRUE(h.navigation.IsBankWritable(1));
}

TEST_F(BankTransferTest, SubBankAndPresetExportsCarryOnlyTheirEntries) {
  layOutLibrary();
  // One selection serves both exports: the sub-bank one takes Bass whole, the preset one only P1.
  h.navigation.SetIndicePreset(0, 0, 1);
  ASSERT_EQ(exportTo("sub.korbank2", &BankTransfer::ExportSubbank), 0);
  ASSERT_EQ(exportTo("one.korbank2", &BankTransfer::ExportPreset), 0);
  importFrom("sub.korbank2");
  importFrom("one.korbank2");
  // Both files carry the bank's name, Alpha, so the copies are numbered in the order of import.
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "Alpha0", "Alpha1", "Beta"}));
  EXPECT_EQ(h.navigation.GetNbrBanque(1), 1);
  EXPECT_EQ(h.navigation.GetNbrInstrument(1, 0), 2);
  EXPECT_EQ(h.navigation.GetNbrInstrument(2, 0), 1);
  EXPECT_STREQ(h.navigation.LectureNomInstrument(2, 0, 0), "P1");
  h.navigation.SetIndicePreset(2, 0, 0);
  EXPECT_EQ(h.word(FINE_TUNE_OSC1), 0.2f);
}

TEST_F(BankTransferTest, ImportTakesTheFirstFreeNumberedName) {
  h.folder.bank(0, "Factory");
  h.folder.subBank(0, 0, "S");
  h.folder.preset(0, 0, 0, "P", value(0.1f));
  // Takes the first numbered name, so that the import has to go on to Factory1.
  h.folder.bank(1, "Factory0");
  h.folder.subBank(1, 0, "S");
  h.folder.preset(1, 0, 0, "P", value(0.2f));
  h.openTree();
  h.navigation.SetIndicePreset(0, 0, 0);
  ASSERT_EQ(exportTo("factory.korbank2", &BankTransfer::ExportBank), 0);
  importFrom("factory.korbank2");
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Factory", "Factory0", "Factory1"}));
  EXPECT_TRUE(transfer.SearchBankName("Factory1"));
  EXPECT_FALSE(transfer.SearchBankName("Factory2"));
}

TEST_F(BankTransferTest, FailuresLeaveTheTreeAsItWas) {
  layOutLibrary();
  EXPECT_EQ(transfer.ExportBank(nullptr), 1);
  EXPECT_EQ(transfer.ExportSubbank(nullptr), 1);
  EXPECT_EQ(transfer.ExportPreset(nullptr), 1);
  const std::string before = h.folder.snapshot();
  // The literal is split because a hex escape swallows the hex digits after it: unsplit, the zeros
  // would become part of \x04.
  h.folder.write("junk.korbank2", "KORV\x00\x04" "0000" "NOPE\x00\x01x");
  importFrom("junk.korbank2");
  h.folder.write("empty.korbank2", "");
  importFrom("empty.korbank2");
  // Without a file, an import returns 0, whereas the exports above return 1.
  EXPECT_EQ(transfer.importBank(nullptr), 0);
  EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(h.folder.snapshot(), before);
}

}  // namespace bank_transfer_test
