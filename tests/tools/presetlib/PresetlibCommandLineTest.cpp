// presetlib run as a program with good and bad command lines: exit status, the first line of the
// message, and a library left as it was by every refused command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/ToolHarness.h"

namespace presetlib_command_line_test {

// Commands in one test build on each other, because they all go through the same ToolHarness: a
// library made by the first is the one the later ones open. gtest makes a new fixture object for
// each test, so no harness is carried from one test to the next.
class PresetlibCommandLineTest : public ::testing::Test {
 protected:
  ToolRun presetlib(const std::string& line) { return tool.run("presetlib", words(line)); }
  ToolHarness tool;
};

TEST_F(PresetlibCommandLineTest, RefusalsSayWhyAndLeaveTheLibraryAsItWas) {
  // These two commands fix the ranges the messages below quote. The new bank is 0 and comes with
  // sub-bank 0/0 holding one preset, and Lead is added as the second: banks 0 to 0, sub-banks 0 to
  // 0, presets 0 to 1.
  ASSERT_EQ(presetlib("--data lib --create new bank Mine").exit, 0);
  ASSERT_EQ(presetlib("--data lib new preset 0/0 Lead").out, "Lead\n");
  // A plain file for the case that gives it as the data folder. It has to be there before the
  // snapshot is taken, so that it is part of the state compared.
  tool.write("file", "");
  const std::string rule = "a name is 1 to 127 bytes from '!' to 'z' (no spaces, no accents, none of { | } ~)";
  struct Case {
    std::vector<std::string> arguments;
    // 2 where the command line itself is at fault, a --data folder that does not exist included; 1
    // where the command was understood but the name, address or file it met cannot be used.
    int exit;
    std::string firstLine;
  };
  // Spelled out as a vector because one argument holds a space, which a line split into words
  // would turn into two.
  const std::vector<std::string> twoWords = {"--data", "lib", "new", "bank", "two words"};
  const Case cases[] = {
      {{}, 2, "presetlib: missing --data DIR (see presetlib --help)"},
      {words("list"), 2, "presetlib: missing --data DIR (see presetlib --help)"},
      {words("--data"), 2, "presetlib: --data needs a folder (see presetlib --help)"},
      {words("--data lib"), 2, "presetlib: missing COMMAND (see presetlib --help)"},
      {words("--data lib --data lib list"), 2, "presetlib: --data is given twice (see presetlib --help)"},
      {words("--data lib --force list"), 2, "presetlib: unknown option '--force' (see presetlib --help)"},
      {words("--data lib frobnicate"), 2, "presetlib: unknown command 'frobnicate' (see presetlib --help)"},
      {words("--data lib list extra"), 2, "presetlib: list takes no arguments (see presetlib --help)"},
      {words("--data lib new"), 2,
       "presetlib: new takes bank NAME, sub-bank B NAME or preset B/S NAME (see presetlib --help)"},
      {words("--data lib new preset 0 X"), 2, "presetlib: address '0' is not B/S (indices from 0) (see presetlib --help)"},
      {words("--data lib new sub-bank 0/0 X"), 2,
       "presetlib: address '0/0' is not B (indices from 0) (see presetlib --help)"},
      {words("--data lib rename 0/x X"), 2,
       "presetlib: address '0/x' is not B, B/S or B/S/P (indices from 0) (see presetlib --help)"},
      {words("--data lib delete 0/-1"), 2,
       "presetlib: address '0/-1' is not B, B/S or B/S/P (indices from 0) (see presetlib --help)"},
      {words("--data lib delete 1/2/3/4"), 2,
       "presetlib: address '1/2/3/4' is not B, B/S or B/S/P (indices from 0) (see presetlib --help)"},
      {words("--data lib cache"), 2, "presetlib: cache takes dump (see presetlib --help)"},
      {words("--data missing list"), 2,
       "presetlib: --data missing: no such folder (give --create to start a library there)"},
      {words("--data file list"), 1, "presetlib: cannot reach the data folder file: a file stands where it or a folder above it should be; make it a folder this user may open, or name another"},
      {twoWords, 1, "presetlib: cannot name a bank 'two words': " + rule},
      {words("--data lib rename 0/0/1 Bad{"), 1, "presetlib: cannot name a preset 'Bad{': " + rule},
      {words("--data lib new sub-bank 0 " + std::string(128, 'x')), 1,
       "presetlib: cannot name a sub-bank '" + std::string(40, 'x') + "...': " + rule},
      {words("--data lib delete 3"), 1, "presetlib: no bank 3: the library has banks 0 to 0 (presetlib list shows them)"},
      {words("--data lib new preset 0/4 X"), 1,
       "presetlib: no sub-bank 4: bank 0 has sub-banks 0 to 0 (presetlib list shows them)"},
      {words("--data lib rename 0/0/7 X"), 1,
       "presetlib: no preset 7: sub-bank 0/0 has presets 0 to 1 (presetlib list shows them)"},
      {words("--data lib export 0"), 2, "presetlib: export takes B FILE (see presetlib --help)"},
      {words("--data lib export 0/0 file"), 2,
       "presetlib: address '0/0' is not B (indices from 0) (see presetlib --help)"},
      {words("--data lib export 1 file"), 1,
       "presetlib: no bank 1: the library has banks 0 to 0 (presetlib list shows them)"},
      {words("--data lib export 0 missing/bank.korbank2"), 1,
       "presetlib: cannot write " + (tool.folder() / "missing/bank.korbank2").string() +
           ": check that its folder exists and can be written"},
  };
  // Taken once, after the set-up and outside the loop, so a change made by one case also fails the
  // cases after it.
  const std::string before = tool.snapshot();
  for (const Case& c : cases) {
    const ToolRun run = tool.run("presetlib", c.arguments);
    std::string line;
    // Only a label for failure messages; it stays empty for the case without arguments.
    for (const std::string& word : c.arguments) line += word + " ";
    EXPECT_EQ(run.exit, c.exit) << line;
    EXPECT_EQ(run.firstErrorLine(), c.firstLine) << line;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_EQ(tool.snapshot(), before) << line;
  }
  // Two cases name this folder, one as the data folder without --create and one as the place to
  // export to; neither may bring it into being.
  EXPECT_FALSE(std::filesystem::exists(tool.file("missing")));
}

// A write the system refuses is reported with the system's reason, never as a refusal of the
// library's own, and the library stays as it was.
TEST_F(PresetlibCommandLineTest, AWriteTheSystemRefusesIsReportedWithItsReason) {
  ASSERT_EQ(presetlib("--data lib --create new bank Mine").exit, 0);
  const std::string listed = presetlib("--data lib list").out;
  const std::string reason =
      "the file would be larger than the system allows; raise the file-size limit and try again (data folder lib)";
  struct Case {
    const char* line;
    const char* change;
  };
  // Each address exists in a fresh library, so nothing but the refused write can make these
  // commands fail.
  const Case cases[] = {{"--data lib new preset 0/0 Lead", "new preset"},
                        {"--data lib new sub-bank 0 Pads", "new sub-bank"},
                        {"--data lib rename 0/0/0 Soft", "rename"}};
  for (const Case& c : cases) {
    // The extra 0 sets this run apart: with it the write is expected to hit the file-size limit,
    // while the list below runs without it and can read the library normally.
    const ToolRun run = tool.run("presetlib", words(c.line), 0);
    EXPECT_EQ(run.exit, 1) << c.line;
    EXPECT_EQ(run.firstErrorLine(), "presetlib: " + std::string(c.change) + " failed: " + reason) << c.line;
    EXPECT_EQ(presetlib("--data lib list").out, listed) << c.line;
  }
}

TEST_F(PresetlibCommandLineTest, CreateStartsALibraryAndAddressesFollowTheSortedOrder) {
  // In a folder that is not there, and in one that holds no library, which nothing else changes.
  ASSERT_EQ(presetlib("--data new/lib --create list").exit, 0);
  // Neither new nor new/lib existed, so --create has to make the parent folder too.
  EXPECT_TRUE(std::filesystem::is_directory(tool.file("new/lib")));
  std::filesystem::create_directory(tool.file("mine"));
  // An empty folder that exists gives 1, unlike a missing one, which the refusals above expect to
  // give 2.
  ASSERT_EQ(presetlib("--data mine list").exit, 1);
  EXPECT_TRUE(std::filesystem::is_empty(tool.file("mine")));
  ASSERT_EQ(presetlib("--data mine --create list").exit, 0);
  EXPECT_EQ(presetlib("--data mine list").exit, 0);
  // Made in the reverse of the sorted order, since otherwise addresses by age and addresses by
  // name would look the same.
  ASSERT_EQ(presetlib("--data new/lib new bank Zed").exit, 0);
  ASSERT_EQ(presetlib("--data new/lib new bank Alpha").exit, 0);
  // Alpha sorts first, so Zed, made first, is bank 1 now.
  const ToolRun list = presetlib("--data new/lib list");
  EXPECT_EQ(list.exit, 0);
  EXPECT_EQ(list.out, "0 Alpha\n0/0 Default0\n0/0/0 Default0\n1 Zed\n1/0 Default0\n1/0/0 Default0\n");
  // Renamed Zulu, Alpha moves behind Zed: the same address names another bank.
  EXPECT_EQ(presetlib("--data new/lib rename 0 Zulu").exit, 0);
  EXPECT_EQ(presetlib("--data new/lib list").out,
            "0 Zed\n0/0 Default0\n0/0/0 Default0\n1 Zulu\n1/0 Default0\n1/0/0 Default0\n");
}

// The records of a bank exchange file: four-character id, 16-bit big-endian length, data.
std::vector<std::pair<std::string, std::string>> exchangeRecords(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> records;
  std::size_t at = 0;
  // A record needs its six header bytes. One to five stray bytes at the end stop the loop with at
  // short of the size, which the check after it reports as well.
  while (at + 6 <= file.size()) {
    // The casts matter where char is signed: a byte of 0x80 or more would count as negative. Bytes
    // 0x01 0x02 give 1 * 256 + 2 = 258.
    const std::size_t length = static_cast<unsigned char>(file[at + 4]) * 256u + static_cast<unsigned char>(file[at + 5]);
    // substr cuts an overlong length at the end of the file without complaint, but at still moves
    // by the full length. In a 10-byte file whose first record claims 8 bytes, at becomes 14 and
    // the check below fails.
    records.emplace_back(file.substr(at, 4), file.substr(at + 6, length));
    at += 6 + length;
  }
  EXPECT_EQ(at, file.size()) << "a record runs past the end of the file";
  return records;
}

TEST_F(PresetlibCommandLineTest, ExportWritesTheBankAsAnExchangeFileInPlaceOfAnyFileOfThatName) {
  ASSERT_EQ(presetlib("--data lib --create new bank Zed").exit, 0);
  ASSERT_EQ(presetlib("--data lib new bank Mine").exit, 0);
  // Pads sorts after Default0, so it becomes 0/1, the address the next command uses. It brings its
  // own Default0 preset, and Warm joins that one.
  ASSERT_EQ(presetlib("--data lib new sub-bank 0 Pads").exit, 0);
  ASSERT_EQ(presetlib("--data lib new preset 0/1 Warm").exit, 0);
  tool.write("out/Mine.korbank2", "an older file");

  // Bank 0 is Mine in the sorted order; the file is named from the tool's folder.
  const ToolRun run = presetlib("--data lib export 0 out/Mine.korbank2");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // No .partial file may be left beside the finished export.
  EXPECT_FALSE(std::filesystem::exists(tool.file("out/Mine.korbank2.partial")));

  std::vector<std::string> ids;
  std::vector<std::string> names;
  for (const auto& [id, data] : exchangeRecords(tool.read("out/Mine.korbank2"))) {
    // Parameter records are passed over, so the lists below show only how the bank is built up.
    // NBPA keeps its place among the ids, but its data is not compared.
    if (id == "PARA" || id == "PARV") continue;
    ids.push_back(id);
    if (id != "NBPA") names.push_back(data);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"KORV", "BANK", "NBSB", "SBNK", "NBPR", "PRST", "NBPA", "SBNK", "NBPR",
                                           "PRST", "NBPA", "PRST", "NBPA"}));
  // The counts are two-digit text ahead of what they count: 02 sub-banks, then 01 preset in
  // Default0 and 02 in Pads. Zed is absent, as only the addressed bank is exported.
  EXPECT_EQ(names, (std::vector<std::string>{"0000", "Mine", "02", "Default0", "01", "Default0", "Pads", "02",
                                             "Default0", "Warm"}));
}

TEST_F(PresetlibCommandLineTest, HelpGoesToStandardOutput) {
  // The last line names a library this test never made, so --help has to win before the data
  // folder is looked at.
  for (const char* line : {"--help", "-h", "--data lib list --help"}) {
    const ToolRun run = presetlib(line);
    EXPECT_EQ(run.exit, 0) << line;
    EXPECT_EQ(run.err, "") << line;
    // rfind from position 0 can match only at the very start, so 0 means the output begins with
    // the usage line.
    EXPECT_EQ(run.out.rfind("usage: presetlib --data DIR [--create] COMMAND", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("sorted order"), std::string::npos);
    EXPECT_NE(run.out.find("exit status:"), std::string::npos);
  }
}

}  // namespace presetlib_command_line_test
