// The tests' one way to start a program: what it prints on each stream, how it ended, and the
// folder and environment it ran in.
#include "tests/support/ChildRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ChildRun, StreamsStayApartAndTheEndIsReported) {
  const ToolRun exited = runShell("echo out; echo err >&2; exit 3");
  EXPECT_EQ(exited.exit, 3);
  EXPECT_EQ(exited.out, "out\n");
  EXPECT_EQ(exited.err, "err\n");
  EXPECT_EQ(runShell("kill -9 $$").exit, 128 + 9);
}

TEST(ChildRun, TheChildRunsInItsFolderWithItsEnvironment) {
  const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
  const ToolRun run =
      ChildRun{"/bin/sh", {"-c", "pwd; echo ${HOME-none} $KORVANA_CHILD"}, {{"HOME", ""}, {"KORVANA_CHILD", "set"}},
               folder, {}}
          .run();
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, folder.string() + "\nnone set\n");
}

}  // namespace
