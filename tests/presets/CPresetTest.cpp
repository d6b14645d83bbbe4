/*
 * Exercises a preset in memory: its starting state, the way it takes in key=value attributes, and
 * the length limits on attribute and parameter texts. Each test builds its own objects and sets up
 * no library folder.
 */
#include "presets/CPreset.h"

#include <gtest/gtest.h>

#include <string>

namespace c_preset_test {

TEST(CPresetTest, StartsEmptyWithItsDefaults) {
  CPreset preset;
  EXPECT_STREQ(preset.GetName(), "Preset?");
  EXPECT_EQ(preset.fileIndex, -1);
  EXPECT_EQ(preset.bankIndex, -1);
  EXPECT_EQ(preset.GetParamAt(0), nullptr);
  EXPECT_EQ(preset.GetAttributAt(0), nullptr);
  EXPECT_EQ(preset.GetAttributAt(-1), nullptr);
}

TEST(CPresetTest, ConsiderAttributSplitsAtTheFirstEqualsAndKeepsTheFirstValue) {
  CPreset preset;
  EXPECT_EQ(preset.ConsiderAttribut("mood=dark=warm"), 0);
  // A repeated key also returns 0 but changes nothing: mood keeps dark=warm and gets no second
  // entry.
  EXPECT_EQ(preset.ConsiderAttribut("mood=soft"), 0);
  EXPECT_EQ(preset.ConsiderAttribut("noequals"), -1);
  EXPECT_EQ(preset.ConsiderAttribut("empty="), 0);
  EXPECT_EQ(preset.ConsiderAttribut("=nokey"), 0);
  // Five calls leave three attributes: mood, empty and the one with an empty key.
  ASSERT_EQ(preset.GetNbAttributs(), 3);
  EXPECT_STREQ(preset.GetAttributAt(0)->GetAttr(), "mood");
  EXPECT_STREQ(preset.GetAttributAt(0)->GetValue(), "dark=warm");
  EXPECT_STREQ(preset.GetAttributAt(1)->GetValue(), "");
  EXPECT_STREQ(preset.GetAttributAt(2)->GetAttr(), "");
  EXPECT_TRUE(preset.IsAttrExisting("mood"));
  EXPECT_FALSE(preset.IsAttrExisting("Mood"));
}

TEST(CPresetTest, OverLongAttributesAreRefusedWhole) {
  CPreset preset;
  const std::string key127(127, 'k');
  const std::string key128(128, 'k');
  // 127 characters is the limit for key and value alike. One more in either gives -1 and stores
  // nothing, so the count stays 1.
  EXPECT_EQ(preset.ConsiderAttribut((key127 + "=" + std::string(127, 'v')).c_str()), 0);
  EXPECT_EQ(preset.ConsiderAttribut((key128 + "=v").c_str()), -1);
  EXPECT_EQ(preset.ConsiderAttribut(("k=" + std::string(128, 'v')).c_str()), -1);
  EXPECT_EQ(preset.GetNbAttributs(), 1);
}

TEST(CPresetTest, ParamTextsStopAt255Characters) {
  CParam param;
  EXPECT_STREQ(param.GetID(), "");
  EXPECT_EQ(param.SetID(std::string(255, 'a').c_str()), 0);
  EXPECT_EQ(param.SetID(std::string(256, 'b').c_str()), -1);
  // The refused text of 256 characters is not cut to fit; the earlier ID stays.
  EXPECT_EQ(std::string(param.GetID()), std::string(255, 'a'));
  EXPECT_EQ(param.SetValue(nullptr), -1);
  CPreset preset;
  preset.AddParam(new CParam);
  EXPECT_EQ(preset.GetNbParams(), 1);
  EXPECT_NE(preset.GetParamAt(0), nullptr);
}

}  // namespace c_preset_test
