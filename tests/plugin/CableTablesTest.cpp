/*
 * Pins down the fixed tables that tie cable parameters, engine inputs, output names, level knobs
 * and default sources together. The tests walk whole ranges to catch duplicates and gaps, then
 * compare chosen entries with literal numbers, so a shifted table row shows up even when the
 * tables still agree with each other.
 */
#include "plugin/CableTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "presets/Parametres.h"

TEST(CableTables, OutputNamesReadBack) {
  std::set<std::string> names;
  for (int64_t output = 0; output < CableTables::kOutputCount; ++output) {
    const char* name = CableTables::outputName(output);
    // These three share the name "None", so they are left out of the uniqueness and read-back
    // checks, and 60 distinct names remain.
    if (output == 4 || output == 9 || output == 14) {
      EXPECT_STREQ(name, "None");
      continue;
    }
    EXPECT_LT(std::strlen(name), 29u) << output;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(CableTables::outputByName(name), output) << name;
  }
  EXPECT_EQ(names.size(), 60u);
  for (int64_t output : {-1, 63, 1000}) EXPECT_STREQ(CableTables::outputName(output), "None");
  EXPECT_STREQ(CableTables::outputName(57), "OUTPUT_KEYBOARD_GATE");
  // Shorter spellings are also read, though outputName gives back only the long one for 57.
  // Matching is exact: a trailing space is enough to fail.
  EXPECT_EQ(CableTables::outputByName("OUTPUT_KEYB_GATE"), 57);
  EXPECT_EQ(CableTables::outputByName("OUTPUT_KEYB_TRIGG"), 56);
  EXPECT_EQ(CableTables::outputByName("None"), -1);
  EXPECT_EQ(CableTables::outputByName("OUTPUT_FILTER "), -1);
  EXPECT_EQ(CableTables::outputByName("OUTPUT_FOOT_SWITCH"), 62);
}

TEST(CableTables, EveryCableParameterHasItsOwnEngineInput) {
  std::set<int64_t> inputs;
  int cables = 0;
  for (int id = 0; id < 300; ++id) {
    const int64_t input = CableTables::engineInput(id);
    // Both tables must agree on what a cable is, for ids that are no cable too, where the input is
    // negative.
    EXPECT_EQ(input >= 0, Parametres::isCable(id)) << id;
    if (input < 0) continue;
    ++cables;
    EXPECT_LT(input, CableTables::kInputCount);
    EXPECT_TRUE(inputs.insert(input).second) << id;
  }
  EXPECT_EQ(cables, 73);
  // The four inputs no cable feeds: the three sync inputs and the keyboard repeat clock.
  for (int64_t input : {5, 11, 17, 69}) {
    EXPECT_EQ(inputs.count(input), 0u) << input;
    EXPECT_EQ(CableTables::defaultSource(input), -1) << input;
  }
  // Inputs do not follow the order of the ids: 213 leads to 32 although 210 leads to 34, so one
  // cannot be computed from the other by an offset.
  EXPECT_EQ(CableTables::engineInput(207), -1);
  EXPECT_EQ(CableTables::engineInput(213), 32);
  EXPECT_EQ(CableTables::engineInput(231), 71);
}

TEST(CableTables, DefaultSourcesAndLevelKnobs) {
  struct Row {
    int cable;
    int64_t input;
    int level;
    int64_t source;
  };
  // A level of -1 marks a cable without a level knob; a source of -1 marks an input that has no
  // default connection.
  const Row rows[] = {{178, 0, 3, 54},  {182, 4, 7, -1},   {186, 9, 14, 3},   {193, 18, 28, 26},
                      {198, 23, 33, 55}, {201, 26, -1, 57}, {202, 27, -1, 57}, {206, 31, 45, 16},
                      {210, 34, 47, 18}, {215, 39, 51, 24}, {218, 42, 56, 27}, {222, 46, -1, 28},
                      {239, 37, 83, 39}, {241, 59, -1, 54}, {242, 60, -1, 44}, {252, 76, -1, -1}};
  for (const Row& row : rows) {
    const auto cable = CableTables::cable(row.cable);
    ASSERT_TRUE(cable) << row.cable;
    EXPECT_EQ(cable->engineInput, row.input) << row.cable;
    EXPECT_EQ(cable->levelId, row.level) << row.cable;
    EXPECT_EQ(CableTables::defaultSource(row.input), row.source) << row.cable;
  }
  // A default may be absent, but it must never be a sync output.
  for (int64_t source : CableTables::connectionsDefaut()) {
    EXPECT_GE(source, -1);
    EXPECT_LT(source, CableTables::kOutputCount);
    EXPECT_FALSE(CableTables::isSyncOutput(source));
  }
}
