/*
 * Tests the text form of a programme both ways: what PatchText::write puts into a file, what
 * PatchText::read makes of good and broken files, and the name lookups beside them. The fixture
 * passes each text through a file in the test folder, and readText always starts from the default
 * programme, so a parameter the text leaves out is expected to keep its default. Broken inputs are
 * rows of one parameterised table, and after each of them the knobs must still lie between 0 and
 * 1.
 */
#include "plugin/PatchText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/CableTables.h"
#include "presets/CJuceFileIO.h"
#include "presets/CPreset.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"
#include "tests/presets/PresetTestFolder.h"

using namespace ParamId;

namespace patch_text_test {

constexpr const char* kFile = "patch";

ParamProgramme defaults() {
  ParamProgramme programme{};
  ParamProgrammeV1::setToDefaultV1(programme);
  return programme;
}

// The id must have a word: loops over the ids leave out those marked kNoWord before they call this
// or setWord.
float word(const ParamProgramme& programme, int id) { return programme.word(Parametres::info(id).word); }
void setWord(ParamProgramme& programme, int id, float value) { programme.setWord(Parametres::info(id).word, value); }

// getline drops the newline and adds no empty line after the last one, so the size equals the
// number of newlines in a file that ends with one.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Without a space, find gives npos and the whole line is the token.
std::string firstToken(const std::string& line) { return line.substr(0, line.find(' ')); }

class PatchTextTest : public ::testing::Test {
 protected:
  // The file is closed before the folder reads it, so the returned text is the finished file.
  std::string writeText(const ParamProgramme& programme, const PatchText::Names& names, const CPreset* preset = nullptr) {
    CJuceFileIO io(nullptr);
    EXPECT_EQ(io.Open(kFile, "wb"), 0);
    EXPECT_TRUE(PatchText::write(io, programme, names, preset));
    EXPECT_EQ(io.Close(), 0);
    return folder.read(kFile);
  }
  // The preset is optional and is there to take the attributes found in the text.
  ParamProgramme readText(const std::string& text, CPreset* preset = nullptr) {
    folder.write(kFile, text);
    ParamProgramme programme = defaults();
    CJuceFileIO io(nullptr);
    EXPECT_EQ(io.Open(kFile, "rt"), 0);
    PatchText::read(io, programme, preset);
    io.Close();
    return programme;
  }

  PresetTestFolder folder;
};

TEST_F(PatchTextTest, DefaultProgrammeGivesTheFileLayout) {
  // That makes 3 + 239 + 44 + 1024 = 1310 lines. A wrong count ends the test here, before lines
  // are taken by index.
  const std::vector<std::string> text = lines(writeText(defaults(), {"Bank", "Sub", "Pre"}));
  // 3 name lines, 239 one-line numbers and cables, 11 scrambled groups of 4, 4 curves of 1 + 255.
  ASSERT_EQ(text.size(), 3u + 239u + 44u + 4u * 256u);
  EXPECT_EQ(text[0], "Nom du fichier      : Bank");
  EXPECT_EQ(text[1], "Nom de la banque    : Sub");
  EXPECT_EQ(text[2], "Nom de l'instrument : Pre");
  // The names are padded so that the colons of the three lines stand in the same column.
  EXPECT_EQ(text[0].find(':'), 20u);

  // Reduces the file to its parameter names in order. Neighbouring lines with the same name count
  // once, which folds the four lines of a scrambled group into one entry.
  std::vector<std::string> groups;
  for (size_t i = 3; i < text.size(); ++i) {
    const std::string token = firstToken(text[i]);
    if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-') continue;  // curve points
    if (groups.empty() || groups.back() != token) groups.push_back(token);
  }
  std::vector<std::string> expected;
  // The file follows id order, so comparing the two lists catches a misplaced parameter as well as
  // a missing one. The menu selectors and the MIDI channel are left out because they are not
  // written.
  for (int id = 0; id < Parametres::kCount; ++id) {
    const bool selector = id >= FICHIER_MENU && id <= INSTRUMENT_MENU;
    if (Parametres::info(id).name != nullptr && !selector && id != MIDI_CHANNEL) expected.push_back(Parametres::info(id).name);
  }
  EXPECT_EQ(groups, expected);

  // Returns the first line of that name, or an empty string when there is none, which is what the
  // check for absent names at the end looks for.
  auto line = [&](const std::string& name) {
    for (const auto& l : text) if (firstToken(l) == name) return l;
    return std::string();
  };
  EXPECT_EQ(line("FINE_TUNE_OSC1"), "FINE_TUNE_OSC1 5.000000e-01");
  EXPECT_EQ(line("IN_AUDIO1_VCA"), "IN_AUDIO1_VCA None");
  // The count line of a curve ends in a space, and the points follow on lines of their own.
  EXPECT_EQ(line("COURBE1_TRACKING"), "COURBE1_TRACKING 2.550000e+02 ");
  size_t scrambledLines = 0;
  for (const auto& l : text) scrambledLines += firstToken(l) == "WIDTH_OSC1";
  EXPECT_EQ(scrambledLines, 4u);
  for (const char* absent : {"BEND_WHEEL", "MOD_WHEEL", "FICHIER_MENU", "MIDI_CHANNEL"}) EXPECT_EQ(line(absent), "");
}

TEST_F(PatchTextTest, SaveAndLoadGiveTheSameProgrammeBack) {
  ParamProgramme original = defaults();
  // The fixed seed gives the same programme on each run, so a failure can be repeated.
  std::mt19937 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int id = 0; id < Parametres::kCount; ++id) {
    const ParameterInfo& info = Parametres::info(id);
    if (info.word == ParameterInfo::kNoWord) continue;
    if (info.kind == ParameterKind::Cable) {
      // Sources, no cable and a bypassed default: the programme's own values come back.
      const int choice = static_cast<int>(random() % 4);
      int64_t output = static_cast<int64_t>(random() % CableTables::kOutputCount);
      if (CableTables::isSyncOutput(output)) output = 0;  // sync signals feed no cable input
      // Of four equally likely choices, 0 stores -1 for no cable, 1 stores -2 for bypassed, and
      // the other two store a source, so about half of the cables are connected.
      setWord(original, id, choice == 0 ? -1.0f : choice == 1 ? -2.0f : static_cast<float>(output));
    } else if (!(id >= FICHIER_MENU && id <= INSTRUMENT_MENU)) {
      setWord(original, id, unit(random));
    }
  }
  for (auto& curve : original.courbes)
    for (float& point : curve) point = unit(random) * 2.0f - 1.0f;

  const ParamProgramme back = readText(writeText(original, {"B", "S", "P"}));
  for (int id = 0; id < Parametres::kCount; ++id) {
    const ParameterInfo& info = Parametres::info(id);
    // Skips what the file cannot bring back: ids without a name or a word, and the menu selectors.
    if (info.name == nullptr || info.word == ParameterInfo::kNoWord || (id >= FICHIER_MENU && id <= INSTRUMENT_MENU)) continue;
    if (PatchText::isScrambled(id)) {
      // A scrambled value must come back bit for bit. Comparing the bits is stricter than
      // comparing floats, for which 0.0 and -0.0 are equal.
      EXPECT_EQ(std::bit_cast<uint32_t>(word(back, id)), std::bit_cast<uint32_t>(word(original, id))) << info.name;
    } else {
      // Plain numbers are written with seven significant digits, which can be off by up to 5e-7 of
      // the value. The tolerance is therefore relative above 1 and a fixed 1e-6 below it.
      EXPECT_NEAR(word(back, id), word(original, id), 1e-6f * std::max(1.0f, std::fabs(word(original, id)))) << info.name;
    }
  }
  for (int k = 0; k < ParamProgramme::kCurveCount; ++k)
    for (int i = 0; i < ParamProgramme::kCurvePoints; ++i) EXPECT_NEAR(back.courbes[k][i], original.courbes[k][i], 1e-6f);
}

TEST_F(PatchTextTest, CablesAreWrittenFromTheProgramme) {
  ParamProgramme programme = defaults();
  // The two special values and the sources are all stored as numbers but written as words: -2
  // becomes "Bypassed" and 5 the name of output 5.
  setWord(programme, IN_AUDIO1_VCA, -2.0f);
  setWord(programme, IN_AUDIO2_VCA, 5.0f);
  const std::string text = writeText(programme, {"B", "S", "P"});
  EXPECT_NE(text.find("IN_AUDIO1_VCA Bypassed\n"), std::string::npos);
  EXPECT_NE(text.find(std::string("IN_AUDIO2_VCA ") + CableTables::outputName(5) + "\n"), std::string::npos);
  const ParamProgramme back = readText(text);
  EXPECT_EQ(word(back, IN_AUDIO1_VCA), -2.0f);
  EXPECT_EQ(word(back, IN_AUDIO2_VCA), 5.0f);
}

struct ReadCase {
  const char* what;
  // A std::string, as some rows are built at run time and the junk row can contain zero bytes,
  // which would end a C string early.
  std::string text;
  int id;
  float expected;
};

class PatchTextReadTest : public PatchTextTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PatchTextReadTest, ReadsWhatItCanAndFitsTheRest) {
  const ReadCase& c = GetParam();
  const ParamProgramme programme = readText(c.text);
  EXPECT_EQ(word(programme, c.id), c.expected) << c.what;
  // Whatever the row was about, no knob may be left out of range. A NaN fails as well, since both
  // comparisons are false for it.
  for (int id = 0; id < Parametres::kCount; ++id) {
    const ParameterInfo& info = Parametres::info(id);
    if (info.word != ParameterInfo::kNoWord && info.kind == ParameterKind::Knob) {
      EXPECT_TRUE(word(programme, id) >= 0.0f && word(programme, id) <= 1.0f) << c.what << " " << info.name;
    }
  }
}

// mt19937 gives the same sequence for a seed on every platform, so the junk is the same bytes
// everywhere.
std::string junk(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& byte : text) byte = static_cast<char>(random());
  return text;
}

// Bad numbers end in three different ways. Text that is no number reads as 0; NaN, infinity and
// 1e999, which overflows, take the default of 0.5; a finite value out of range is clamped, 1e30 to
// 1 and -7 to 0. Rows that expect 0.5 for FINE_TUNE_OSC1 show that the default was kept or
// restored.
INSTANTIATE_TEST_SUITE_P(
    Files, PatchTextReadTest,
    ::testing::Values(
        ReadCase{"plain number in place of a scrambled group", "WIDTH_OSC1 2.500000e-01\n", WIDTH_OSC1, 0.25f},
        ReadCase{"name lines only", "Nom du fichier : a\nNom de la banque : b\nNom de l'instrument : c\n", FINE_TUNE_OSC1, 0.5f},
        ReadCase{"unknown name skipped with its value", "NOT_A_NAME 0.9\nFINE_TUNE_OSC1 0.125\n", FINE_TUNE_OSC1, 0.125f},
        ReadCase{"later line wins", "FINE_TUNE_OSC1 0.1\nFINE_TUNE_OSC1 0.75\n", FINE_TUNE_OSC1, 0.75f},
        ReadCase{"comment lines", "# FINE_TUNE_OSC1 0.9\nFINE_TUNE_OSC1 0.375\n", FINE_TUNE_OSC1, 0.375f},
        ReadCase{"second audio input of the VCA", "IN_AUDIO2_VCA " + std::string(CableTables::outputName(3)) + "\n", IN_AUDIO2_VCA, 3.0f},
        ReadCase{"unknown output is no cable", "IN_AUDIO1_VCA NOWHERE\n", IN_AUDIO1_VCA, -1.0f},
        ReadCase{"no number reads 0", "FINE_TUNE_OSC1 abc\n", FINE_TUNE_OSC1, 0.0f},
        ReadCase{"plus sign", "FINE_TUNE_OSC1 +0.5e-1\n", FINE_TUNE_OSC1, 0.05f},
        ReadCase{"NaN takes the default", "FINE_TUNE_OSC1 nan\n", FINE_TUNE_OSC1, 0.5f},
        ReadCase{"infinity takes the default", "FINE_TUNE_OSC1 inf\n", FINE_TUNE_OSC1, 0.5f},
        ReadCase{"out of range takes the default", "FINE_TUNE_OSC1 1e999\n", FINE_TUNE_OSC1, 0.5f},
        ReadCase{"huge knob is clamped", "FINE_TUNE_OSC1 1e30\n", FINE_TUNE_OSC1, 1.0f},
        ReadCase{"negative knob is clamped", "FINE_TUNE_OSC1 -7\n", FINE_TUNE_OSC1, 0.0f},
        ReadCase{"scrambled NaN takes the default",
                 "WIDTH_OSC1 1021\nWIDTH_OSC1 2011\nWIDTH_OSC1 10873\nWIDTH_OSC1 7690\n", WIDTH_OSC1, 0.5f},
        ReadCase{"scrambled group cut short keeps what came before",
                 "FINE_TUNE_OSC1 0.25\nWIDTH_OSC1 1021\nWIDTH_OSC1 2011\n", FINE_TUNE_OSC1, 0.25f},
        ReadCase{"over-long token names nothing",
                 "FINE_TUNE_OSC1" + std::string(5000, 'X') + " 0.9\nFINE_TUNE_OSC1 0.625\n", FINE_TUNE_OSC1, 0.625f},
        ReadCase{"truncated value", "FINE_TUNE_OSC1 0.25\nCOARSE_TUNE_OSC1", FINE_TUNE_OSC1, 0.25f},
        ReadCase{"binary junk", junk(70000, 7), FINE_TUNE_OSC1, 0.5f},
        ReadCase{"bytes beyond the cap are not read",
                 [] {
                   // The filler grows until it is longer than the cap, so the line added after it
                   // lies wholly beyond the bytes read, and its 0.25 must not show up.
                   std::string text;
                   while (text.size() <= PatchText::kMaxBytesRead) text += "UNKNOWN_NAME 1\n";
                   return text + "FINE_TUNE_OSC1 0.25\n";
                 }(),
                 FINE_TUNE_OSC1, 0.5f}),
    [](const auto& read) {
      // "plain number in place of a scrambled group": "PlainNumberInPlaceOfAScrambledGroup"
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in a name and needs each one to be
      // unique, so two rows must not differ in punctuation or spacing alone.
      bool startsWord = true;
      for (const char c : std::string(read.param.what)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          startsWord = true;
        } else {
          // Only the first letter of a word changes, so "VCA" stays as it is.
          name += startsWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
          startsWord = false;
        }
      }
      return name;
    });

TEST_F(PatchTextTest, CurvesReadAtMost255PointsAndKeepDefaultsBeyondTheCount) {
  std::string text = "COURBE3_TRACKING 0\nCOURBE4_TRACKING 2 0.5 0.25\nCOURBE2_TRACKING 300\n";
  // Writes 300 points, of which 255 fit. Point 254 is 255e-3, the value expected in the last slot.
  // The next would be 0.001, and if it ran on into the following curve it would replace the 0
  // checked at courbes[2][0]; this curve comes last in the text, so nothing would cover that up.
  for (int i = 0; i < 300; ++i) text += std::to_string(i % 255 + 1) + "e-3\n";
  const ParamProgramme programme = readText(text);
  EXPECT_FLOAT_EQ(programme.courbes[1][254], 0.255f);
  EXPECT_EQ(programme.courbes[2][0], 0.0f);
  EXPECT_EQ(programme.courbes[3][0], 0.5f);
  EXPECT_EQ(programme.courbes[3][1], 0.25f);
  EXPECT_EQ(programme.courbes[3][2], 0.0f);
}

TEST_F(PatchTextTest, AttributesAreWrittenAndOfferedToThePreset) {
  CPreset preset;
  preset.ConsiderAttribut("type=pad");
  // Written as it is, the part after the newline would become a line of its own and set the knob
  // to 0.9. White space is turned into underscores, so the attribute stays one token on one line
  // and the knob keeps its 0.5.
  preset.ConsiderAttribut("note=two words\nFINE_TUNE_OSC1 0.9");
  const std::string text = writeText(defaults(), {"B", "S", "P"}, &preset);
  EXPECT_NE(text.find("\n@ATTR type=pad\n"), std::string::npos);
  EXPECT_NE(text.find("\n@ATTR note=two_words_FINE_TUNE_OSC1_0.9\n"), std::string::npos);

  CPreset reader;
  reader.ConsiderAttribut("type=lead");
  const ParamProgramme programme = readText(text + "", &reader);
  EXPECT_EQ(word(programme, FINE_TUNE_OSC1), 0.5f);
  // The reader already had "type" and gains only "note", so the text adds no second "type".
  ASSERT_EQ(reader.GetNbAttributs(), 2);
  EXPECT_STREQ(reader.GetAttributAt(0)->GetValue(), "lead");  // a known key keeps its value
  EXPECT_STREQ(reader.GetAttributAt(1)->GetAttr(), "note");
}

TEST_F(PatchTextTest, ControlCharactersInNamesStayOnTheirLine) {
  const std::string text = writeText(defaults(), {"A\nFINE_TUNE_OSC1 0.9", "S\r", "P"});
  // rfind with position 0 matches only at the start of the text. Both the newline and the carriage
  // return have become underscores, so the name cannot start a parameter line.
  EXPECT_EQ(text.rfind("Nom du fichier      : A_FINE_TUNE_OSC1 0.9\nNom de la banque    : S_\n", 0), 0u);
  EXPECT_EQ(word(readText(text), FINE_TUNE_OSC1), 0.5f);
}

TEST(PatchTextNamesTest, NamesAndKinds) {
  struct Case {
    const char* name;
    long id;
    long type;
  };
  // A curve's type counts down from -2 for the first to -5 for the fourth, while -1 covers both
  // plain parameters and unknown names. Only the id tells those two apart: BOGUS gives -1.
  for (const Case& c : {Case{"COURBE1_TRACKING", 259, -2}, Case{"COURBE4_TRACKING", 262, -5}, Case{"WIDTH_OSC1", 0, -1},
                        Case{"FICHIER_MENU", 256, -1}, Case{"MODE_AM1_VCA", 207, -1}, Case{"BOGUS", -1, -1}}) {
    // Starts at a value that no row expects, so a lookup that leaves id alone fails.
    long id = 99;
    EXPECT_EQ(PatchText::GetTypeParametre(c.name, &id), c.type) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  long id = 0;
  EXPECT_GE(PatchText::GetTypeParametre("IN_AUDIO1_VCA", &id), 0);
  EXPECT_EQ(id, 203);

  const ParamProgramme programme = defaults();
  char name[PatchText::kNameBufferSize];
  char output[PatchText::kOutputBufferSize];
  float value = 0.0f;
  // The buffers hold nothing defined before the first call, so even an id that gives no name has
  // to fill both of them.
  for (long none : {114L, 115L, 166L, 173L, 256L, 258L, 264L, 300L, -1L}) {
    PatchText::GetNomParametre(programme, name, &value, none, output);
    EXPECT_STREQ(name, "") << none;
    EXPECT_STREQ(output, "None");
  }
  // The result tells the kinds apart: 255, the number of points, for a curve, 1 for a cable and 0
  // for a plain number. Ids 259 to 262 are the four curves, so 261 is the third and value becomes
  // 3.
  EXPECT_EQ(PatchText::GetNomParametre(programme, name, &value, 261, output), 255);
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(PatchText::GetNomParametre(programme, name, &value, IN_FM1_OSC1, output), 1);
  EXPECT_EQ(PatchText::GetNomParametre(programme, name, &value, FINE_TUNE_OSC1, output), 0);
  EXPECT_EQ(value, 0.5f);

  ParamProgramme target = defaults();
  PatchText::AffecteParametre(target, "COURBE1_TRACKING", 7.0f);
  PatchText::AffecteParametre(target, "BOGUS", 7.0f);
  // Neither a curve name nor an unknown one may change anything, and comparing all the bytes shows
  // that no other parameter moved either.
  EXPECT_EQ(std::memcmp(&target, &programme, sizeof target), 0);
}

}  // namespace patch_text_test
