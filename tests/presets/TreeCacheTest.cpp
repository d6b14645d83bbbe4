/*
 * Checks whether a PresetTree takes its content from the folders or from its cache file, ambt.dat.
 * Without a session.dat marker the folders count and the cache is rewritten while the tree is
 * built; with one, a single start may load from the cache. A cache that cannot be read in full
 * falls back to the folders. The expected bytes are put together with record(), so the tests pin
 * the file format as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "presets/PresetTree.h"
#include "tests/presets/PresetTestFolder.h"

namespace tree_cache_test {

// A record is its id, the data length in two bytes with the high one first, then the data.
// record("NBBK", "01") gives NBBK, the bytes 0 and 2, then 01, eight bytes in all.
std::string record(const std::string& id, const std::string& data) {
  return id + char(data.size() >> 8) + char(data.size() & 0xFF) + data;
}

class TreeCacheTest : public ::testing::Test {
 protected:
  void classicLibrary() {
    folder.bank(0, "Classic", true);
    folder.subBank(0, 0, "Bass");
    folder.preset(0, 0, 0, "Deep");
    folder.preset(0, 0, 1, "Round");
  }
  // Records follow the tree downwards, and each count stands before the items it counts, so a
  // change in order breaks the comparison.
  static std::string classicRecords() {
    return record("KORV", "0000") + record("NBBK", "01") + record("BANK", "Classic") +
           record("TYPE", "FACTORY") + record("NBSB", "01") + record("SBNK", "Bass") +
           record("NBPR", "02") + record("PRST", "Deep") + record("PRST", "Round");
  }
  PresetTestFolder folder;
};

TEST_F(TreeCacheTest, CreationWritesTheCacheFromTheFolders) {
  classicLibrary();
  // There is no session marker, so this text must be replaced and not read.
  folder.write("ambt.dat", "stale");
  {
    PresetTree tree(nullptr);
    EXPECT_EQ(folder.read("ambt.dat"), classicRecords());
    EXPECT_EQ(folder.read("ambt.dat").substr(0, 6), std::string("KORV\x00\x04", 6));
  }
  // Checked again once the tree is gone: its destruction must leave the cache as it was.
  EXPECT_EQ(folder.read("ambt.dat"), classicRecords());
}

TEST_F(TreeCacheTest, AnEmptyLibraryCachesOnlyTheVersionAndACountOfZero) {
  PresetTree tree(nullptr);
  EXPECT_EQ(folder.read("ambt.dat"), record("KORV", "0000") + record("NBBK", "00"));
}

TEST_F(TreeCacheTest, ASessionMarkerLetsTheTreeLoadFromTheCacheOnce) {
  classicLibrary();
  // The cache says something else than the folders, so we can tell where the tree came from.
  folder.write("ambt.dat", record("KORV", "0042") + record("NBBK", "01") + record("BANK", "Cached") +
                               record("TYPE", "USER") + record("NBSB", "01") + record("SBNK", "S") +
                               record("NBPR", "01") + record("PRST", "P"));
  // The marker's presence is what counts; it has no content. Building the tree removes it, so the
  // second tree below reads the folders.
  folder.write("session.dat", "");
  {
    PresetTree tree(nullptr);
    EXPECT_FALSE(folder.exists("session.dat"));
    EXPECT_STREQ(tree.lectureNomFichier(0), "Cached");
    EXPECT_TRUE(tree.IsBankWritable(0));
    EXPECT_STREQ(tree.GetVersion(), "0042");
    // Position 6 skips the four letters of the id and the two length bytes.
    EXPECT_EQ(folder.read("ambt.dat").substr(6, 4), "0042");  // not rewritten yet
  }
  EXPECT_FALSE(folder.exists("session.dat"));
  PresetTree again(nullptr);
  EXPECT_STREQ(again.lectureNomFichier(0), "Classic");
}

TEST_F(TreeCacheTest, ADamagedCacheFallsBackToTheFolders) {
  classicLibrary();
  folder.bank(1, "Second");
  folder.subBank(1, 0, "S");
  folder.preset(1, 0, 0, "P");
  folder.bank(2, "Third");
  folder.subBank(2, 0, "S");
  folder.preset(2, 0, 0, "P");
  // Two complete banks come before the damage, so the test also shows that banks already read from
  // the cache are dropped and not mixed with those from the folders.
  const std::string twoGoodBanks =
      record("KORV", "0000") + record("NBBK", "03") + record("BANK", "A") + record("TYPE", "USER") +
      record("NBSB", "01") + record("SBNK", "S") + record("NBPR", "01") + record("PRST", "p") +
      record("BANK", "B") + record("TYPE", "USER") + record("NBSB", "01") + record("SBNK", "S") +
      record("NBPR", "01") + record("PRST", "p");
  // The last count does not fit in 32 bits, so it must be refused rather than wrapped to some
  // smaller number.
  const std::string caches[] = {
      twoGoodBanks + record("BANK", "C") + record("TYPE", "USER"),        // fails in the third bank
      twoGoodBanks + record("BANK", "C") + std::string("TY", 2),          // truncated record
      record("KORV", "0000") + record("NBBK", "01") + record("BANK", "two words"),  // not a name
      record("KORV", "0000") + record("NBBK", "01") + record("BANK", std::string(128, 'n')),
      record("KORV", "0000") + record("NBBK", "01") + record("BANK", "A") + record("TYPE", "USER") +
          record("NBSB", "00"),                                            // a count below 1
      record("KORV", "0000") + record("NBBK", "99999999999"),
  };
  for (const std::string& cache : caches) {
    folder.write("ambt.dat", cache);
    folder.write("session.dat", "");
    PresetTree tree(nullptr);
    ASSERT_EQ(tree.GetNbBank(), 3);
    EXPECT_STREQ(tree.lectureNomFichier(0), "Classic");
    EXPECT_STREQ(tree.lectureNomFichier(2), "Third");
    const std::string rewritten = folder.read("ambt.dat");
    // The first 18 bytes are the version record, 4 + 2 + 4, and the bank count record, 4 + 2 + 2.
    EXPECT_EQ(rewritten.substr(0, 18), record("KORV", "0000") + record("NBBK", "03"));
    EXPECT_NE(rewritten.find(record("BANK", "Third")), std::string::npos);
  }
}

}  // namespace tree_cache_test
