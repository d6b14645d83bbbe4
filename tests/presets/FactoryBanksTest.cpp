/*
 * Checks that a shipped bank file is given to the library once, and that a record file remembers
 * the gift after the user has deleted the bank. The fixture writes the exchange file, and give()
 * offers it to a tree as a program start would. The tests then compare the reported outcome with
 * the tree, the folders and the record. Snapshots taken before a call show that the outcomes meant
 * to change nothing leave the library as it was.
 */
#include "presets/FactoryBanks.h"

#include <gtest/gtest.h>

#include <string>

#include "presets/BankInstaller.h"
#include "presets/PresetTree.h"
#include "tests/presets/ExchangeFiles.h"
#include "tests/presets/PresetTestFolder.h"

namespace factory_banks_test {

using Outcome = FactoryBanks::Outcome;

// The exchange file of a bank Classic: sub-banks Pads (Warm, Airy) and Bass (Deep), unsorted.
std::string classicFile() {
  const auto rec = exchangeRecord;
  // Count records say how many items follow: NBSB 02 announces two sub-banks, and NBPA 00 makes
  // Airy a preset without parameters.
  return rec("KORV", "0000") + rec("BANK", "Classic") + rec("NBSB", "02") + rec("SBNK", "Pads") + rec("NBPR", "02") +
         rec("PRST", "Warm") + rec("NBPA", "02") + rec("PARA", "WIDTH_OSC1") + rec("PARV", "0.25") +
         rec("PARA", "RANGE_OSC1") + rec("PARV", "0.5") + rec("PRST", "Airy") + rec("NBPA", "00") +
         rec("SBNK", "Bass") + rec("NBPR", "01") + rec("PRST", "Deep") + rec("NBPA", "01") + rec("PARA", "RANGE_OSC1") +
         rec("PARV", "0.3");
}

class FactoryBanksTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("shipped/Classic.korbank2", classicFile()); }
  FactoryBanks::Result give(PresetTree& tree) { return FactoryBanks::installOnce(tree, folder.at("shipped/Classic.korbank2")); }
  std::string record() const { return folder.read(FactoryBanks::kRecordFileName); }

  PresetTestFolder folder;
};

TEST_F(FactoryBanksTest, GivesTheBankOnceAndNeverAgainOnceTheUserDeletedIt) {
  {
    PresetTree tree(nullptr);
    const FactoryBanks::Result first = give(tree);
    EXPECT_EQ(first.outcome, Outcome::Installed) << first.problem;
    EXPECT_EQ(first.bank, "Classic");
    EXPECT_EQ(first.subBanks, 2u);
    EXPECT_EQ(first.presets, 3u);
    ASSERT_EQ(tree.GetNbBank(), 1);
    EXPECT_FALSE(tree.IsBankWritable(0));
  }
  // As an import writes it, sorted, but with the factory mark.
  EXPECT_EQ(folder.read("save/P0/NomPreset"), "Classic FACTORY");
  // Bass comes second in the file but gets B0, and Airy moves ahead of Warm in the same way.
  EXPECT_EQ(folder.read("save/P0/B0/NomBanque"), "Bass");
  EXPECT_EQ(folder.read("save/P0/B1/I0/NomInstrument"), "Airy");
  EXPECT_EQ(folder.read("save/P0/B1/I1/NomInstrument"), "Warm");
  EXPECT_EQ(folder.read("save/P0/B1/I1/Parametres"), "WIDTH_OSC1 0.25\nRANGE_OSC1 0.5\n");
  EXPECT_EQ(record(), "Classic\n");

  // A second tree on the same folder knows only what was saved, so Present here cannot come from
  // memory of the first call.
  PresetTree tree(nullptr);  // the next start
  const std::string library = folder.snapshot();
  EXPECT_EQ(give(tree).outcome, Outcome::Present);
  EXPECT_EQ(folder.snapshot(), library);

  ASSERT_EQ(tree.SuprimeRepertoireFichier(0), 0);
  // The bank is gone from the library, so only its name in the record tells a deleted bank from
  // one not yet given.
  EXPECT_EQ(give(tree).outcome, Outcome::Deleted);
  EXPECT_EQ(tree.GetNbBank(), 0);
  EXPECT_FALSE(folder.exists("save/P0"));
  EXPECT_EQ(record(), "Classic\n");
}

TEST_F(FactoryBanksTest, AUserBankOfTheNameStaysAndTheFactoryBankWaitsForTheName) {
  folder.bank(0, "Classic");
  folder.subBank(0, 0, "Mine");
  folder.preset(0, 0, 0, "Edited", "WIDTH_OSC1 0.9\n");
  PresetTree tree(nullptr);
  const std::string library = folder.snapshot();
  EXPECT_EQ(give(tree).outcome, Outcome::NameTaken);
  EXPECT_EQ(folder.snapshot(), library);
  // Nothing is recorded while the name is taken; a record would make the later call report Deleted
  // instead of installing.
  EXPECT_FALSE(folder.exists(FactoryBanks::kRecordFileName));

  ASSERT_EQ(tree.EcritureNomFichier("Kept", 0), 0);
  EXPECT_EQ(give(tree).outcome, Outcome::Installed);
  ASSERT_EQ(tree.GetNbBank(), 2);
  // Classic sorts before Kept, so the user's bank moves to index 1 with its preset intact.
  EXPECT_STREQ(tree.lectureNomFichier(0), "Classic");
  EXPECT_FALSE(tree.IsBankWritable(0));
  EXPECT_STREQ(tree.lectureNomFichier(1), "Kept");
  EXPECT_STREQ(tree.lectureNomInstrument(1, 0, 0), "Edited");
}

TEST_F(FactoryBanksTest, AFactoryBankGivenOtherwiseCountsAsGivenAndAFileThatIsNoBankChangesNothing) {
  folder.write("readable/Classic/Pads/Warm.txt", "WIDTH_OSC1 0.25\n");
  PresetTree tree(nullptr);
  BankInstaller::Bank readable;
  std::string error, name;
  ASSERT_TRUE(BankInstaller::read(folder.at("readable/Classic"), readable, error)) << error;
  // This route bypasses installOnce, so the call to give() below is what finds the factory bank
  // and enters it in the record.
  ASSERT_EQ(BankInstaller::install(tree, readable, name), 0);
  EXPECT_EQ(give(tree).outcome, Outcome::Present);
  EXPECT_EQ(record(), "Classic\n");
  EXPECT_EQ(tree.GetNbBank(), 1);

  const auto rec = exchangeRecord;
  struct Case {
    const char* file;
    std::string content;
  };
  // A file that does not exist, one without records, a bank that breaks off and a preset without a
  // bank. The first 60 bytes of the Classic file end one byte into the record after the name Warm.
  const Case cases[] = {
      {"missing.korbank2", ""},
      {"garbage.korbank2", "not a bank"},
      {"cut.korbank2", classicFile().substr(0, 60)},
      {"preset.korbank2", rec("KORV", "0000") + rec("PRST", "Warm")},
  };
  const std::string library = folder.snapshot();
  for (const Case& c : cases) {
    // Empty content stands for no file at all, so missing.korbank2 is not written.
    if (!c.content.empty()) folder.write(c.file, c.content);
    const FactoryBanks::Result result = FactoryBanks::installOnce(tree, folder.at(c.file));
    EXPECT_EQ(result.outcome, Outcome::Failed) << c.file;
    EXPECT_NE(result.problem.find(c.file), std::string::npos) << result.problem;
  }
  // One comparison after the loop covers all four cases, since any change would still show here.
  EXPECT_EQ(folder.snapshot(), library);
}

}  // namespace factory_banks_test
