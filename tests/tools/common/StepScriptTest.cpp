/*
 * Checks how script text turns into numbered, unquoted steps and path parts, and that a parse
 * error yields no steps.
 */
#include "tools/common/StepScript.h"

#include <gtest/gtest.h>

namespace step_script_test {

using Words = std::vector<std::string>;

TEST(StepScript, StepsSplitOnLinesAndSemicolonsOutsideQuotes) {
  std::string error;
  const std::vector<ScriptStep> steps = parseSteps(
      "# a comment\n"
      "click @kick; dialog Save \"My; set\"\n"
      "\n"
      "  menu Connect/\"In/Out\"/A  \n"
      "type \"say \\\"hi\\\"\"\n",
      4, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(steps.size(), 4u);
  // Numbering starts at the 4 passed in, and comment and blank lines take no number, so dialog is
  // step 5.
  EXPECT_EQ(steps[0].number, 4);
  EXPECT_EQ(steps[0].words, (Words{"click", "@kick"}));
  EXPECT_EQ(steps[1].number, 5);
  EXPECT_EQ(steps[1].words, (Words{"dialog", "Save", "My; set"}));
  EXPECT_EQ(steps[2].text, "menu Connect/\"In/Out\"/A");
  // The path is split from raw, since words have lost the quotes that keep In/Out in one part.
  EXPECT_EQ(splitPath(steps[2].raw[1]), (Words{"Connect", "In/Out", "A"}));
  EXPECT_EQ(steps[3].words, (Words{"type", "say \"hi\""}));
}

TEST(StepScript, AnOpenQuoteIsAnErrorNamingItsStep) {
  std::string error;
  EXPECT_TRUE(parseSteps("idle 10; type \"unfinished", 1, error).empty());
  EXPECT_NE(error.find("step 2"), std::string::npos) << error;
}

}  // namespace step_script_test
