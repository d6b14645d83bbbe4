// Every tool exits alike: 0 done; 1 failed, a data folder that holds no library or cannot be
// reached and a file this user may not read included; 2 a wrong command line, or an input named on
// it that is missing, a folder where a file is wanted or of the wrong kind. The one line on
// standard error names what is wrong, and a refused data folder is left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/ToolHarness.h"

namespace tool_exit_codes_test {

namespace fs = std::filesystem;

struct Row {
  std::string tool;
  std::string line;
  int exit;
  std::string named;  // what the message names
};

class ToolExitCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool.write("text.txt", "hello\n");
    fs::create_directories(tool.file("dir"));
    fs::create_directories(tool.file("empty"));
    fs::create_symlink("nowhere", tool.file("dangling"));
    ASSERT_EQ(tool.run("presetlib", words("--data lib --create list")).exit, 0);
  }

  void check(const Row& row, const std::optional<ToolRun>& run) {
    SCOPED_TRACE(row.tool + " " + row.line);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exit, row.exit) << run->err;
    EXPECT_EQ(run->err.find('\n'), run->err.size() - 1) << "one line:\n" << run->err;
    EXPECT_NE(run->firstErrorLine().find(row.named), std::string::npos) << run->err;
  }

  ToolHarness tool;
};

TEST_F(ToolExitCodesTest, EveryToolExitsAsTheRuleSays) {
  const std::string instrument = ToolHarness::module("Korvanav2.so");
  const Row rows[] = {
      // A wrong flag.
      {"presetlib", "--data lib --bogus list", 2, "--bogus"},
      {"ctlmap", "--data lib --bogus list", 2, "--bogus"},
      {"vsthost", "info " + instrument + " --bogus", 2, "--bogus"},
      {"korvana-render", "--bogus", 2, "--bogus"},
      {"korvana-snapshot", "--scene gallery --bogus", 2, "--bogus"},
      {"korvana-soundmap", "positions --data lib --bogus x", 2, "--bogus"},
      {"korvana-artgen", "--bogus", 2, "--bogus"},
      {"korvana-embed", "--set s --out out.cpp --bogus", 2, "--bogus"},
      {"korvana-bench", "--bogus", 2, "--bogus"},
      {"korvana-bench", "--benchmark_format=xml", 2, "--benchmark_format"},
      // A file that is not there.
      {"presetlib", "--data lib install-bank missing.korbank2", 2, "missing.korbank2"},
      {"presetlib", "--data lib add-bank missing", 2, "missing"},
      {"vsthost", "info missing.so", 2, "missing.so"},
      {"vsthost", "render " + instrument + " -o out.wav --notes missing.txt", 2, "missing.txt"},
      {"korvana-render", "missing.txt -o out.wav", 2, "missing.txt"},
      {"korvana-snapshot", "--scene gallery --script missing.txt", 2, "missing.txt"},
      {"korvana-snapshot", "diff missing.png text.txt", 2, "missing.png"},
      {"korvana-embed", "--set s --out out.cpp a=missing.png", 2, "missing.png"},
      {"korvana-embed", "--set s --out out.cpp --dir missing", 2, "missing"},
      // A folder where a file is wanted.
      {"presetlib", "--data lib install-bank dir", 2, "dir"},
      {"vsthost", "info dir", 2, "dir"},
      {"vsthost", "render " + instrument + " -o out.wav --input dir", 2, "dir"},
      {"korvana-render", "dir -o out.wav", 2, "dir"},
      {"korvana-snapshot", "--scene gallery --script dir", 2, "dir"},
      {"korvana-snapshot", "diff dir text.txt", 2, "dir"},
      {"korvana-embed", "--set s --out out.cpp a=dir", 2, "dir"},
      // A file of the wrong kind.
      {"presetlib", "--data lib install-bank text.txt", 2, "text.txt"},
      {"presetlib", "--data lib add-bank text.txt", 2, "text.txt"},
      {"vsthost", "info text.txt", 2, "text.txt"},
      {"vsthost", "info " + ToolHarness::module("static/libkorvana_tools_common.a"), 2, "libkorvana_tools_common.a"},
      {"korvana-render", "text.txt -o out.wav", 2, "text.txt"},
      {"korvana-snapshot", "diff text.txt text.txt", 2, "text.txt"},
      {"korvana-embed", "--set s --out out.cpp --dir text.txt", 2, "text.txt"},
      // A data folder that is not there, holds no library, or is a file or a link to nothing.
      {"presetlib", "--data missing list", 2, "missing"},
      {"presetlib", "--data empty list", 1, "no library in empty; --create makes one"},
      {"presetlib", "--data text.txt list", 1, "text.txt"},
      {"presetlib", "--data dangling list", 1, "dangling"},
      {"ctlmap", "--data missing list", 2, "missing"},
      {"ctlmap", "--data empty list", 1, "empty"},
      {"ctlmap", "--data empty create Map", 1, "empty"},
      {"ctlmap", "--data text.txt list", 1, "text.txt"},
      {"ctlmap", "--data dangling list", 1, "dangling"},
      {"ctlmap", "--folder text.txt list", 1, "text.txt"},
      {"ctlmap", "--folder dangling list", 1, "dangling"},
      {"ctlmap", "--folder missing list", 2, "missing"},
      {"korvana-soundmap", "positions --data missing", 2, "missing"},
      {"korvana-soundmap", "build --data empty", 1, "no library in empty"},
      {"korvana-soundmap", "positions --data text.txt", 1, "text.txt"},
      {"korvana-soundmap", "positions --data dangling", 1, "dangling"},
      {"korvana-snapshot", "--scene editor --data missing", 2, "missing"},
      {"korvana-snapshot", "--scene editor --data text.txt", 1, "text.txt"},
      {"korvana-snapshot", "--scene editor --data dangling", 1, "dangling"},
  };
  for (const Row& row : rows) check(row, tool.run(row.tool, words(row.line)));
  EXPECT_TRUE(fs::is_empty(tool.file("empty"))) << tool.snapshot("empty");
  EXPECT_FALSE(fs::exists(tool.file("missing")));
}

// A folder the user may not open, or below one: the mode binds every user but root, so these
// run as another user when the tests run as root.
TEST_F(ToolExitCodesTest, AFolderOutOfReachIsAFailureThatNamesIt) {
  ASSERT_EQ(tool.run("presetlib", words("--data above/lib --create list")).exit, 0);
  ASSERT_EQ(tool.run("ctlmap", words("--data lib create Map")).exit, 0);
  // Deepest first, as the owner closes and opens them.
  const auto setModes = [&](fs::perms control, fs::perms lib, fs::perms above) {
    for (const auto& [folder, mode] : {std::pair{"lib/control", control}, {"lib", lib}, {"above", above}}) {
      if (mode == fs::perms::none) fs::permissions(tool.file(folder), mode);
    }
    for (const auto& [folder, mode] : {std::pair{"above", above}, {"lib", lib}, {"lib/control", control}}) {
      if (mode != fs::perms::none) fs::permissions(tool.file(folder), mode);
    }
  };
  const Row rows[] = {
      {"presetlib", "--data lib list", 1, "lib"},
      {"presetlib", "--data above/lib list", 1, "above/lib"},
      {"ctlmap", "--data lib list", 1, "lib"},
      {"ctlmap", "--data above/lib list", 1, "above/lib"},
      {"korvana-soundmap", "build --data lib", 1, "lib"},
      {"korvana-soundmap", "positions --data above/lib", 1, "above/lib"},
      {"korvana-snapshot", "--scene editor --data lib", 1, "lib"},
      {"korvana-snapshot", "--scene editor --data above/lib", 1, "above/lib"},
  };
  const fs::perms open = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
  setModes(fs::perms::none, fs::perms::none, fs::perms::none);
  for (const Row& row : rows) {
    const std::optional<ToolRun> run = tool.runUnprivileged(row.tool, words(row.line));
    if (!run) {
      setModes(open, open, open);
      GTEST_SKIP() << "cannot run the tools as user nobody (setpriv) here, and root opens any folder";
    }
    check(row, run);
  }
  // A control folder that cannot be read holds maps that cannot be listed, not none.
  setModes(fs::perms::none, open, open);
  for (const Row& row : {Row{"ctlmap", "--data lib list", 1, "lib/control"},
                         Row{"ctlmap", "--folder lib/control list", 1, "lib/control"}}) {
    check(row, tool.runUnprivileged(row.tool, words(row.line)));
  }
  setModes(open, open, open);
  // Nor a library whose presets' folder cannot be opened.
  fs::permissions(tool.file("lib/save"), fs::perms::none);
  for (const Row& row :
       {Row{"presetlib", "--data lib list", 1, "lib/save, where it keeps its presets: permission denied"},
        Row{"korvana-soundmap", "features --data lib", 1, "lib/save"}}) {
    check(row, tool.runUnprivileged(row.tool, words(row.line)));
  }
  fs::permissions(tool.file("lib/save"), open);
}

// A library keeps its presets in its folder save: anything else there is no library without
// presets, which every change would then fail on, but a failure that names it, with or without
// --create, and leaves the folder as it was.
TEST_F(ToolExitCodesTest, ALibraryWhoseSaveIsNoFolderIsAFailureThatNamesIt) {
  fs::create_directories(tool.file("fifo"));
  ASSERT_EQ(mkfifo(tool.file("fifo/save").c_str(), 0644), 0);
  fs::create_directories(tool.file("zero"));
  fs::create_symlink("/dev/zero", tool.file("zero/save"));
  tool.write("file/save", "a file\n");
  fs::create_directories(tool.file("nowhere"));
  fs::create_symlink("gone", tool.file("nowhere/save"));
  const std::string before = tool.snapshot();
  const Row rows[] = {
      {"presetlib", "--data fifo list", 1, "fifo/save, where it keeps its presets, is a FIFO, not a folder"},
      {"presetlib", "--data zero --create list", 1,
       "zero/save, where it keeps its presets, is a link to /dev/zero (a device)"},
      {"presetlib", "--data file new bank Mine", 1, "file/save, where it keeps its presets, is a file, not a folder"},
      {"presetlib", "--data nowhere list", 1,
       "nowhere/save, where it keeps its presets, is a link to gone, which does not exist"},
      {"korvana-soundmap", "features --data fifo", 1, "fifo/save"},
      {"korvana-soundmap", "positions --data zero", 1, "zero/save"},
      {"korvana-soundmap", "build --data file", 1, "file/save"},
      {"korvana-soundmap", "features --data nowhere", 1, "nowhere/save"},
      {"ctlmap", "--data fifo list", 1, "fifo/save"},
      {"ctlmap", "--data zero create Map", 1, "zero/save"},
      {"korvana-snapshot", "--scene editor --data file", 1, "file/save"},
  };
  for (const Row& row : rows) check(row, tool.run(row.tool, words(row.line)));
  EXPECT_EQ(tool.snapshot(), before);
}

// A file the user may not read, or one in a folder the user may not enter, is there: the message
// gives the system's reason, permission denied, for the user to look at permissions instead of
// for a missing file, and the run is a failure (the command line was right). Run as another user
// when the tests run as root, whom no mode stops.
TEST_F(ToolExitCodesTest, AFileOutOfReachIsAFailureThatSaysPermissionDenied) {
  const std::string instrument = ToolHarness::module("Korvanav2.so");
  for (const char* file : {"locked/x.so", "locked/notes.txt", "locked/x.mid", "locked/in.wav", "locked/chunk.bin",
                           "locked/script.txt", "locked/curve.txt", "locked/bank.korbank2", "locked/Bank/Sub/P.txt",
                           "locked/steps.txt", "locked/a.png", "unreadable.txt"}) {
    tool.write(file, "0\n");
  }
  tool.write("curve.txt", "0 curve 0 locked/curve.txt\n");
  tool.write("silence.txt", "# nothing to play\n");
  fs::permissions(tool.file("locked"), fs::perms::none);
  fs::permissions(tool.file("unreadable.txt"), fs::perms::none);
  const std::string render = "render " + instrument + " -o out.wav ";
  const Row rows[] = {
      {"vsthost", "info locked/x.so", 1, "locked/x.so"},
      {"vsthost", render + "--notes locked/notes.txt", 1, "locked/notes.txt"},
      {"vsthost", render + "--notes unreadable.txt", 1, "unreadable.txt"},
      {"vsthost", render + "--midi locked/x.mid", 1, "locked/x.mid"},
      {"vsthost", render + "--input locked/in.wav", 1, "locked/in.wav"},
      {"vsthost", render + "--chunk locked/chunk.bin", 1, "locked/chunk.bin"},
      {"vsthost", "chunk-set " + instrument + " locked/chunk.bin", 1, "locked/chunk.bin"},
      {"korvana-render", "locked/script.txt -o out.wav", 1, "locked/script.txt"},
      {"korvana-render", "unreadable.txt -o out.wav", 1, "unreadable.txt"},
      {"korvana-render", "curve.txt -o out.wav", 1, "locked/curve.txt"},
      {"korvana-render", "silence.txt -o out.wav --input locked/in.wav", 1, "locked/in.wav"},
      {"presetlib", "--data lib install-bank locked/bank.korbank2", 1, "locked/bank.korbank2"},
      {"presetlib", "--data lib add-bank locked/Bank", 1, "locked/Bank"},
      {"korvana-snapshot", "--scene gallery --script locked/steps.txt", 1, "locked/steps.txt"},
      {"korvana-snapshot", "diff locked/a.png text.txt", 1, "locked/a.png"},
      {"korvana-embed", "--set s --out out.cpp a=locked/a.png", 1, "locked/a.png"},
      {"korvana-embed", "--set s --out out.cpp a=unreadable.txt", 1, "unreadable.txt"},
      {"korvana-embed", "--set s --out out.cpp --dir locked/Bank", 1, "locked/Bank"},
  };
  for (const Row& row : rows) {
    const std::optional<ToolRun> run = tool.runUnprivileged(row.tool, words(row.line));
    if (!run) {
      fs::permissions(tool.file("locked"), fs::perms::owner_all);
      GTEST_SKIP() << "cannot run the tools as user nobody (setpriv) here, and root reads any file";
    }
    check(row, run);
    std::string said = run->firstErrorLine();
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(said.find("permission denied"), std::string::npos) << row.tool << " " << row.line << ": " << said;
  }
  fs::permissions(tool.file("locked"), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(tool.file("out.wav")));
  EXPECT_FALSE(fs::exists(tool.file("out.cpp")));
}

}  // namespace tool_exit_codes_test
