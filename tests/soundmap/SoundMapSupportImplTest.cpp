/*
 * Exercises the instrument side of the sound map through FakeInstrument: the walk over parameter
 * ids, the coding of preset ids, the category table, the feature vector and the process lock
 * counter. The walk is the base of the rest, since it fixes which parameters enter a preset's
 * vector and at which position. It covers ids 0 to 255, then 263 and 264, which makes 258 values.
 */
#include "soundmap/SoundMapSupportImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/support/FakeInstrument.h"

namespace sound_map_support_impl_test {

TEST(SoundMapSupportImplTest, ParameterWalkVisitsTheSectionsInOrder) {
  FakeInstrument instrument;
  std::vector<int> visited;
  for (int id = instrument.getNextParameterID(-1); id >= 0; id = instrument.getNextParameterID(id)) {
    visited.push_back(id);
    // Ends the test if the walk ever runs in a circle; a correct one stops at 258 ids.
    ASSERT_LT(visited.size(), 1000u);
  }
  std::vector<int> expected;
  for (int id = 0; id <= 255; ++id) expected.push_back(id);
  expected.push_back(263);
  expected.push_back(264);
  EXPECT_EQ(visited, expected);

  // Any negative id starts the walk. The end of one section leads to the start of the next, so 255
  // jumps to 263, while an id in no section, such as 256, ends the walk instead of moving on to
  // the next section.
  const std::vector<std::pair<int, int>> steps = {
      {-5, 0}, {117, 118}, {177, 178}, {255, 263}, {263, 264}, {264, -1}, {256, -1}, {300, -1},
  };
  for (const auto& [from, next] : steps) EXPECT_EQ(instrument.getNextParameterID(from), next) << from;
}

TEST(SoundMapSupportImplTest, WithoutSectionsTheWalkIsEmpty) {
  struct Bare : FakeInstrument {
    Bare() { paramSections.clear(); }
  } bare;
  EXPECT_EQ(bare.getNextParameterID(-1), -1);
  EXPECT_EQ(bare.lookupParam(0), nullptr);
  EXPECT_FALSE(bare.isParameterAutomated(0));
}

TEST(SoundMapSupportImplTest, OnlyTheFirstSectionIsAutomatable) {
  FakeInstrument instrument;
  // 117 is the last id of the first section and 118 the first one after it. 258 lies in the gap
  // between sections and 300 beyond them all.
  const std::vector<std::pair<int, bool>> cases = {
      {0, true}, {117, true}, {118, false}, {200, false}, {258, false}, {264, false}, {300, false}, {-1, false},
  };
  for (const auto& [id, automated] : cases) EXPECT_EQ(instrument.isParameterAutomated(id), automated) << id;
  ASSERT_NE(instrument.lookupParam(200), nullptr);
  // The lookup finds the section that contains the id, not a single parameter: 200 lies in the one
  // that starts at 178, and 260 lies in none.
  EXPECT_EQ(instrument.lookupParam(200)->first, 178);
  EXPECT_EQ(instrument.lookupParam(260), nullptr);
}

TEST(SoundMapSupportImplTest, PresetIdsCodeBankSubBankAndPreset) {
  struct Case {
    int bank, subBank, preset, id;
  };
  // Each part is stored plus one, in steps of a million, a thousand and one: bank 2, sub-bank 5,
  // preset 17 gives 3000000 + 6000 + 18 = 3006018. 998 is the highest sub-bank or preset that
  // still fits its three digits.
  const std::vector<Case> cases = {{0, 0, 0, 1001001}, {2, 5, 17, 3006018}, {1, 998, 998, 2999999}, {4, 0, 12, 5001013}};
  for (const Case& c : cases) {
    int id = 0;
    SoundMapSupportImpl::encodeID(c.bank, c.subBank, c.preset, id);
    EXPECT_EQ(id, c.id);
    int bank = 0, subBank = 0, preset = 0;
    SoundMapSupportImpl::decodeID(bank, subBank, preset, c.id);
    EXPECT_EQ(bank, c.bank);
    EXPECT_EQ(subBank, c.subBank);
    EXPECT_EQ(preset, c.preset);
  }
  int bank = 0, subBank = 0, preset = 0;
  // Decoding does not reject -1. Division toward zero leaves 0 millions, 0 thousands and a rest of
  // -1, and taking one off each gives -1, -1 and -2.
  SoundMapSupportImpl::decodeID(bank, subBank, preset, -1);
  EXPECT_EQ(bank, -1);
  EXPECT_EQ(subBank, -1);
  EXPECT_EQ(preset, -2);
}

TEST(SoundMapSupportImplTest, CategoriesNameTheirInstrumentKindExactly) {
  FakeInstrument instrument;
  // The whole name has to match: a different case, a missing letter or a trailing blank falls back
  // to kInstrumentOther.
  const std::vector<std::pair<std::string, InstrumentType>> cases = {
      {"Pads", kInstrumentPad},          {"ZR_Basses", kInstrumentBass},      {"Leads", kInstrumentLead},
      {"SFX", kInstrumentEfx},           {"Synth", kInstrumentFm},            {"WoodWinds", kInstrumentBrass},
      {"Percussives", kInstrumentPercussive}, {"Sequences_arp", kInstrumentSequence}, {"Velmora", kInstrumentStrings},
      {"Guitar", kInstrumentGuitar},     {"Organ", kInstrumentKeyboard},      {"pads", kInstrumentOther},
      {"Pad", kInstrumentOther},         {"", kInstrumentOther},              {"Pads ", kInstrumentOther},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(instrument.instrumentOfCategory(name), type) << name;

  std::map<std::string, InstrumentType> table;
  SoundMapSupportImpl::fillInstMap(table);
  EXPECT_EQ(table.size(), 33u);
}

TEST(SoundMapSupportImplTest, PresetVectorAppendsWeightedValuesInWalkOrder) {
  FakeInstrument instrument;
  // A parameter without an entry here counts with weight 1, as id 255 shows below: 0.75 stays
  // 0.75. Id 0 gives 6 x 0.25 = 1.5 and id 264 gives 0.5 x 3 = 1.5.
  instrument.weights = {{0, 6.0f}, {51, 0.0f}, {264, 0.5f}};
  ParamProgramme programme{};
  FakeInstrument::set(programme, 0, 0.25f);
  FakeInstrument::set(programme, 51, 0.9f);
  FakeInstrument::set(programme, 255, 0.75f);
  FakeInstrument::set(programme, 264, 3.0f);
  FakeInstrument::set(programme, 258, 0.5f);  // outside the walk: never in the vector

  // The vector starts with two values because the call must append and leave what is there alone;
  // hence the offset of 2 in each index below.
  std::vector<float> vector = {42.0f, 43.0f};
  instrument.getPresetVector(vector, &programme);
  ASSERT_EQ(vector.size(), 2u + 258u);
  EXPECT_EQ(vector[0], 42.0f);
  EXPECT_EQ(vector[1], 43.0f);
  EXPECT_FLOAT_EQ(vector[2 + 0], 1.5f);
  EXPECT_FLOAT_EQ(vector[2 + 51], 0.0f);
  EXPECT_FLOAT_EQ(vector[2 + 255], 0.75f);
  // Past 255 the position is no longer the id, since the gap takes no place in the vector.
  EXPECT_FLOAT_EQ(vector[2 + 256], 0.0f);  // id 263
  EXPECT_FLOAT_EQ(vector[2 + 257], 1.5f);  // id 264
  EXPECT_EQ(instrument.programmesRead, std::set<const ParamProgramme*>{&programme});
}

TEST(SoundMapSupportImplTest, ProcessLockCounterStartsAtZeroPerInstrument) {
  FakeInstrument first;
  FakeInstrument second;
  ASSERT_NE(first.getProcessLock(), nullptr);
  EXPECT_EQ(first.getProcessLock()->load(), 0);
  EXPECT_NE(first.getProcessLock(), second.getProcessLock());
  // The counter reached through the interface must be the same object as the instrument's own, or
  // a guard on one would not be seen through the other.
  EXPECT_EQ(static_cast<ISoundMapSupport&>(first).getProcessLock(), first.processLockCounter());
}

}  // namespace sound_map_support_impl_test
