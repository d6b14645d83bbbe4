// The ctlmap program, run as a user would.

#include <gtest/gtest.h>

#include <cstdio>

#include "controlmaps/ControlMapRepository.h"
#include "tests/controlmaps/ControlMapFixtures.h"
#include "tests/support/ChildRun.h"

namespace ctl_map_tool_test {
struct Result {
  int status;
  std::string out;
};

Result ctlmap(const std::string& arguments) {
  // The line goes through a shell, so callers must quote arguments that may hold spaces.
  const ToolRun run = runShell(std::string(KORVANA_BINARY_DIR) + "/bin/ctlmap " + arguments);
  return {run.exit, run.out};
}

TEST(CtlMapTool, CommandsChangeTheFolder) {
  TempFolder folder;
  const std::string dir = "--folder '" + (folder.path() / "control").string() + "' ";
  struct Step {
    std::string arguments;
    int status;
  };
  // Order matters, since each command acts on the folder the earlier ones left: the second
  // duplicate to Lead2 fails because the first succeeded. Status 1 is a well-formed command that
  // is refused, 2 a command line or value that is invalid in itself, such as cc 128, one past the
  // last controller.
  const Step steps[] = {
      {"create Lead", 0},
      {"create Pads", 0},
      {"assign Lead cc 74 30", 0},
      {"assign Lead nrpn 72 31", 0},
      {"range Lead 30 0.25 0.75", 0},
      {"duplicate Lead Lead2", 0},
      {"select Lead2", 0},
      {"remove Pads", 0},
      {"create ../escape", 1},
      {"remove ../control/Lead", 1},
      {"remove Nobody", 1},
      {"duplicate Nobody X", 1},
      {"duplicate Lead Lead2", 1},
      {"range Lead 99 0 1", 1},
      {"assign Lead cc 128 30", 2},
      {"assign Lead nrpn 16384 30", 2},
      {"assign Lead cc 1 265", 2},
      {"assign Lead pitch 1 1", 2},
      {"range Lead 30 0 nan", 2},
      {"frobnicate", 2},
      {"create", 2},
  };
  for (const auto& step : steps) EXPECT_EQ(ctlmap(dir + step.arguments).status, step.status) << step.arguments;
  EXPECT_EQ(ctlmap("list").status, 2);

  const Result listed = ctlmap(dir + "list");
  EXPECT_EQ(listed.status, 0);
  // Ids follow creation order, Lead 0, Pads 1, Lead2 2, and removing Pads does not renumber Lead2.
  EXPECT_EQ(listed.out, "NAME\tID\tDEFAULT\nLead\t0\nLead2\t2\tdefault\n");

  ControlMapRepository repository;
  ASSERT_TRUE(repository.init(folder.file("control")));
  // Lead2 was duplicated after the assignments and the range, so finding them here shows that they
  // were copied. NRPN 72 is kept as 200.
  const auto lead2 = repository.get("Lead2");
  EXPECT_TRUE(lead2->hasEntry(Type::cc, 74, 30));
  EXPECT_TRUE(lead2->hasEntry(Type::nrpn, 128 + 72, 31));
  EXPECT_FLOAT_EQ(lead2->getMin(Type::cc, 74, 30), 0.25f);
  EXPECT_FLOAT_EQ(lead2->getMax(Type::cc, 74, 30), 0.75f);
  EXPECT_FALSE(repository.exists("Pads"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape.xml"));
}
}  // namespace ctl_map_tool_test
