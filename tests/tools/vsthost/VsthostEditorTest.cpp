/*
 * Checks how the editor command of vsthost refuses work, with DISPLAY emptied in each run so that
 * no X server is needed. Two tables pair a command with a text its output must contain. Exit
 * status 2 stands for arguments it cannot follow, 1 for a valid request it cannot carry out.
 * runVsthost() joins standard output and error, so the checks see both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/vsthost/VsthostRun.h"

namespace vsthost_editor_test {

const std::string kTestPlugin = EDITOR_TEST_PLUGIN;

TEST(VsthostEditor, AnArgumentItCannotFollowIsAUsageErrorNamingIt) {
  struct Case {
    const char* arguments;
    const char* named;
  };
  // Steps are numbered across repeated --do options: the bad key in the second --do is step 2. A
  // step must also fall within the session, so one at 2 s is refused when --seconds is 1.5.
  const Case cases[] = {
      {"--seconds 0", "--seconds 0"},
      {"--seconds soon", "--seconds soon"},
      {"--idle-hz 0", "--idle-hz 0"},
      {"--idle-hz 2.5", "--idle-hz 2.5"},
      {"--idle-hz", "--idle-hz needs a value"},
      {"--print-params 6", "no parameter 6 (ids are 0 to 5)"},
      {"--print-params --seconds 1", "--print-params needs parameter IDs"},
      {"--window", "unknown argument --window"},
      {"--screenshot a.png --screenshot b.png", "--screenshot is given twice"},
      {"--do \"click 1 2\"", "step 1 (click 1 2)"},
      {"--do \"at -1 click 1 2\"", "the time -1"},
      {"--do \"at 1 wave 1 2\"", "unknown verb wave"},
      {"--do \"at 1 click 1\"", "at T click X Y"},
      {"--do \"at 1 drag 1 -2\"", "X and Y"},
      {"--do \"at 0 click 1 1\" --do \"at 1 key NoSuchKey\"", "step 2 (at 1 key NoSuchKey): NoSuchKey"},
      {"--do \"at 0.5 click 1 1; at 2 click 3 3\" --seconds 1.5", "step 2 (at 2 click 3 3) comes after"},
  };
  for (const Case& c : cases) {
    // No display is needed to refuse them.
    const VsthostRun run = runVsthost("editor '" + kTestPlugin + "' " + c.arguments, "DISPLAY= ");
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
    EXPECT_TRUE(run.has(c.named)) << c.arguments << "\n" << run.output;
    // The first newline must be the last character. Empty output would satisfy this too, as npos
    // equals size() - 1 for size 0, but then the check above fails.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
  }
}

TEST(VsthostEditor, WhatItCannotDoIsAFailureThatSaysWhy) {
  struct Case {
    std::string plugin;
    const char* environment;
    const char* message;
  };
  // The second case has no display either, yet must report the missing editor, so that is found
  // out before the display is needed.
  const Case cases[] = {
      {kTestPlugin, "DISPLAY= ", "no X display"},
      // A third-party plug-in without an editor, when it is installed.
      {"/usr/lib/vst/MaBitcrush-vst.so", "DISPLAY= ", "has no editor"},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.plugin)) continue;
    const VsthostRun run = runVsthost("editor '" + c.plugin + "' --seconds 0.1", c.environment);
    EXPECT_EQ(run.status, 1) << c.plugin << "\n" << run.output;
    EXPECT_TRUE(run.has(c.message)) << c.plugin << "\n" << run.output;
  }
}

}  // namespace vsthost_editor_test
