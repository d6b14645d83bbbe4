#pragma once
// Checks of the patch texts kept with the sources (the factory presets, the first programmes):
// they must read exactly as they are written and survive a save and a load unchanged. The files
// go to the data folder of the test (KORVANAV2_DATA_DIR).

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "plugin/CableTables.h"
#include "plugin/PatchText.h"
#include "presets/CJuceFileIO.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"

// The default programme with `text` read over it.
inline ParamProgramme readOverDefault(const std::string& text) {
  ParamProgramme programme{};
  ParamProgrammeV1::setToDefaultV1(programme);
  CJuceFileIO file(nullptr);
  file.OpenText(text);
  PatchText::read(file, programme, nullptr);
  file.Close();
  return programme;
}

// After the description lines at the top, every pair names a parameter once and gives its value,
// and the programme read holds that value. Numbers carry a decimal point: a scrambled parameter
// takes a number without one for the first of four integers and swallows the lines after it.
inline void expectReadsAsWritten(const std::string& text) {
  const ParamProgramme programme = readOverDefault(text);
  std::istringstream tokens(text);
  std::string line;
  while (tokens.peek() == '#') std::getline(tokens, line);
  std::set<std::string> named;
  std::string name;
  while (tokens >> name) {
    long id = -1;
    const long type = PatchText::GetTypeParametre(name.c_str(), &id);
    ASSERT_GE(id, 0) << "unknown parameter " << name;
    EXPECT_TRUE(named.insert(name).second) << name << " given twice";
    const ParameterInfo& info = Parametres::info(static_cast<int>(id));
    std::string value;
    ASSERT_TRUE(tokens >> value) << name;
    if (type <= PatchText::kFirstCurveType) {
      const int curve = static_cast<int>(PatchText::kFirstCurveType - type);
      ASSERT_EQ(std::stof(value), static_cast<float>(ParamProgramme::kCurvePoints)) << name;
      for (float point : programme.courbes[curve]) {
        ASSERT_TRUE(tokens >> value) << name;
        EXPECT_EQ(point, std::stof(value)) << name;
      }
    } else if (info.kind == ParameterKind::Cable) {
      EXPECT_GE(CableTables::outputByName(value), 0) << name << " " << value;
      EXPECT_EQ(programme.word(info.word), static_cast<float>(CableTables::outputByName(value))) << name;
    } else {
      EXPECT_NE(value.find('.'), std::string::npos) << name << " " << value;
      EXPECT_EQ(programme.word(info.word), std::stof(value)) << name;
    }
  }
}

// The programme of `text`, written by the patch-text writer and read back, is the same to the byte.
inline void expectRoundTrip(const std::string& text) {
  const ParamProgramme programme = readOverDefault(text);
  CJuceFileIO written(nullptr);
  ASSERT_EQ(written.Open("roundtrip", "wb"), 0);
  ASSERT_TRUE(PatchText::write(written, programme, {"Bank", "Sub", "Preset"}, nullptr));
  written.Close();
  CJuceFileIO reread(nullptr);
  ASSERT_EQ(reread.Open("roundtrip", "rt"), 0);
  ParamProgramme again{};
  ParamProgrammeV1::setToDefaultV1(again);
  PatchText::read(reread, again, nullptr);
  reread.Close();
  EXPECT_EQ(std::memcmp(&again, &programme, sizeof programme), 0);
}
