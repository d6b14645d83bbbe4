/*
 * Checks how a whole programme travels as one block of bytes between the host and Conversion.
 * setChunk decides the byte order, swaps the words if needed, brings the values into range and
 * passes them to the engine, while getChunk hands out a copy of the current programme. The tests
 * start from a default programme that has been applied, then load chunks that are complete,
 * byte-swapped, short, damaged or refused. A recording engine shows what reached the sound side,
 * including the restarts.
 */
#include "plugin/ProgrammeChunk.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "RecordingEngine.h"
#include "plugin/Conversion.h"
#include "presets/ParamProgrammeV1.h"

using namespace ParamId;

namespace programme_chunk_test {

// Compares programmes as raw memory, so a difference in a field that is no parameter, such as a
// name or the map number, shows as well.
std::vector<unsigned char> bytesOf(const ParamProgramme& p) {
  const auto* begin = reinterpret_cast<const unsigned char*>(&p);
  return {begin, begin + sizeof p};
}

// The chunk as a machine of the other byte order would have written it.
std::vector<unsigned char> otherByteOrder(const ParamProgramme& p) {
  // swapChunk works in place, so a copy is swapped and the caller's programme stays usable as the
  // expected result.
  ParamProgramme swapped = p;
  ProgrammeChunk::swapChunk(swapped);
  return bytesOf(swapped);
}

class ProgrammeChunkTest : public ::testing::Test {
 protected:
  // Gives the tests a known state to fall back on: values that a chunk does not supply are later
  // compared with these defaults.
  void SetUp() override {
    ParamProgramme p{};
    ParamProgrammeV1::setToDefaultV1(p);
    conversion.replaceProgramme(p);
    conversion.applyProgramme();
  }

  // A programme that differs from the default almost everywhere.
  ParamProgramme distinctiveProgramme() {
    ParamProgramme p{};
    ParamProgrammeV1::setToDefaultV1(p);
    // Values repeat every 17 ids and stay below 1: id 20 gives 3/17, about 0.176. The calls after
    // the loop replace some of them, so they have to come later.
    for (int id = 0; id < 178; ++id) Conversion::setParameterEx(p, id, static_cast<float>(id % 17) / 17.0f);
    // A free-running sequencer keeps the FM amount as written when the programme is re-applied.
    Conversion::setParameterEx(p, SYNCHRO_SEQUENCEUR, 0.0f);
    // These parameters hold whole numbers instead of a fraction from 0 to 1, so they show whether
    // a load keeps such values as they are.
    Conversion::setParameterEx(p, IN_FM2_OSC1, 27.0f);
    Conversion::setParameterEx(p, IN_AUDIO_REVERB, 19.0f);
    Conversion::setParameterEx(p, NBR_VOICES, 7.0f);
    for (int c = 0; c < ParamProgramme::kCurveCount; ++c) {
      // Point i of curve c is 0.001 * (i + c), so neighbouring curves differ at each point.
      for (int i = 0; i < ParamProgramme::kCurvePoints; ++i) p.courbes[c][i] = 0.001f * static_cast<float>(i + c);
    }
    std::strcpy(p.chemin, "Factory/Basses/Round");
    std::strcpy(p.nom, "Round bass");
    p.canalMidi = 9.0f;
    p.idControlMap = 12;
    return p;
  }

  // Declared before the conversion, which is constructed with it; members are built in the order
  // of their declaration.
  RecordingEngine engine;
  Conversion conversion{engine, nullptr};
};

TEST_F(ProgrammeChunkTest, RoundTripRestoresEveryParameter) {
  const ParamProgramme original = distinctiveProgramme();
  conversion.replaceProgramme(original);
  const ParamProgramme chunk = conversion.getChunk(std::nullopt);

  // A second engine and conversion, so that nothing can be left over from the programme that wrote
  // the chunk.
  RecordingEngine otherEngine;
  Conversion other(otherEngine, nullptr);
  ASSERT_TRUE(other.setChunk(&chunk, sizeof chunk, std::nullopt));
  EXPECT_EQ(bytesOf(other.programme()), bytesOf(original));
  EXPECT_EQ(other.GetMidiChannel(), 9);
  EXPECT_EQ(otherEngine.restarts(), 1);
  EXPECT_EQ(otherEngine.table()[35], -1);
  // 19 is the value distinctiveProgramme gave to IN_AUDIO_REVERB.
  EXPECT_EQ(otherEngine.table()[38], 19);
  // The parameter holds one less than the number of voices: 7 gives 8.
  EXPECT_EQ(otherEngine.last(kCodeNbVoix)->NbVoix, 8);
  ASSERT_EQ(otherEngine.curves().size(), 4u);
  // Curve 2, point 10: 0.001 * (10 + 2) = 0.012.
  EXPECT_FLOAT_EQ(otherEngine.curves()[2].points[10], 0.012f);
}

TEST_F(ProgrammeChunkTest, ChunkOfTheOtherByteOrderLoadsToTheSameParameters) {
  const ParamProgramme original = distinctiveProgramme();
  const std::vector<unsigned char> swapped = otherByteOrder(original);
  // If swapping changed nothing, the rest of the test would pass without proving anything.
  ASSERT_NE(swapped, bytesOf(original));
  ASSERT_TRUE(conversion.setChunk(swapped.data(), swapped.size(), std::nullopt));
  const ParamProgramme loaded = conversion.programme();
  for (int id = 0; id < Parametres::kCount; ++id) {
    EXPECT_EQ(conversion.getParameter(id), Conversion::getParameterEx(original, id)) << id;
  }
  EXPECT_EQ(std::memcmp(loaded.courbes, original.courbes, sizeof loaded.courbes), 0);
  EXPECT_STREQ(loaded.chemin, "Factory/Basses/Round");
  EXPECT_STREQ(loaded.nom, "Round bass");
  EXPECT_STREQ(loaded.texte, "Korvanav2 V2.0");
  EXPECT_EQ(conversion.GetMidiChannel(), 9);
  EXPECT_EQ(loaded.idControlMap, 12);  // taken as stored
}

// A word can settle the order when it is plausible read one way and not the other. Zero reads the
// same both ways and settles nothing. 0.5 has the bytes 3F 00 00 00, which reversed give a number
// near 1e-43, below the smallest plausible value, so the order it was read in is kept.
TEST_F(ProgrammeChunkTest, ByteOrderDecidedByTheFirstDisagreeingMarker) {
  ParamProgramme p = distinctiveProgramme();
  p.setWord(265, 0.0f);
  p.setWord(266, 0.0f);
  p.setWord(75, 0.5f);
  EXPECT_EQ(ProgrammeChunk::decideOrder(p, sizeof p), ProgrammeChunk::Order::Keep);
  ParamProgramme swapped = p;
  ProgrammeChunk::swapChunk(swapped);
  EXPECT_EQ(ProgrammeChunk::decideOrder(swapped, sizeof swapped), ProgrammeChunk::Order::Swap);
  // With these words zero as well as 265 and 266, no marker favours either order.
  for (int word : {75, 76, 77, 78, 79, 80}) p.setWord(word, 0.0f);
  EXPECT_EQ(ProgrammeChunk::decideOrder(p, sizeof p), ProgrammeChunk::Order::Undecided);

  struct Case {
    float value;
    bool plausible;
  };
  // Plausible means exactly 0, or from 1e-30 to 1 with both ends included; NaN is not.
  for (const Case& c : {Case{0.0f, true}, Case{1e-30f, true}, Case{1.0f, true}, Case{1e-31f, false},
                        Case{1.0001f, false}, Case{-0.5f, false}, Case{std::nanf(""), false}}) {
    EXPECT_EQ(ProgrammeChunk::isPlausible(c.value), c.plausible) << c.value;
  }
  // A check against a fixed bit pattern: 1.0f is 3F800000, and its bytes reversed are 0000803F.
  // The swapped chunks in the other tests are made with swapChunk itself, so they could not reveal
  // an error shared by both directions.
  EXPECT_EQ(ProgrammeChunk::swapFloat(0x0000803Fu), std::bit_cast<uint32_t>(1.0f));
}

TEST_F(ProgrammeChunkTest, MidiChannelIsClampedOnLoad) {
  struct Case {
    float word;
    int channel;
  };
  // Channels run from 0 to 16. A value outside falls to 0 and not to the nearest end, so 17 gives
  // 0; a fraction is cut off, so 2.7 gives 2.
  for (const Case& c : {Case{17.0f, 0}, Case{-3.0f, 0}, Case{16.0f, 16}, Case{std::nanf(""), 0}, Case{2.7f, 2}}) {
    ParamProgramme p = distinctiveProgramme();
    p.canalMidi = c.word;
    ASSERT_TRUE(conversion.setChunk(&p, sizeof p, std::nullopt));
    EXPECT_EQ(conversion.GetMidiChannel(), c.channel) << c.word;
    // The corrected channel is written back into the programme as well, so a later getChunk
    // carries it.
    EXPECT_EQ(conversion.programme().canalMidi, static_cast<float>(c.channel)) << c.word;
  }
}

// A damaged chunk's values reach neither the engine nor a reading as they are: each is brought
// into its parameter's own range, and where it is no number the value held before the load stays.
TEST_F(ProgrammeChunkTest, ValuesAreKeptLegal) {
  // Values other than the defaults, so that keeping the old value can be told apart from a reset.
  conversion.setParameterEx(RESONANCE_FILTER, 0.3f);
  conversion.setParameterEx(IN_FM2_OSC1, 12.0f);
  const float pointBefore = conversion.GetCurve(1)[4];
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int id;
    float word;
    float loaded;
  };
  // A finite value is moved to the nearest end of its parameter's range: 1e30 becomes 1 for
  // CUTOFFF_NOISE and 62 for IN_FM3_OSC1. Infinities count as no number, like NaN, so IN_FM2_OSC1
  // keeps the 12 set above and AMOUNT_PAN_MIXER its default of 0.5.
  const Case cases[] = {
      {RESONANCE_FILTER, nan, 0.3f}, {CUTOFFF_NOISE, 1e30f, 1.0f},   {AMOUNT_PAN_MIXER, -inf, 0.5f},
      {SPEED_LFO, -0.5f, 0.0f},      {TYPE_FILTER, 7.0f, 1.0f},      {SYNCHRO_LFO, -1e-3f, 0.0f},
      {IN_FM2_OSC1, inf, 12.0f},     {IN_FM3_OSC1, 1e30f, 62.0f},    {IN_FM4_OSC1, -7.0f, -2.0f},
      {IN_PWM_OSC1, -1.0f, -1.0f},   {NBR_VOICES, 1000.0f, 31.0f},   {KEYB_AUTO_REPEAT, -3.0f, 0.0f},
      {FICHIER_MENU, 2.0f, 1.0f},    {VOLUME_GENERAL, 0.75f, 0.75f},
  };
  ParamProgramme p = distinctiveProgramme();
  // Writes the raw words directly, as a damaged chunk would hold them, without going through
  // setParameterEx.
  for (const Case& c : cases) p.setWord(Parametres::info(c.id).word, c.word);
  p.courbes[1][4] = nan;
  p.courbes[1][5] = 1e30f;
  ASSERT_TRUE(conversion.setChunk(&p, sizeof p, std::nullopt));
  for (const Case& c : cases) EXPECT_EQ(conversion.getParameter(c.id), c.loaded) << c.id;
  EXPECT_EQ(conversion.GetCurve(1)[4], pointBefore);
  EXPECT_EQ(conversion.GetCurve(1)[5], 1e30f);  // a curve point has no range of its own
  // What the host saves next is as clean.
  const ParamProgramme saved = conversion.getChunk(std::nullopt);
  for (const Case& c : cases) EXPECT_EQ(Conversion::getParameterEx(saved, c.id), c.loaded) << c.id;
}

TEST_F(ProgrammeChunkTest, ShortChunkKeepsDefaultsBeyondItsEnd) {
  // The channel and the volume are set beforehand to tell two rules apart: past the end of the
  // chunk a parameter returns to its default, while the MIDI channel stays as it was.
  conversion.ChangeMidiChannel(5);
  conversion.setParameterEx(VOLUME_GENERAL, 0.9f);
  const ParamProgramme original = distinctiveProgramme();
  // The size passed, not the object behind the pointer, decides how much is read.
  ASSERT_TRUE(conversion.setChunk(&original, ProgrammeChunk::kMinimumSize, 33));
  const ParamProgramme loaded = conversion.programme();
  EXPECT_EQ(conversion.getParameter(WIDTH_OSC1), Conversion::getParameterEx(original, WIDTH_OSC1));
  EXPECT_EQ(conversion.getParameter(VOLUME_GENERAL), 0.5f);  // default, not 0.9
  EXPECT_EQ(conversion.getParameter(NBR_VOICES), 0.09375f);
  EXPECT_STREQ(loaded.nom, "defaut");
  EXPECT_EQ(conversion.GetMidiChannel(), 5);
  // The map number comes from the third argument, since the chunk ends before its own.
  EXPECT_EQ(loaded.idControlMap, 33);

  // The same short chunk from a machine of the other byte order.
  const std::vector<unsigned char> swapped = otherByteOrder(original);
  // 1100 bytes reach far enough to include VOLUME_GENERAL, which the minimum size above did not.
  ASSERT_TRUE(conversion.setChunk(swapped.data(), 1100, std::nullopt));
  EXPECT_EQ(conversion.getParameter(WIDTH_OSC1), Conversion::getParameterEx(original, WIDTH_OSC1));
  EXPECT_EQ(conversion.getParameter(VOLUME_GENERAL), Conversion::getParameterEx(original, VOLUME_GENERAL));
  EXPECT_EQ(conversion.getParameter(KEYB_AUTO_REPEAT), 0.5f);  // word 267 lies past byte 1100
  // With no map passed and none in the chunk the number becomes 0; the 33 of the earlier load is
  // not kept.
  EXPECT_EQ(conversion.programme().idControlMap, 0);
}

TEST_F(ProgrammeChunkTest, RefusedChunksLeaveTheProgrammeUntouched) {
  // Not the default of 0.5, so a refusal that reset the programme would be noticed.
  conversion.setParameterEx(RESONANCE_FILTER, 0.8f);
  const std::vector<unsigned char> before = bytesOf(conversion.programme());

  ParamProgramme wrongVersion = distinctiveProgramme();
  wrongVersion.version = 2.0f;
  std::vector<unsigned char> noise(ProgrammeChunk::kSize);
  // A fixed seed gives the same bytes on each run.
  std::mt19937 random(1234);
  for (auto& b : noise) b = static_cast<unsigned char>(random());
  noise[0] = 0x12;  // whatever the byte order, the version word is not 1.0

  struct Case {
    const void* data;
    size_t size;
  };
  // In order: a full-sized chunk with the wrong version, random bytes, far too few bytes, one byte
  // below the minimum, and no data.
  const Case cases[] = {{&wrongVersion, sizeof wrongVersion},
                        {noise.data(), noise.size()},
                        {noise.data(), 40},
                        {&wrongVersion, ProgrammeChunk::kMinimumSize - 1},
                        {nullptr, 0}};
  int restarts = engine.restarts();
  for (const Case& c : cases) {
    engine.clear();
    EXPECT_FALSE(conversion.setChunk(c.data, c.size, 4)) << c.size;
    EXPECT_EQ(bytesOf(conversion.programme()), before) << c.size;
    EXPECT_TRUE(engine.messages().empty());
    // Even a refused chunk restarts the engine once, though no message is sent. clear() leaves the
    // restart count alone, so the expected number grows by one per case.
    EXPECT_EQ(engine.restarts(), ++restarts);
  }
}

TEST_F(ProgrammeChunkTest, GetChunkHandsOutASnapshotWithTheCurrentMap) {
  ParamProgramme chunk = conversion.getChunk(21);
  EXPECT_EQ(chunk.idControlMap, 21);
  // Changed after the chunk was taken: the copy must still show 0.5.
  conversion.setParameterEx(RESONANCE_FILTER, 0.1f);
  EXPECT_EQ(Conversion::getParameterEx(chunk, RESONANCE_FILTER), 0.5f);
  // Neither -1 nor an absent number replaces the map stored by the first call, but 0 is a map
  // number like any other and does.
  EXPECT_EQ(conversion.getChunk(-1).idControlMap, 21);
  EXPECT_EQ(conversion.getChunk(std::nullopt).idControlMap, 21);
  EXPECT_EQ(conversion.getChunk(0).idControlMap, 0);
}

}  // namespace programme_chunk_test
