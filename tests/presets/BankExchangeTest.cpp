/*
 * Exports banks to exchange files and imports them back, comparing both directions with folders on
 * disk. exportRecords lets CBank write out.korbank2 and readRecords splits it with CChunk, so
 * export tests compare plain records. Import tests pass such files, or ones built with
 * exchangeRecord, to importIntoTree and then inspect the PresetTree and its folders. The fixture's
 * folder is the shared state: banks are laid out in it before an export, and a tree is created
 * after the banks it should already know. Failed imports are judged by a folder snapshot or a bank
 * count that must not change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/CBank.h"
#include "presets/CChunk.h"
#include "presets/CJuceFileIO.h"
#include "presets/DiskSteps.h"
#include "presets/PresetTree.h"
#include "tests/presets/ExchangeFiles.h"
#include "tests/presets/PresetTestFolder.h"

namespace bank_exchange_test {

// The defaulted comparison covers id and data together, so a mismatch in either fails a check
// against a literal such as Record{"NBSB", "02"}.
struct Record {
  std::string id;
  std::string data;
  bool operator==(const Record&) const = default;
};

class BankExchangeTest : public ::testing::Test {
 protected:
  // Exports from the folders; the records written, or the export's failure code in result.
  std::vector<Record> exportRecords(int kind, int bank, int subBank, int preset, int& result) {
    CJuceFileIO io(nullptr);
    // The file has to be open before ExportBank runs; a closed one is answered with kNotOpen, as
    // ExportEdgeCases checks.
    EXPECT_EQ(io.Open("out.korbank2", "wb"), 0);
    CBank exporter(nullptr);
    result = exporter.ExportBank(&io, kind, "save", bank, subBank, preset);
    // Close comes before reading back because CJuceFileIO puts the new contents under the real
    // name at that point. A refused export thus leaves an empty file, which reads as an empty
    // list.
    EXPECT_EQ(io.Close(), 0);
    return readRecords("out.korbank2");
  }
  std::vector<Record> readRecords(const std::string& relative) {
    CJuceFileIO io(nullptr);
    EXPECT_EQ(io.Open(relative.c_str(), "rb"), 0);
    CChunk chunk;
    chunk.SetFile(&io);
    std::vector<Record> records;
    // Read does not judge the id it meets, so the empty id takes records of whatever kind. The
    // loop ends at the end of the file or at the first unreadable record, so a damaged tail shows
    // up as missing records.
    while (!io.IsEof() && chunk.Read("") == 0)
      records.push_back({std::string(chunk.GetReadId()), std::string(chunk.GetData(), chunk.GetLength())});
    io.Close();
    return records;
  }
  // Splits by the rule ScanString follows: bytes 33 to 122 build a token and other bytes separate.
  // "Osc1Freq 0.25\n" gives "Osc1Freq" and "0.25".
  static std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> all;
    std::string current;
    // The appended blank closes the final token; without it "Last", which ends kParameters with no
    // line break, would be dropped.
    for (unsigned char c : text + " ") {
      if (c >= 33 && c <= 122) current += char(c);
      else if (!current.empty()) all.push_back(std::exchange(current, ""));
    }
    return all;
  }
  // Lays out one bank with sub-banks S0 and S1 of three presets each. Preset names carry both
  // indices, so P12 is preset 2 of sub-bank 1.
  void twoBySix() {
    folder.bank(0, "Mine");
    for (int j = 0; j < 2; ++j) {
      folder.subBank(0, j, "S" + std::to_string(j));
      for (int k = 0; k < 3; ++k)
        folder.preset(0, j, k, "P" + std::to_string(j) + std::to_string(k), kParameters);
    }
  }
  // Covers what an export must sort out: three header lines, an attribute, a comment, and a curve
  // whose numbers stand on their own lines, so that pairing tokens has to run across line breaks.
  static constexpr const char* kParameters =
      "Nom Korvana\nNom version 1\nNom x\n@ATTR mood=dark\n# a comment line\nOsc1Freq 0.25\n"
      "Curve0 3\n0.1\n0.2\n0.3\nLast";
  PresetTestFolder folder;
};

TEST_F(BankExchangeTest, ExportWritesTheRecordsOfEveryKind) {
  twoBySix();
  int result = -99;
  const auto bank = exportRecords(CBank::kExportBank, 0, -1, -1, result);
  EXPECT_EQ(result, 0);
  // Pairs: @ATTR mood=dark, Osc1Freq 0.25, Curve0 3, 0.1 0.2, 0.3 Last.
  const int pairs = 5;
  // KORV, BANK and NBSB make 3 records, two sub-banks add SBNK and NBPR, six presets add PRST and
  // NBPA, and the pairs add PARA and PARV: 3 + 4 + 12 + 60 = 79.
  EXPECT_EQ(bank.size(), std::size_t(3 + 2 * 2 + 6 * 2 + 6 * 2 * pairs));
  EXPECT_EQ(bank[0], (Record{"KORV", "0000"}));
  EXPECT_EQ(bank[1], (Record{"BANK", "Mine"}));
  EXPECT_EQ(bank[2], (Record{"NBSB", "02"}));
  EXPECT_EQ(bank[3], (Record{"SBNK", "S0"}));
  EXPECT_EQ(bank[4], (Record{"NBPR", "03"}));
  EXPECT_EQ(bank[5], (Record{"PRST", "P00"}));
  EXPECT_EQ(bank[6], (Record{"NBPA", "05"}));
  // The first parameter is @ATTR, which shows that the three header lines stay out of the export.
  EXPECT_EQ(bank[7], (Record{"PARA", "@ATTR"}));
  EXPECT_EQ(bank[8], (Record{"PARV", "mood=dark"}));
  // Pairs start at index 7 and take two records each, so the fifth one sits at 7 + 2 * 4 = 15.
  EXPECT_EQ(bank[15], (Record{"PARA", "0.3"}));
  EXPECT_EQ(bank[16], (Record{"PARV", "Last"}));

  const auto preset = exportRecords(CBank::kExportPreset, 0, 1, 2, result);
  EXPECT_EQ(result, 0);
  // A single preset still travels with its path: seven records from KORV to NBPA, then ten for its
  // pairs. ASSERT ends the test here if the vector is too short to index.
  ASSERT_EQ(preset.size(), std::size_t(7 + 2 * pairs));
  EXPECT_EQ(preset[1], (Record{"BANK", "Mine"}));
  EXPECT_EQ(preset[3], (Record{"SBNK", "S1"}));
  EXPECT_EQ(preset[5], (Record{"PRST", "P12"}));

  const auto subBank = exportRecords(CBank::kExportSubBank, 0, 1, -1, result);
  // The sub-bank count follows the selection, 01 although the bank has two, while the preset count
  // still covers the three presets inside.
  EXPECT_EQ(subBank[2], (Record{"NBSB", "01"}));
  EXPECT_EQ(subBank[4], (Record{"NBPR", "03"}));
}

TEST_F(BankExchangeTest, ExportEdgeCases) {
  folder.bank(0, "Two words");
  folder.subBank(0, 0, "S");
  folder.preset(0, 0, 0, "OnlyHeaders", "Nom a\nNom b\nNom c\n");
  int result = 0;
  const auto records = exportRecords(CBank::kExportBank, 0, -1, -1, result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(records.size(), 7u);
  // A name leaves up to its first blank, so "Two words" is exported as "Two".
  EXPECT_EQ(records[1], (Record{"BANK", "Two"}));
  // Nothing remains after the three header lines, so the pair count is 00 and the preset ends with
  // this seventh record.
  EXPECT_EQ(records[6], (Record{"NBPA", "00"}));

  // The index of the "All" bank names no folder: nothing is written.
  EXPECT_TRUE(exportRecords(CBank::kExportBank, 1, -1, -1, result).empty());
  EXPECT_EQ(result, -1);
  // Sub-bank 0 holds one preset, so index 4 names no folder and fails like a missing bank.
  EXPECT_TRUE(exportRecords(CBank::kExportPreset, 0, 0, 4, result).empty());
  EXPECT_EQ(result, -1);
  // An unknown kind writes no records and still returns 0, so the code alone does not tell whether
  // something was exported.
  EXPECT_TRUE(exportRecords(7, 0, 0, 0, result).empty());
  EXPECT_EQ(result, 0);
  CBank exporter(nullptr);
  EXPECT_EQ(exporter.ExportBank(nullptr, 0, "save", 0, -1, -1), -1);
  CJuceFileIO closed(nullptr);
  EXPECT_EQ(exporter.ExportBank(&closed, 0, "save", 0, -1, -1), CChunk::kNotOpen);
}

TEST_F(BankExchangeTest, AnExportedBankImportsAsASecondBankWithTheSameContent) {
  twoBySix();
  int result = -1;
  exportRecords(CBank::kExportBank, 0, -1, -1, result);
  ASSERT_EQ(result, 0);
  PresetTree tree(nullptr);
  // The folder already holds "Mine", so the first import becomes "Mine0" and the second "Mine1".
  ASSERT_EQ(importIntoTree(tree, folder.at("out.korbank2").string()), 0);
  ASSERT_EQ(importIntoTree(tree, folder.at("out.korbank2").string()), 0);
  ASSERT_EQ(tree.GetNbBank(), 3);
  EXPECT_STREQ(tree.lectureNomFichier(0), "Mine");
  EXPECT_STREQ(tree.lectureNomFichier(1), "Mine0");
  EXPECT_STREQ(tree.lectureNomFichier(2), "Mine1");
  // The name file keeps the terminating NUL, six bytes for "Mine0". The explicit length is needed
  // because a plain literal would stop before it.
  EXPECT_EQ(folder.read("save/P1/NomPreset"), std::string("Mine0\0", 6));
  std::vector<std::string> expected = tokens(kParameters);
  expected.erase(expected.begin(), expected.begin() + 7);  // the three header lines
  // Both finds run before the erase, so the range is still valid; it removes the four tokens of "#
  // a comment line".
  expected.erase(std::find(expected.begin(), expected.end(), "#"), std::find(expected.begin(), expected.end(), "Osc1Freq"));
  for (int j = 0; j < 2; ++j) {
    EXPECT_STREQ(tree.lectureNomBanque(1, j), tree.lectureNomBanque(0, j));
    ASSERT_EQ(tree.GetNbrInstrument(1, j), 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_STREQ(tree.lectureNomInstrument(1, j, k), tree.lectureNomInstrument(0, j, k));
      // The caller owns the returned reader and has to close and delete it.
      CCPFileIO* io = tree.OuvrirFichierMultiPatchLecture(1, j, k);
      ASSERT_NE(io, nullptr);
      std::vector<std::string> found;
      char token[512];
      while (io->ScanString(token, sizeof token) == 0) found.push_back(token);
      io->Close();
      delete io;
      // Tokens are compared instead of bytes because an import writes one pair per line, which
      // changes the layout of kParameters but not its content.
      EXPECT_EQ(found, expected);
    }
  }
}

TEST_F(BankExchangeTest, OnlyAWrongBankRecordSpeaksToTheUser) {
  const auto rec = exchangeRecord;
  const std::string body = rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "p") +
                           rec("NBPA", "00");
  // The first record's id is not judged: XXXX passes and its data, "12", becomes the bank's
  // version. A wrong id in the second record, BNAK below, fails the import and opens the message.
  folder.write("wrongfirst.korbank2", rec("XXXX", "12") + rec("BANK", "Fine") + body);
  folder.write("wrongbank.korbank2", rec("KORV", "0000") + rec("BNAK", "Fine") + body);
  PresetTree tree(nullptr);
  ScriptedFileDialogs dialogs;
  EXPECT_EQ(importIntoTree(tree, folder.at("wrongfirst.korbank2").string(), &dialogs), 0);
  EXPECT_TRUE(dialogs.questions().empty());
  EXPECT_STREQ(tree.GetBankAt(0)->GetVersion(), "12");
  EXPECT_EQ(importIntoTree(tree, folder.at("wrongbank.korbank2").string(), &dialogs), -1);
  // Both imports share this dialogs object, so a count of one also proves that the first import
  // stayed silent.
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0].title, "Import failed");
  EXPECT_EQ(dialogs.questions()[0].detail, "Your file seems to be corrupted !");
  EXPECT_EQ(tree.GetNbBank(), 1);
}

TEST_F(BankExchangeTest, HostileFilesFailAndLeaveTheLibraryUntouched) {
  const auto rec = exchangeRecord;
  const std::string head = rec("KORV", "0000") + rec("BANK", "Evil");
  const std::string onePreset = rec("PRST", "p") + rec("NBPA", "01") + rec("PARA", "id") + rec("PARV", "v");
  // A complete file that imports. The rows below mostly alter one part of it, and
  // good.substr(head.size()) puts its body behind a different bank name.
  const std::string good = head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + onePreset;
  struct Hostile {
    const char* what;
    std::string bytes;
    int code;
  };
  // Code -5 stands for counts out of range: no sub-banks, no presets, a negative pair count, or a
  // number beyond 32 bits. The other rows give -2, including counts that fit in 32 bits but
  // promise more records than the file holds, such as 99999 sub-banks with one present.
  const Hostile table[] = {
      {"length 0xFFFF", head + std::string("NBSB\xFF\xFF", 6) + std::string(0xFFFF, '1'), -2},
      {"513-byte name", rec("KORV", "0000") + rec("BANK", std::string(513, 'n')), -2},
      {"128-byte name", rec("KORV", "0000") + rec("BANK", std::string(128, 'n')) + good.substr(head.size()), -2},
      {"no sub-banks", head + rec("NBSB", "00"), -5},
      {"no presets", head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "00"), -5},
      {"negative pairs", head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "p") + rec("NBPA", "-1"), -5},
      {"absurd sub-bank count", head + rec("NBSB", "99999") + rec("SBNK", "S") + rec("NBPR", "01") + onePreset, -2},
      {"count beyond 32 bits", head + rec("NBSB", "99999999999") + rec("SBNK", "S"), -5},
      {"absurd pair count", head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "p") + rec("NBPA", "2147483647") + rec("PARA", "a") + rec("PARV", "b"), -2},
      {"blank in a bank name", rec("KORV", "0000") + rec("BANK", "My Bank") + good.substr(head.size()), -2},
      {"blank in a preset name", head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "a b") + rec("NBPA", "00"), -2},
      {"line break in a value", head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "p") + rec("NBPA", "01") + rec("PARA", "id") + rec("PARV", "v\nInjected 1"), -2},
      {"empty value", head + rec("NBSB", "01") + rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "p") + rec("NBPA", "01") + rec("PARA", "id") + rec("PARV", ""), -2},
      {"wrong record order", head + rec("NBSB", "01") + rec("NBPR", "01") + rec("SBNK", "S") + onePreset, -2},
      {"truncated", good.substr(0, good.size() - 3), -2},
      {"empty file", std::string(), -2},
  };
  folder.bank(0, "Mine");
  folder.subBank(0, 0, "S");
  folder.preset(0, 0, 0, "p", "x 1\n");
  PresetTree tree(nullptr);
  // Taken after the tree is built, so that whatever its construction leaves on disk belongs to the
  // baseline.
  const std::string before = folder.snapshot();
  for (const Hostile& hostile : table) {
    folder.write("hostile.korbank2", hostile.bytes);
    ScriptedFileDialogs dialogs;
    EXPECT_EQ(importIntoTree(tree, folder.at("hostile.korbank2").string(), &dialogs), hostile.code)
        << hostile.what;
    EXPECT_EQ(folder.snapshot(), before) << hostile.what;
    EXPECT_TRUE(dialogs.questions().empty()) << hostile.what;
  }
  EXPECT_EQ(tree.GetNbBank(), 1);
  // Importing the unaltered file into the same tree shows that the refusals came from the altered
  // parts and that the tree still works after them.
  folder.write("good.korbank2", good);
  EXPECT_EQ(importIntoTree(tree, folder.at("good.korbank2").string()), 0);
  EXPECT_EQ(folder.read("save/P0/B0/I0/Parametres"), "id v\n");  // "Evil" sorts first
}

TEST_F(BankExchangeTest, AFailedFolderWriteLeavesNothingBehind) {
  const auto rec = exchangeRecord;
  folder.write("good.korbank2", rec("KORV", "0000") + rec("BANK", "New") + rec("NBSB", "01") +
                                    rec("SBNK", "S") + rec("NBPR", "01") + rec("PRST", "p") +
                                    rec("NBPA", "00"));
  folder.bank(0, "Mine");
  PresetTree tree(nullptr);
  const std::string before = folder.snapshot();
  // Static, so the lambda can count without a capture; it is reset below because a static keeps
  // its value if the test runs again in one process.
  static int commits;
  commits = 0;
  // The hook returns false to make a step fail. Other kinds pass without being counted, since ||
  // stops early; commits 0, 1 and 2 pass and the fourth fails, in the middle of the import.
  DiskSteps::setHook([](DiskSteps::Kind kind) { return kind != DiskSteps::Kind::CommitFile || commits++ < 3; });
  EXPECT_EQ(importIntoTree(tree, folder.at("good.korbank2").string()), -1);
  DiskSteps::setHook(nullptr);
  EXPECT_EQ(folder.snapshot(), before);
  EXPECT_EQ(tree.GetNbBank(), 1);
}

}  // namespace bank_exchange_test
