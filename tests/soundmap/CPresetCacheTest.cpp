/*
 * These tests check CPresetCache, the table of presets with their places on the map, in memory and
 * as a text file of one line per preset. Most write a file into a temporary data folder, load it
 * and compare entries, or save entries and compare the bytes. The later ones follow a rebuild:
 * buildCache makes the entries and one feature vector for each preset, then updateCache takes one
 * point per entry in the same order and writes the file. The disk hook and the feature weights are
 * static state shared by all tests, which the fixture resets after each one.
 */
#include "soundmap/CPresetCache.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "presets/DiskSteps.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/soundmap/DecimalCommaLocale.h"
#include "tests/support/PngSamples.h"
#include "tools/support/FakeInstrument.h"

namespace c_preset_cache_test {

namespace fs = std::filesystem;

// Relative to the data folder: the cache is given this path as it stands, while the helpers below
// join it to the folder themselves.
constexpr const char* kCacheFile = "save/presetCache.dat";

// The two flags keep their defaults, which are written as 0. snprintf cuts a long text to the
// array and always ends it with a zero byte.
CPresetCacheEntry entry(int id, int type, float x, float y, const char* name, const char* author) {
  CPresetCacheEntry e;
  e.id = id;
  e.instrument = type;
  e.x = x;
  e.y = y;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.author, sizeof e.author, "%s", author);
  return e;
}

// Returns whether a step may go ahead. Everything up to the commit succeeds and only the commit
// fails, which is the moment when new content would replace the old file.
bool refuseCommits(DiskSteps::Kind kind) { return kind != DiskSteps::Kind::CommitFile; }

class CPresetCacheTest : public ::testing::Test {
 protected:
  // The folder has to exist beforehand because an ofstream creates files but no directories. The
  // member data is already built when this body runs.
  CPresetCacheTest() { fs::create_directories(data.path() / "save"); }
  // Both are static and outlive the test. Resetting them here also covers a test that an ASSERT
  // ended early, which would otherwise pass its hook or weights on to the next one.
  ~CPresetCacheTest() override {
    DiskSteps::setHook(nullptr);
    CPresetCache::sWeights = CPresetCache::kDefaultWeights;
  }

  void writeFile(const std::string& content) const {
    // Binary mode keeps line feeds as single bytes on every platform. The unnamed stream closes at
    // the end of the statement, so the content is on disk before anything reads it.
    std::ofstream(data.path() / kCacheFile, std::ios::binary) << content;
  }
  std::string readFile(const char* relative = kCacheFile) const {
    std::ifstream file(data.path() / relative, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
  }
  // Passing no instrument means that entries are not matched against a library, so the result
  // shows the parsing alone.
  CPresetCache loaded(const std::string& content) const {
    writeFile(content);
    CPresetCache cache;
    cache.loadCache(kCacheFile, nullptr);
    return cache;
  }

  TemporaryDataFolder data;
};

TEST_F(CPresetCacheTest, AnEntryIsOneLineWithCNumbersAndReadsBackUnchanged) {
  CPresetCache cache;
  cache.entries() = {entry(1001001, 2, 511.5f, 3.0f, "Lead", "Bank"), entry(2003004, 11, 0.0f, 1023.0f, "", "Me")};
  cache.entries()[1].secondFlag = 1;
  ASSERT_TRUE(cache.saveCache(kCacheFile, nullptr));
  // The fields are id, instrument, x, y, the two flags, name and author. Places have six decimals
  // in exponent form, so 511.5 becomes 5.115000e+02, and an empty name leaves two commas side by
  // side.
  EXPECT_EQ(readFile(), "1001001,2,5.115000e+02,3.000000e+00,0,0,Lead,Bank\n"
                        "2003004,11,0.000000e+00,1.023000e+03,0,1,,Me\n");

  CPresetCache back;
  back.loadCache(kCacheFile, nullptr);
  ASSERT_EQ(back.entries().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const CPresetCacheEntry& a = cache.entries()[i];
    const CPresetCacheEntry& b = back.entries()[i];
    // Exact comparison of the floats works because seven significant digits are enough to hold
    // these places.
    EXPECT_EQ(std::tie(a.id, a.instrument, a.x, a.y, a.firstFlag, a.secondFlag),
              std::tie(b.id, b.instrument, b.x, b.y, b.firstFlag, b.secondFlag))
        << "entry " << i;
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.author, b.author);
  }
  // The lookup returns a pointer into the vector of entries, not a copy, so changing the size of
  // that vector can leave the pointer dangling.
  EXPECT_EQ(back.lookupEntry(2003004), &back.entries()[1]);
  EXPECT_EQ(back.lookupEntry(42), nullptr);
}

// The file is read token by token (runs of bytes 33 to 122); only tokens with all seven fields
// make entries.
TEST_F(CPresetCacheTest, ReadingKeepsWhatTheTokensHold) {
  struct Expected {
    int id;
    const char* name;
    const char* author;
    int firstFlag;
  };
  struct Case {
    const char* what;
    std::string file;
    std::vector<Expected> entries;
  };
  // The author is not among the seven required fields. In the first case the blank, byte 32, ends
  // the token after "My", the seventh field, so an entry with an empty author results; the
  // remaining "Lead,Bank" has two fields and is dropped. Only the first comma after the name
  // separates, so "A,B,C" gives the author "B,C". The letters A to W are the 23 bytes that a name
  // can keep.
  const std::vector<Case> cases = {
      {"a blank in a name cuts it; the rest of the line is skipped",
       "1001001,2,5.1e+02,3.0e+00,0,0,My Lead,Bank\n1001002,2,1.0e+00,1.0e+00,0,0,Next,Bank\n",
       {{1001001, "My", "", 0}, {1001002, "Next", "Bank", 0}}},
      {"six fields and letters are skipped",
       "1001001,2,5.1e+02,3.0e+00,0,0\nhello world\n1001002,1,1.0e+00,2.0e+00,0,0,Pad,Bank\n",
       {{1001002, "Pad", "Bank", 0}}},
      {"no final line feed", "1001001,1,1.0e+00,2.0e+00,0,0,Pad,Bank", {{1001001, "Pad", "Bank", 0}}},
      {"a comma in a name moves its rest into the author", "1,1,1.0e+00,2.0e+00,0,0,A,B,C\n", {{1, "A", "B,C", 0}}},
      {"an empty name", "1,1,1.0e+00,2.0e+00,0,0,,Bank\n", {{1, "", "Bank", 0}}},
      {"a flag is 1 when not 0", "1,1,1.0e+00,2.0e+00,7,0,N,A\n", {{1, "N", "A", 1}}},
      {"names longer than 23 bytes are cut",
       "1,1,1.0e+00,2.0e+00,0,0,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123,abcdefghijklmnopqrstuvwxyz\n",
       {{1, "ABCDEFGHIJKLMNOPQRSTUVW", "abcdefghijklmnopqrstuvw", 0}}},
      {"a run of token bytes too long for a line is skipped",
       std::string(300, 'x') + "\n1,1,1.0e+00,2.0e+00,0,0,N,A\n", {{1, "N", "A", 0}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    const CPresetCache cache = loaded(c.file);
    // The loop below indexes by the expected count, so a wrong size must stop the test here.
    ASSERT_EQ(cache.entries().size(), c.entries.size()) << c.what;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(cache.entries()[i].id, c.entries[i].id) << c.what;
      EXPECT_STREQ(cache.entries()[i].name, c.entries[i].name) << c.what;
      EXPECT_STREQ(cache.entries()[i].author, c.entries[i].author) << c.what;
      EXPECT_EQ(cache.entries()[i].firstFlag, c.entries[i].firstFlag) << c.what;
    }
  }
}

TEST_F(CPresetCacheTest, AMissingFileLeavesTheEntriesAsTheyWere) {
  CPresetCache cache;
  // An entry is put in first, so that a load which cleared the table before finding no file would
  // show.
  cache.entries() = {entry(1001001, 2, 1.0f, 2.0f, "Lead", "Bank")};
  cache.loadCache("save/nothing.dat", nullptr);
  ASSERT_EQ(cache.entries().size(), 1u);
  EXPECT_STREQ(cache.entries()[0].name, "Lead");
}

// A cache made for another library, or damaged, lists presets that are gone and repeats some:
// read for the instrument, it keeps the first line of each preset its library has.
TEST_F(CPresetCacheTest, ReadForTheInstrumentItKeepsOneEntryPerPresetOfTheLibrary) {
  FakeInstrument instrument;
  for (int k = 0; k < 6; ++k) instrument.presets.push_back({1001001 + k, kInstrumentPad, "P", "A", {}});
  constexpr int kLines = 50000;
  std::string file;
  for (int line = 0; line < kLines; ++line) {
    // Every thousandth line lists one of the library's presets, in turn; the others list presets
    // of a ninth bank that the library does not have.
    const int id = line % 1000 == 999 ? 1001001 + line / 1000 % 6 : 9001001 + line % 998;
    // The line number goes into the name, which tells later which of the repeated lines was kept.
    file += std::to_string(id) + ",1,1.0e+00,1.0e+00,0,0,L" + std::to_string(line) + ",A\n";
  }
  writeFile(file);

  CPresetCache everything;
  everything.loadCache(kCacheFile, nullptr);
  // Without an instrument nothing is filtered: repeats and unknown presets all stay.
  EXPECT_EQ(everything.entries().size(), static_cast<size_t>(kLines));

  CPresetCache cache;
  cache.loadCache(&instrument);
  ASSERT_EQ(cache.entries().size(), 6u);
  for (int k = 0; k < 6; ++k) {
    const CPresetCacheEntry& kept = cache.entries()[static_cast<size_t>(k)];
    EXPECT_EQ(kept.id, 1001001 + k);
    // For k = 2 the name must be L2999; L8999 lists the same preset but comes later in the file.
    EXPECT_EQ(std::string(kept.name), "L" + std::to_string(1000 * k + 999));
  }
}

TEST_F(CPresetCacheTest, AHostsDecimalCommaChangesNeitherTheLinesNorTheNumbersRead) {
  const CPresetCacheEntry written = entry(1001001, 2, 511.5f, 3.25f, "Lead", "Bank");
  // Formatted before the locale changes, this line is the reference for everything below.
  const std::string line = CPresetCache::formatLine(written);
  DecimalCommaLocale comma;
  if (!comma.available()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
  char check[16];
  std::snprintf(check, sizeof check, "%.1f", 1.5);
  // Proves that the locale really is in force for the C library. Without this check the rest could
  // pass while still running with a decimal point.
  ASSERT_STREQ(check, "1,5");

  // A decimal comma would do more than alter the number: commas separate the fields, so 511,5
  // would read as two of them and shift all that follow.
  EXPECT_EQ(CPresetCache::formatLine(written), line);
  CPresetCacheEntry read;
  // parseToken takes a bare token, so the line feed that formatLine adds is cut off first.
  ASSERT_TRUE(CPresetCache::parseToken(line.substr(0, line.size() - 1).c_str(), read));
  EXPECT_EQ(read.x, 511.5f);
  EXPECT_EQ(read.y, 3.25f);
  EXPECT_STREQ(read.author, "Bank");

  CPresetCache cache;
  cache.entries() = {written};
  ASSERT_TRUE(cache.saveCache(kCacheFile, nullptr));
  EXPECT_EQ(readFile(), line);
  CPresetCache back;
  back.loadCache(kCacheFile, nullptr);
  ASSERT_EQ(back.entries().size(), 1u);
  EXPECT_EQ(back.entries()[0].x, 511.5f);
  EXPECT_EQ(back.entries()[0].y, 3.25f);
}

TEST_F(CPresetCacheTest, AFileThatCannotBeWrittenLeavesThePreviousOne) {
  writeFile("old content\n");
  std::ofstream(data.path() / "save/mapBackground.png", std::ios::binary) << "old picture";
  // Set only once the old files are in place; each of the three writers below then has to report
  // the failure and leave its file alone.
  DiskSteps::setHook(&refuseCommits);
  CPresetCache cache;
  cache.entries() = {entry(1001001, 2, 1.0f, 2.0f, "Lead", "Bank")};
  FakeInstrument instrument;
  EXPECT_FALSE(cache.saveCache(kCacheFile, nullptr));
  EXPECT_FALSE(cache.updateCache(&instrument, {}));
  EXPECT_FALSE(cache.computeBackImage(&instrument));
  EXPECT_EQ(readFile(), "old content\n");
  EXPECT_EQ(readFile("save/mapBackground.png"), "old picture");
  // Nothing is left beside them either.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(data.path() / "save")) ++files;
  // The two are the old cache and the old picture; a temporary file left behind would make three.
  EXPECT_EQ(files, 2);
}

TEST_F(CPresetCacheTest, TheBackgroundIsWrittenAsAPngOfTheWholeMap) {
  FakeInstrument instrument;
  CPresetCache cache;
  cache.entries() = {entry(1001001, 3, 0.0f, 0.0f, "Lead", "Bank")};
  ASSERT_TRUE(cache.computeBackImage(&instrument));
  const juce::Image picture = PngSamples::read(data.path() / "save/mapBackground.png");
  ASSERT_TRUE(picture.isValid());
  EXPECT_EQ(picture.getWidth(), 1024);
  EXPECT_EQ(picture.getHeight(), 1024);
  // The only entry lies at the origin, so red is at its highest in that corner and down to 40 at
  // 300 pixels to the right. A picture mirrored from left to right would fail.
  EXPECT_EQ(picture.getPixelAt(0, 0).getRed(), 255);
  EXPECT_EQ(picture.getPixelAt(300, 0).getRed(), 40);
}

class CacheBuildTest : public CPresetCacheTest {
 protected:
  CacheBuildTest() {
    instrument.weights = {};  // every parameter weighs 1
    for (int k = 0; k < 3; ++k) {
      ParamProgramme programme{};
      // Gives 0.25, 0.5 and 0.75, so the presets can be told apart by parameter 0.
      FakeInstrument::set(programme, 0, 0.25f * static_cast<float>(k + 1));
      FakeInstrument::set(programme, 264, 2.0f);
      // The last preset has another type than the first two, and every name is 30 bytes long, more
      // than an entry keeps.
      instrument.presets.push_back({1001001 + k, k == 2 ? kInstrumentKeyboard : kInstrumentPad,
                                    "a preset name of thirty bytes" + std::to_string(k), "Author", programme});
    }
    // Differs from parameter 0 of every preset, so loading any of them during the build would be
    // noticed.
    FakeInstrument::set(instrument.current, 0, 0.9f);  // the user's edit
  }
  FakeInstrument instrument;
};

TEST_F(CacheBuildTest, EveryPresetGivesAnEntryAndAFeatureVectorWithoutSilencingTheAudio) {
  // Distinct weights show which one scales which part: the first applies to the type, the third to
  // the parameters.
  CPresetCache::sWeights = {2.0f, 10.0f, 3.0f, 1.0f};
  CPresetCache cache;
  std::vector<std::vector<float>> features;
  cache.buildCache(&instrument, features);

  ASSERT_EQ(cache.entries().size(), 3u);
  ASSERT_EQ(features.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const std::vector<float>& v = features[k];
    // The vector starts with 12 positions for the type, of which only the preset's own is filled,
    // here with 7 * 2 = 14. The 258 parameter values follow, so for the second preset position 12
    // holds 3 * 0.5 = 1.5. The last position, 269, belongs to parameter 264, so positions after
    // the first 12 do not simply equal a parameter number plus 12.
    ASSERT_EQ(v.size(), 12u + 258u);
    const int type = k == 2 ? kInstrumentKeyboard : kInstrumentPad;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], i == type ? 7.0f * 2.0f : 0.0f) << k << " " << i;
    EXPECT_FLOAT_EQ(v[12], 3.0f * 0.25f * static_cast<float>(k + 1));  // parameter 0
    EXPECT_FLOAT_EQ(v.back(), 3.0f * 2.0f);                             // parameter 264, last of the walk
    EXPECT_EQ(cache.entries()[k].id, 1001001 + static_cast<int>(k));
    EXPECT_EQ(cache.entries()[k].instrument, type);
    // The 30 byte name was cut to the 23 that fit.
    EXPECT_EQ(std::strlen(cache.entries()[k].name), 23u);
    EXPECT_STREQ(cache.entries()[k].author, "Author");
  }
  // Read from the library while the instrument plays on: nothing loaded, the lock never raised.
  EXPECT_EQ(instrument.locksSeenByReads, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(instrument.loaded.empty());
  EXPECT_EQ(FakeInstrument::get(instrument.current, 0), 0.9f);
}

TEST_F(CacheBuildTest, PlacesAreStoredInWalkOrderAndWritten) {
  CPresetCache cache;
  std::vector<std::vector<float>> features;
  // This has to come before updateCache, which gives its points to the entries by position and so
  // relies on the order of this walk.
  cache.buildCache(&instrument, features);
  // A point short: the last entry keeps its place.
  ASSERT_TRUE(cache.updateCache(&instrument, {{1.0f, 2.0f}, {1023.0f, 511.5f}}));
  EXPECT_EQ(cache.entries()[1].x, 1023.0f);
  EXPECT_EQ(cache.entries()[1].y, 511.5f);
  EXPECT_EQ(cache.entries()[2].x, 0.0f);
  // Blanks are written as they are, so the file holds the whole 23 byte name even though reading
  // it back loses part.
  const std::string firstLine = "1001001,1,1.000000e+00,2.000000e+00,0,0,a preset name of thirty,Author\n";
  EXPECT_EQ(readFile().substr(0, firstLine.size()), firstLine);
  CPresetCache back;
  back.loadCache(kCacheFile, nullptr);
  // Each line still yields one entry: its first token ends in "a" as the seventh field, while
  // "preset", "name", "of" and "thirty,Author" have too few fields to make entries of their own.
  ASSERT_EQ(back.entries().size(), 3u);
  EXPECT_EQ(back.entries()[0].x, 1.0f);
  EXPECT_EQ(back.entries()[1].x, 1023.0f);
  // A blank in a name cuts it when the file is read.
  EXPECT_STREQ(back.entries()[0].name, "a");
  EXPECT_STREQ(back.entries()[0].author, "");
}

}  // namespace c_preset_cache_test
