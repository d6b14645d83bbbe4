// ctlmap run as a program with good and bad command lines: exit status, the first line of the
// message, what it lists, and maps left as they were by every refused command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/ToolHarness.h"

namespace ctlmap_command_line_test {

// A map file as a person or another program might have written it, with no configurations file.
const char* const kHandWrittenMap =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<map name=\"Lead\" id=\"4\"><map name=\"map\"><control type=\"cc\" id=\"74\"><entry param=\"26\" min=\"0.25\" "
    "max=\"1\"/></control></map></map>\n";

// GoogleTest builds a new fixture for each test, so every test works on a ToolHarness of its own
// and no map carries over from one test to another.
class CtlmapCommandLineTest : public ::testing::Test {
 protected:
  // Splits the line into arguments with words(). The relative paths in it, such as data, name the
  // same places as those given to tool.write and tool.file.
  ToolRun ctlmap(const std::string& line) { return tool.run("ctlmap", words(line)); }
  ToolHarness tool;
};

// Runs a table of refused commands against one readable map, one unreadable map and a plain file,
// and compares exit status, message and the whole folder after each.
TEST_F(CtlmapCommandLineTest, RefusalsSayWhyAndLeaveTheMapsAsTheyWere) {
  tool.write("data/control/Lead.xml", kHandWrittenMap);
  // The text stops inside a tag, so it is not well-formed XML.
  tool.write("data/control/Broken.xml", "<?xml version=\"1.0\"?>\n<map name=\"Broken\" id=\"2\"><map name=\"map\"><cont");
  // Stands where a data folder is wanted. That exits with 1, while a folder that is missing
  // altogether exits with 2.
  tool.write("file", "");
  // Shared by the five commands that name this map. Even create gives this message, not the one
  // for a name already in use.
  const std::string broken = "ctlmap: the map 'Broken' cannot be read (not well-formed XML): remove or repair its file first";
  const std::string d = "--data data ";
  struct Case {
    // A list and not a line, so that a case can also be the empty command line.
    std::vector<std::string> arguments;
    int exit;
    std::string firstLine;
  };
  // Exit 2 is for a command line that is wrong in itself, 1 for a sound one that the folder or its
  // maps cannot satisfy. The numbers sit just past their ranges: 128 after 127, 16384 after 16383,
  // 265 after 264. Lead has a control for parameter 26 only, which is why range on 24 fails.
  const Case cases[] = {
      {{}, 2, "ctlmap: missing --data DIR or --folder DIR (see ctlmap --help)"},
      {words("list"), 2, "ctlmap: missing --data DIR or --folder DIR (see ctlmap --help)"},
      {words("--data data --folder data/control list"), 2,
       "ctlmap: give one of --data DIR and --folder DIR (see ctlmap --help)"},
      {words("--data"), 2, "ctlmap: --data needs a folder (see ctlmap --help)"},
      {words("--data data"), 2, "ctlmap: missing COMMAND (see ctlmap --help)"},
      {words("--data data --all list"), 2, "ctlmap: unknown option '--all' (see ctlmap --help)"},
      {words(d + "frobnicate"), 2, "ctlmap: unknown command 'frobnicate' (see ctlmap --help)"},
      {words(d + "create"), 2, "ctlmap: expected create NAME (see ctlmap --help)"},
      {words(d + "list Lead extra"), 2, "ctlmap: expected list [MAP] (see ctlmap --help)"},
      {words(d + "assign Lead cc 74"), 2, "ctlmap: expected assign MAP cc|nrpn NUMBER PARAM (see ctlmap --help)"},
      {words("--data missing list"), 2, "ctlmap: --data missing: no such folder (give --create to start one there)"},
      {words("--data file list"), 1, "ctlmap: cannot reach the data folder file: a file stands where it or a folder above it should be; make it a folder this user may open, or name another"},
      {words(d + "create Lead"), 1, "ctlmap: a map named 'Lead' already exists (ctlmap remove deletes it)"},
      {words(d + "create ../escape"), 1,
       "ctlmap: '../escape' cannot be a map name: invalid configuration name: it must be UTF-8 text, not empty, "
       "without \"/\", \"\\\" or control characters, and not too long"},
      {words(d + "duplicate Lead Lead"), 1, "ctlmap: a map named 'Lead' already exists"},
      {words(d + "duplicate Nobody Copy"), 1, "ctlmap: no map named 'Nobody' (ctlmap list shows the maps)"},
      {words(d + "select Nope"), 1, "ctlmap: no map named 'Nope' (ctlmap list shows the maps)"},
      {words(d + "remove Nope"), 1, "ctlmap: no map named 'Nope' (ctlmap list shows the maps)"},
      {words(d + "list Nope"), 1, "ctlmap: no map named 'Nope' (ctlmap list shows the maps)"},
      {words(d + "assign Nope cc 1 1"), 1, "ctlmap: no map named 'Nope' (ctlmap list shows the maps)"},
      {words(d + "assign Lead pitch 1 1"), 2, "ctlmap: assign: 'pitch' is not cc or nrpn (see ctlmap --help)"},
      {words(d + "assign Lead cc 128 1"), 2, "ctlmap: a controller number is 0 to 127, not '128' (see ctlmap --help)"},
      {words(d + "assign Lead cc 1.5 1"), 2, "ctlmap: a controller number is 0 to 127, not '1.5' (see ctlmap --help)"},
      {words(d + "assign Lead nrpn 16384 1"), 2,
       "ctlmap: an NRPN number is 0 to 16383, not '16384' (see ctlmap --help)"},
      {words(d + "assign Lead cc 1 265"), 2, "ctlmap: parameter '265' is outside the ids 0 to 264 (see ctlmap --help)"},
      {words(d + "assign Lead cc 1 Volume"), 2,
       "ctlmap: no parameter named 'Volume' (give an id 0 to 264, a name of the patch text such as WIDTH_OSC1 or of "
       "vsthost params such as WidthO1) (see ctlmap --help)"},
      {words(d + "range Lead 26 -5 7"), 2, "ctlmap: range: MIN '-5' is not a number from 0 to 1 (see ctlmap --help)"},
      {words(d + "range Lead 26 0 nan"), 2, "ctlmap: range: MAX 'nan' is not a number from 0 to 1 (see ctlmap --help)"},
      {words(d + "range Lead 26 0 1.5"), 2, "ctlmap: range: MAX '1.5' is not a number from 0 to 1 (see ctlmap --help)"},
      {words(d + "create Broken"), 1, broken},
      {words(d + "assign Broken cc 1 1"), 1, broken},
      {words(d + "range Broken 1 0 1"), 1, broken},
      {words(d + "duplicate Broken Copy"), 1, broken},
      {words(d + "list Broken"), 1, broken},
      {words(d + "range Lead 24 0 1"), 1,
       "ctlmap: parameter 24 (FINE_TUNE_FILTER) has no control in 'Lead'; assign one first"},
  };
  // The first command that reads the maps makes the data folder's lock file; listing reads only.
  const ToolRun list = ctlmap(d + "list");
  EXPECT_EQ(list.exit, 0);
  // An unreadable map gets a line of its own and does not fail the list: the exit status stays 0
  // and Lead is still shown.
  EXPECT_EQ(list.out, "NAME\tID\tDEFAULT\nunreadable: Broken (not well-formed XML)\nLead\t4\n");
  // Taken after the list above, so that the lock file is already part of the picture every refusal
  // is compared with.
  const std::string before = tool.snapshot();
  for (const Case& c : cases) {
    const ToolRun run = tool.run("ctlmap", c.arguments);
    std::string line;
    for (const std::string& word : c.arguments) line += word + " ";
    EXPECT_EQ(run.exit, c.exit) << line;
    EXPECT_EQ(run.firstErrorLine(), c.firstLine) << line;
    EXPECT_EQ(run.out, "") << line;
    // Compared inside the loop, so a change is reported at the first command that made it.
    EXPECT_EQ(tool.snapshot(), before) << line;
  }
  EXPECT_EQ(ctlmap(d + "list Lead").out, "CONTROL\tPARAMETER\tNAME\tMIN\tMAX\ncc 74\t26\tRESONANCE_FILTER\t0.25\t1\n");
  EXPECT_EQ(tool.snapshot(), before);
  // Being refused for want of --create must not make the folder.
  EXPECT_FALSE(std::filesystem::exists(tool.file("missing")));
}

// Maps the system refuses to write are reported with its reason, and the folder keeps the maps it had.
TEST_F(CtlmapCommandLineTest, AWriteTheSystemRefusesIsReportedWithItsReason) {
  // The map assigns cc 74 only, so the cc 7 below is a real change that has to be written.
  tool.write("data/control/Lead.xml", kHandWrittenMap);
  ASSERT_EQ(ctlmap("--data data list").exit, 0);  // makes the data folder's lock file
  const std::string before = tool.snapshot();
  // With 0 as the last argument, the run meets the file-size limit that the expected message
  // names.
  const ToolRun run = tool.run("ctlmap", words("--data data assign Lead cc 7 30"), 0);
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.firstErrorLine(),
            "ctlmap: cannot write the maps in data/control: the file would be larger than the system allows; raise "
            "the file-size limit and try again");
  // The picture covers the whole folder, so a partly written file left beside the map would show
  // up here as well as a damaged map.
  EXPECT_EQ(tool.snapshot(), before);
}

// --data DIR and --folder DIR/control are the same maps, the ones the plug-in reads.
TEST_F(CtlmapCommandLineTest, DataFolderAndControlFolderNameTheSameMaps) {
  ASSERT_EQ(ctlmap("--data data --create create Pads").exit, 0);
  EXPECT_TRUE(std::filesystem::exists(tool.file("data/control/Pads.xml")));
  // Needs no --create, since the command before it made data/control.
  ASSERT_EQ(ctlmap("--folder data/control create Keys").exit, 0);
  // Pads was made first, so it has id 0 and is the default. Keys got id 1 yet is listed above it:
  // rows do not go by rising id.
  EXPECT_EQ(ctlmap("--data data list").out, "NAME\tID\tDEFAULT\nKeys\t1\nPads\t0\tdefault\n");
  // A data folder without maps (a library only) lists none, and gains no control folder by it.
  std::filesystem::create_directories(tool.file("library/save"));
  EXPECT_EQ(ctlmap("--data library list").out, "NAME\tID\tDEFAULT\n");
  EXPECT_FALSE(std::filesystem::exists(tool.file("library/control")));
  // A folder that is no data folder is one with --create.
  std::filesystem::create_directory(tool.file("empty"));
  ASSERT_EQ(ctlmap("--data empty list").exit, 1);
  EXPECT_EQ(ctlmap("--data empty --create list").out, "NAME\tID\tDEFAULT\n");
  // The run with --create left the folder a data folder, so the plain command that failed before
  // now succeeds.
  EXPECT_EQ(ctlmap("--data empty list").exit, 0);
}

TEST_F(CtlmapCommandLineTest, ParametersAreNamedByIdPatchNameOrHostName) {
  ASSERT_EQ(ctlmap("--data data --create create Map").exit, 0);
  struct Case {
    const char* control;
    const char* parameter;
    const char* row;
  };
  // Covers both ends of the parameter ids, 0 and 264, and of the NRPN numbers, 0 and 16383.
  // Parameter 264 has no patch name, so its row shows a dash.
  const Case cases[] = {
      {"cc 1", "0", "cc 1\t0\tWIDTH_OSC1\t0\t1"},
      {"cc 2", "FINE_TUNE_OSC1", "cc 2\t1\tFINE_TUNE_OSC1\t0\t1"},
      {"cc 3", "CoaTunO1", "cc 3\t2\tCOARSE_TUNE_OSC1\t0\t1"},
      {"nrpn 0", "264", "nrpn 0\t264\t-\t0\t1"},
      {"nrpn 16383", "AMOUNT_FM1_OSC1", "nrpn 16383\t3\tAMOUNT_FM1_OSC1\t0\t1"},
  };
  // Rows are added in the order of the cases, which must be the order in which the tool lists the
  // controls. A new case has to keep to it.
  std::string expected = "CONTROL\tPARAMETER\tNAME\tMIN\tMAX\n";
  for (const Case& c : cases) {
    const ToolRun run = ctlmap(std::string("--data data assign Map ") + c.control + " " + c.parameter);
    EXPECT_EQ(run.exit, 0) << c.parameter << ": " << run.err;
    expected += std::string(c.row) + "\n";
  }
  // The parameter was assigned by its id 0 and is found here by its host name. A MIN above MAX is
  // accepted and kept as given.
  ASSERT_EQ(ctlmap("--data data range Map WidthO1 0.75 0.25").exit, 0);
  // The 14 is the length of the text searched for: 10 characters of name, two tabs and two digits.
  expected.replace(expected.find("WIDTH_OSC1\t0\t1"), 14, "WIDTH_OSC1\t0.75\t0.25");
  EXPECT_EQ(ctlmap("--data data list Map").out, expected);
}

TEST_F(CtlmapCommandLineTest, HelpGoesToStandardOutput) {
  // The last line holds a whole command before --help; help wins, and the command is not carried
  // out.
  for (const char* line : {"--help", "-h", "--data data create X --help"}) {
    const ToolRun run = ctlmap(line);
    EXPECT_EQ(run.exit, 0) << line;
    EXPECT_EQ(run.err, "") << line;
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // when the text begins with the usage line.
    EXPECT_EQ(run.out.rfind("usage: ctlmap (--data DIR [--create] | --folder DIR) COMMAND", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("exit status:"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(tool.file("data")));
}

}  // namespace ctlmap_command_line_test
