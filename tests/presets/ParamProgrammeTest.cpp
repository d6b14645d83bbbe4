/*
 * Checks that the named fields of ParamProgramme and its numbered words are the same memory, then
 * that setToDefaultV1 writes the defaults and leaves the other fields checked here alone.
 */
#include "presets/ParamProgramme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"

TEST(ParamProgrammeLayout, WordsAddressTheNamedFields) {
  ParamProgramme p{};
  p.setWord(ParamProgramme::kFirstParameterWord + 256, 0.25f);  // word 265: VOLUME_GENERAL
  EXPECT_EQ(p.parametres[256], 0.25f);
  p.courbes[1][3] = 0.75f;
  EXPECT_EQ(p.word(ParamProgramme::curveWord(1, 3)), 0.75f);
  // Curve points follow one another, curve after curve: with 255 points each from word 269, this
  // is 269 + 3 * 255 + 254 = 1288.
  EXPECT_EQ(ParamProgramme::curveWord(3, 254), 1288);
  p.canalMidi = 5.0f;
  EXPECT_EQ(p.word(ParamProgramme::kMidiChannelWord), 5.0f);
  p.idControlMap = -7;
  EXPECT_EQ(static_cast<int32_t>(p.bits(ParamProgramme::kControlMapWord)), -7);
  // Words are four bytes wide, so word 265 starts at byte 1060.
  EXPECT_EQ(reinterpret_cast<const char*>(&p) + 1060, reinterpret_cast<const char*>(&p.parametres[256]));
}

TEST(ParamProgrammeDefault, SetsParametersCurvesTextAndNameOnly) {
  ParamProgramme p;
  // A recognisable fill, so that a word the call does not write can be told from one it sets to
  // zero.
  std::memset(&p, 0x7F, sizeof p);
  std::memcpy(p.chemin, "bank/sub/preset", 16);
  ParamProgrammeV1::setToDefaultV1(p);

  EXPECT_EQ(p.version, 1.0f);
  EXPECT_STREQ(p.texte, "Korvanav2 V2.0");
  EXPECT_STREQ(p.nom, "defaut");
  EXPECT_STREQ(p.chemin, "bank/sub/preset");
  for (int id = 0; id < Parametres::kCount; ++id) {
    const ParameterInfo& info = Parametres::info(id);
    if (info.hasDefault) {
      EXPECT_EQ(p.word(info.word), info.defaultValue) << id;
    }
  }
  for (const auto& curve : p.courbes) {
    for (float point : curve) EXPECT_EQ(point, 0.0f);
  }
  // Selectors, channel and control-map id are left as they were.
  uint32_t untouched;
  std::memset(&untouched, 0x7F, sizeof untouched);
  for (int word : {258, 259, 260, ParamProgramme::kMidiChannelWord, ParamProgramme::kControlMapWord}) {
    EXPECT_EQ(p.bits(word), untouched) << word;
  }
  // A monophonic patch with one voice.
  EXPECT_EQ(p.word(Parametres::info(ParamId::MONO_UNI_POLY).word), 1.0f);
  // The word holds the voice count minus one, with a fraction: the default 0.09375 gives
  // trunc(1.09375) = 1.
  EXPECT_EQ(std::trunc(1.0f + p.word(Parametres::info(ParamId::NBR_VOICES).word)), 1.0f);
}
