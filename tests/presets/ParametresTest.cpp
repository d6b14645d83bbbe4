/*
 * Pins down the parameter table: which word each id owns, its kind, default and name, and how a
 * value is brought into its kind's range. The tests walk the ids from 0 to kCount - 1 and compare
 * the table with id ranges written out here by hand, so a change to the table must be matched in
 * those ranges. The last test checks the sections that group ids, which leave out the selectors
 * and curves.
 */
#include "presets/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "presets/ParamSection.h"

namespace parametres_test {

// Gives the kind for ids whose ranges are simple; the caller handles 118 to 177, 253 and 255
// itself before coming here.
ParameterKind expectedKind(int id) {
  if (id <= 117) return ParameterKind::Knob;
  // Must come before the cable range, because 207 and 208 lie inside 178 to 252 and are switches.
  if (id == 207 || id == 208) return ParameterKind::Switch;
  if (id >= 178 && id <= 252) return ParameterKind::Cable;
  if (id == 254) return ParameterKind::Voices;
  if (id >= 256 && id <= 258) return ParameterKind::Selector;
  if (id >= 259 && id <= 262) return ParameterKind::Curve;
  if (id == 264) return ParameterKind::Channel;
  return ParameterKind::Switch;  // placeholder: 118..177, 253, 255 and 263 are checked below
}

// Owners maps each word to the id that claimed it, so both a word used twice and a word nobody
// owns show up.
TEST(ParametresTable, EveryParameterWordBelongsToExactlyOneId) {
  std::map<int, int> owners;
  for (int id = 0; id < Parametres::kCount; ++id) {
    const int word = Parametres::info(id).word;
    // The four curve ids stand for whole curves and have no single word, so they are kept out of
    // the map.
    if (id >= 259 && id <= 262) {
      EXPECT_EQ(word, ParameterInfo::kNoWord) << id;
      continue;
    }
    EXPECT_TRUE(owners.emplace(word, id).second) << "word " << word << " of id " << id << " already used";
  }
  // 265 ids less the four curves leave 261 words: the 260 words from 9 to 268, and word 1317 for
  // the channel.
  EXPECT_EQ(owners.size(), 261u);
  for (int word = 9; word <= 268; ++word) EXPECT_EQ(owners.count(word), 1u) << "word " << word;
  EXPECT_EQ(owners.at(1317), 264);
}

TEST(ParametresTable, KindsFollowTheIdRanges) {
  const std::set<int> fiveWays{118, 120, 122, 124};
  const std::set<int> knobsAboveHostRange{136, 137, 171, 177};
  for (int id = 0; id < Parametres::kCount; ++id) {
    const ParameterKind kind = Parametres::info(id).kind;
    // This range mixes kinds, so the exceptions are tested first and whatever remains must be a
    // switch.
    if (id >= 118 && id <= 177) {
      if (fiveWays.count(id)) {
        EXPECT_EQ(kind, ParameterKind::FiveWay) << id;
      } else if ((id >= 147 && id <= 162) || id == 169) {
        EXPECT_EQ(kind, ParameterKind::ThreeWay) << id;
      } else if (knobsAboveHostRange.count(id)) {
        EXPECT_EQ(kind, ParameterKind::Knob) << id;
      } else {
        EXPECT_EQ(kind, ParameterKind::Switch) << id;
      }
    } else if (id == 253 || id == 255) {
      EXPECT_EQ(kind, ParameterKind::ThreeWay) << id;
    } else {
      EXPECT_EQ(kind, expectedKind(id)) << id;
    }
  }
  // Both edges of the ranges are probed: 178 is the first cable, 207 a switch among the cables,
  // 265 is past the last id, and 177 is the last id that TestParametreMidi accepts.
  EXPECT_TRUE(Parametres::isCable(178));
  EXPECT_FALSE(Parametres::isCable(207));
  EXPECT_FALSE(Parametres::isCable(265));
  EXPECT_TRUE(Parametres::TestParametreMidi(177));
  EXPECT_FALSE(Parametres::TestParametreMidi(178));
}

TEST(ParametresTable, DefaultsOfTheDefaultProgramme) {
  struct Row {
    int id;
    bool hasDefault;
    float value;
  };
  // Rows with false have no default, and their value column is not compared.
  const Row rows[] = {
      {ParamId::WIDTH_OSC1, true, 0.5f},        {ParamId::AMOUNT_FM1_OSC1, true, 1.0f},
      {ParamId::AMOUNT_AUDIO2_FILTER, true, 1.0f}, {ParamId::SUSTAIN_ENVELOPPE1, true, 1.0f},
      {ParamId::AMOUNT_PWM_SEQUENCEUR, true, 1.0f}, {ParamId::SEQ_START, true, 1.0f},
      {ParamId::MODE_AM1_VCA, true, 0.0f},      {ParamId::MODE_AM2_VCA, true, 1.0f},
      {ParamId::MONO_UNI_POLY, true, 1.0f},     {ParamId::NBR_VOICES, true, 0.09375f},
      {ParamId::KEYB_AUTO_REPEAT, true, 0.5f},  {ParamId::TRAPPE_EFFETS, true, 0.0f},
      {ParamId::FICHIER_MENU, false, 0.0f},     {ParamId::INSTRUMENT_MENU, false, 0.0f},
      {ParamId::COURBE1_TRACKING, false, 0.0f}, {ParamId::MIDI_CHANNEL, false, 0.0f},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Parametres::info(row.id).hasDefault, row.hasDefault) << row.id;
    if (row.hasDefault) {
      EXPECT_EQ(Parametres::info(row.id).defaultValue, row.value) << row.id;
    }
  }
  // Cables default to -1, which differs from the -2 that means bypassed.
  for (int id = 178; id <= 252; ++id) {
    if (id == 207 || id == 208) continue;
    EXPECT_EQ(Parametres::info(id).defaultValue, -1.0f) << id;
  }
}

TEST(ParametresTable, NamesAreUniqueAndFoundBack) {
  std::set<std::string> names;
  int unnamed = 0;
  for (int id = 0; id < Parametres::kCount; ++id) {
    const char* name = Parametres::info(id).name;
    // A null name marks an id without one; it is counted, and skipped because it cannot be looked
    // up.
    if (name == nullptr) {
      ++unnamed;
      continue;
    }
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(Parametres::findByName(name), id);
  }
  EXPECT_EQ(unnamed, 8);  // 114, 115, 166, 167, 168, 173, 176, 264
  EXPECT_STREQ(Parametres::info(54).name, "CUTOFFF_NOISE");
  EXPECT_EQ(Parametres::findByName("IN_LATCH_KEYBOARD"), 252);
  EXPECT_EQ(Parametres::findByName("NO_SUCH_NAME"), std::nullopt);
}

// Each kind keeps its own range: fractions 0..1, cables from "bypassed" (-2) to the last output,
// the voice count minus one up to 31, a channel outside 0..16 meaning every channel; no number is
// ever legal.
TEST(ParametresTable, LegalValuesFollowEachKindsRange) {
  using namespace ParamId;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int id;
    float value;
    std::optional<float> legal;
  };
  // Finite values outside a range go to its nearest end, such as 70 to 62 for a cable, except that
  // a channel out of range becomes 0. 16.9 still counts as channel 16 and keeps its fraction,
  // while 17 does not. Curve ids and ids outside the table, such as 300 and -1, return a finite
  // value unchanged. Infinities are refused with nullopt, not clamped.
  const Case cases[] = {
      {RESONANCE_FILTER, 0.25f, 0.25f},  {RESONANCE_FILTER, 1e30f, 1.0f},    {RESONANCE_FILTER, -0.5f, 0.0f},
      {RESONANCE_FILTER, inf, std::nullopt}, {RESONANCE_FILTER, std::nanf(""), std::nullopt},
      {SYNCHRO_LFO, 3.0f, 1.0f},         {TYPE_FILTER, -2.0f, 0.0f},         {MONO_UNI_POLY, 1.5f, 1.0f},
      {IN_FM1_OSC1, 27.0f, 27.0f},       {IN_FM1_OSC1, -2.0f, -2.0f},        {IN_FM1_OSC1, -9.0f, -2.0f},
      {IN_FM1_OSC1, 70.0f, 62.0f},       {IN_FM1_OSC1, -inf, std::nullopt},  {NBR_VOICES, 15.0f, 15.0f},
      {NBR_VOICES, 1000.0f, 31.0f},      {NBR_VOICES, -1.0f, 0.0f},          {INSTRUMENT_MENU, 1.2f, 1.0f},
      {MIDI_CHANNEL, 16.0f, 16.0f},      {MIDI_CHANNEL, 16.9f, 16.9f},       {MIDI_CHANNEL, 17.0f, 0.0f},
      {MIDI_CHANNEL, -3.0f, 0.0f},       {COURBE1_TRACKING, 42.0f, 42.0f},   {300, 5.0f, 5.0f},
      {300, std::nanf(""), std::nullopt}, {-1, 2.0f, 2.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(Parametres::legalValue(c.id, c.value), c.legal) << c.id << " " << c.value;
}

TEST(ParamSections, FourSectionsLeaveOutSelectorsAndCurves) {
  ASSERT_EQ(kParamSections.size(), 4u);
  EXPECT_EQ(kParamSections[0].first, 0);
  EXPECT_EQ(kParamSections[0].last, 117);
  EXPECT_EQ(kParamSections[0].flags, 3u);
  EXPECT_EQ(kParamSections[1].flags, 2u);
  EXPECT_EQ(kParamSections[2].first, 178);
  EXPECT_EQ(kParamSections[2].last, 255);
  EXPECT_EQ(kParamSections[3].first, 263);
  EXPECT_EQ(kParamSections[3].last, 264);
  EXPECT_EQ(kParamSections[3].flags, 0u);
  // Ids 256 to 262 are the three selectors and four curves, and fall in the gap between the third
  // section and the fourth.
  for (int id = 256; id <= 262; ++id) {
    for (const ParamSection& s : kParamSections) EXPECT_FALSE(id >= s.first && id <= s.last) << id;
  }
}

}  // namespace parametres_test
