/*
 * Runs the built presetlib program as a child process and checks its output, its exit codes and
 * the files it leaves. Each test gets a fresh folder, in which SetUp first creates an empty
 * library; commands then build on one another through the files on disk, since every call is a new
 * process. Addresses such as 0/1/2 are positions in the sorted list, so they shift when something
 * is added, renamed or deleted, and the order of the commands in a test matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/presets/PresetTestFolder.h"
#include "tests/support/ChildRun.h"

namespace preset_lib_tool_test {

struct Outcome {
  int exitCode;
  std::string out;
};

class PresetLibToolTest : public ::testing::Test {
 protected:
  // The tool changes only a folder that holds a library.
  void SetUp() override { ASSERT_EQ(on("--create list").exitCode, 0); }
  // The arguments are joined to the command line unquoted, so a caller must escape a space meant
  // to stay inside one argument.
  Outcome run(const std::string& arguments) {
    const ToolRun result = runShell(std::string(KORVANA_BINARY_DIR) + "/bin/presetlib " + arguments);
    return {result.exit, result.out};
  }
  // Prefixes the command with the test's own folder, so that no other library is touched.
  Outcome on(const std::string& command) { return run("--data " + folder.root().string() + " " + command); }
  PresetTestFolder folder;
};

TEST_F(PresetLibToolTest, BuildsListsAndChangesALibrary) {
  EXPECT_EQ(on("new bank Mine").exitCode, 0);
  EXPECT_EQ(on("new sub-bank 0 Pads").out, "Pads\n");
  EXPECT_EQ(on("new preset 0/1 Soft").out, "Soft\n");
  // A name already taken in the sub-bank gets a number appended, and the tool prints the name it
  // really used.
  EXPECT_EQ(on("new preset 0/1 Soft").out, "Soft0\n");
  // A new bank comes with a sub-bank, and each new sub-bank with a preset, named Default0 here;
  // that is why Pads is 0/1 and Soft 0/1/1.
  EXPECT_EQ(on("list").out,
            "0 Mine\n"
            "0/0 Default0\n"
            "0/0/0 Default0\n"
            "0/1 Pads\n"
            "0/1/0 Default0\n"
            "0/1/1 Soft\n"
            "0/1/2 Soft0\n");
  EXPECT_EQ(on("rename 0/1/0 Warm").exitCode, 0);
  EXPECT_EQ(on("delete 0/0").exitCode, 0);
  EXPECT_EQ(on("rename 0 Yours").exitCode, 0);
  // Deleting 0/0 moves Pads up to 0/0, and the renamed Warm sorts behind Soft and Soft0, from
  // position 0 to 2.
  EXPECT_EQ(on("list").out,
            "0 Yours\n"
            "0/0 Pads\n"
            "0/0/0 Soft\n"
            "0/0/1 Soft0\n"
            "0/0/2 Warm\n");
  // The folders on disk are renumbered with the list, so Warm is now in I2. The renamed file holds
  // a terminating NUL, hence the length of 5.
  EXPECT_EQ(folder.read("save/P0/B0/I2/NomInstrument"), std::string("Warm\0", 5));
  const Outcome dump = on("cache dump");
  EXPECT_EQ(dump.exitCode, 0);
  EXPECT_EQ(dump.out, "KORV 0000\nNBBK 01\nBANK Yours\nTYPE USER\nNBSB 01\nSBNK Pads\nNBPR 03\nPRST Soft\nPRST Soft0\nPRST Warm\n");
}

TEST_F(PresetLibToolTest, AddsABankKeptAsFoldersOfPatchTexts) {
  folder.write("source/Tones/Pads/Soft.txt", "LEVEL_NOISE 0.5\n");
  folder.write("source/Tones/Bass/Deep.txt", "");
  EXPECT_EQ(on("add-bank " + folder.at("source/Tones").string()).out, "Tones: 2 sub-banks, 2 presets\n");
  // Adding the same folder again does not replace the first bank; the second gets the free name
  // Tones0.
  EXPECT_EQ(on("add-bank " + folder.at("source/Tones").string()).out, "Tones0: 2 sub-banks, 2 presets\n");
  EXPECT_EQ(on("list").out,
            "0 Tones (factory)\n"
            "0/0 Bass\n"
            "0/0/0 Deep\n"
            "0/1 Pads\n"
            "0/1/0 Soft\n"
            "1 Tones0 (factory)\n"
            "1/0 Bass\n"
            "1/0/0 Deep\n"
            "1/1 Pads\n"
            "1/1/0 Soft\n");
  // A file that is not a .txt makes the whole folder unacceptable, and the last check shows that
  // no part of the bank was added.
  folder.write("source/Broken/Pads/Soft.patch", "");
  EXPECT_EQ(on("add-bank " + folder.at("source/Broken").string()).exitCode, 2);
  EXPECT_EQ(on("add-bank").exitCode, 2);
  EXPECT_EQ(on("list").out.find("Broken"), std::string::npos);
}

// Follows one bank through export, deletion and installation. The record in factory-banks.txt, not
// the list of banks, decides whether it may be installed again.
TEST_F(PresetLibToolTest, InstallsTheBankOfAnExchangeFileAsAFactoryBankOnce) {
  folder.write("source/Tones/Pads/Soft.txt", "LEVEL_NOISE 0.5\n");
  ASSERT_EQ(on("add-bank " + folder.at("source/Tones").string()).exitCode, 0);
  const std::string file = folder.at("Tones.korbank2").string();
  ASSERT_EQ(on("export 0 " + file).exitCode, 0);
  ASSERT_EQ(on("delete 0").exitCode, 0);

  EXPECT_EQ(on("install-bank " + file).out, "Tones: installed as a factory bank, 1 sub-banks, 1 presets\n");
  EXPECT_EQ(on("list").out, "0 Tones (factory)\n0/0 Pads\n0/0/0 Soft\n");
  EXPECT_EQ(on("install-bank " + file).out, "Tones: the library has this factory bank already\n");
  // Renamed or deleted, it is not given again; the message says how to have it given again.
  ASSERT_EQ(on("rename 0 Mine").exitCode, 0);
  const std::string record = folder.at("factory-banks.txt").string();
  // The message names the record file and the line to delete, so its text depends on the test's
  // folder.
  const std::string declined = "Tones: given to this library once, and renamed or deleted since; not installed again "
                               "(to have it installed again, delete the line Tones from " + record +
                               " and run install-bank again)\n";
  EXPECT_EQ(on("install-bank " + file).out, declined);
  ASSERT_EQ(on("delete 0").exitCode, 0);
  // Declining is not a failure: the exit code stays 0 and the list stays empty.
  const Outcome again = on("install-bank " + file);
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, declined);
  EXPECT_EQ(on("list").out, "");
  ASSERT_EQ(folder.read("factory-banks.txt"), "Tones\n");
  // Emptying the record makes the library forget the bank, so the same file installs again.
  folder.write("factory-banks.txt", "");
  EXPECT_EQ(on("install-bank " + file).out, "Tones: installed as a factory bank, 1 sub-banks, 1 presets\n");
  EXPECT_EQ(on("install-bank " + folder.at("none.korbank2").string()).exitCode, 2);
  EXPECT_EQ(on("install-bank").exitCode, 2);
}

TEST_F(PresetLibToolTest, ExitCodesTellFailureFromMisuse) {
  struct Case {
    const char* arguments;
    int exitCode;
  };
  // 2 means the command line itself is wrong: a missing or extra argument, an unknown command, or
  // an address that is not a number or has the wrong depth. 1 means a well-formed command that the
  // library could not carry out, such as deleting bank 3 when there is none. The shell turns the
  // escaped space into one name, two words, which is refused for its space.
  const Case cases[] = {
      {"list extra", 2},         {"new", 2},          {"new preset 0 Name", 2},
      {"rename 0/x Name", 2},    {"delete", 2},       {"frobnicate", 2},
      {"cache", 2},              {"delete 0/a/1", 2}, {"rename 1/2/3/4 X", 2},
      {"delete 3", 1},           {"rename 0 Bad/Name{", 1},
      {"new preset 5/0 X", 1},   {"new bank two\\ words", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(on(c.arguments).exitCode, c.exitCode) << c.arguments;
  // Uses run directly, because on would supply the --data option whose absence is being tested.
  EXPECT_EQ(run("list").exitCode, 2);
  EXPECT_EQ(on("cache dump").exitCode, 0);  // the failed commands above opened the library
}

}  // namespace preset_lib_tool_test
