#pragma once
// The programme record: every stored parameter, the four tracking curves and the programme's
// names, 5276 bytes in the byte order of the machine that wrote it. The same bytes are the
// plug-in's chunk, so the layout is fixed to the byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct ParamProgramme {
  static constexpr int kTextSize = 32;
  static constexpr int kParameterWords = 260;
  static constexpr int kCurveCount = 4;
  static constexpr int kCurvePoints = 255;
  static constexpr int kPathSize = 64;
  static constexpr int kNameSize = 48;

  // Word indices of the fields (byte offset = 4 x word).
  static constexpr int kVersionWord = 0;
  static constexpr int kFirstParameterWord = 9;
  static constexpr int kFirstCurveWord = 269;
  static constexpr int kPathWord = 1289;
  static constexpr int kNameWord = 1305;
  static constexpr int kMidiChannelWord = 1317;
  static constexpr int kControlMapWord = 1318;
  static constexpr int kWordCount = 1319;
  static constexpr float kVersion = 1.0f;

  float version;
  char texte[kTextSize];
  float parametres[kParameterWords];
  float courbes[kCurveCount][kCurvePoints];
  char chemin[kPathSize];
  char nom[kNameSize];
  float canalMidi;
  int32_t idControlMap;

  static constexpr int curveWord(int curve, int point) {
    return kFirstCurveWord + curve * kCurvePoints + point;
  }

  // Any word of the record as raw bits or as a float.
  uint32_t bits(int word) const {
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(this) + kWordBytes * word, kWordBytes);
    return value;
  }
  void setBits(int word, uint32_t value) {
    std::memcpy(reinterpret_cast<unsigned char*>(this) + kWordBytes * word, &value, kWordBytes);
  }
  float word(int index) const {
    float value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(this) + kWordBytes * index, kWordBytes);
    return value;
  }
  void setWord(int index, float value) {
    std::memcpy(reinterpret_cast<unsigned char*>(this) + kWordBytes * index, &value, kWordBytes);
  }

  static constexpr int kWordBytes = 4;
};

static_assert(std::is_trivially_copyable_v<ParamProgramme> && std::is_standard_layout_v<ParamProgramme>);
static_assert(sizeof(float) == 4);
static_assert(sizeof(ParamProgramme) == 5276);
static_assert(sizeof(ParamProgramme) == ParamProgramme::kWordCount * ParamProgramme::kWordBytes);
static_assert(offsetof(ParamProgramme, version) == 0);
static_assert(offsetof(ParamProgramme, texte) == 4);
static_assert(offsetof(ParamProgramme, parametres) == 36);
static_assert(offsetof(ParamProgramme, courbes) == 1076);
static_assert(offsetof(ParamProgramme, chemin) == 5156);
static_assert(offsetof(ParamProgramme, nom) == 5220);
static_assert(offsetof(ParamProgramme, canalMidi) == 5268);
static_assert(offsetof(ParamProgramme, idControlMap) == 5272);
static_assert(offsetof(ParamProgramme, parametres) == 4 * ParamProgramme::kFirstParameterWord);
static_assert(offsetof(ParamProgramme, courbes) == 4 * ParamProgramme::kFirstCurveWord);
static_assert(offsetof(ParamProgramme, chemin) == 4 * ParamProgramme::kPathWord);
static_assert(offsetof(ParamProgramme, nom) == 4 * ParamProgramme::kNameWord);
static_assert(offsetof(ParamProgramme, canalMidi) == 4 * ParamProgramme::kMidiChannelWord);
static_assert(offsetof(ParamProgramme, idControlMap) == 4 * ParamProgramme::kControlMapWord);
