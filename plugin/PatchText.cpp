/*
 * Turns a programme into lines of text and back. PatchText::write walks the parameter ids, gets a
 * name and a value from GetNomParametre, and builds the whole text in memory before one write to
 * the file. Reading runs through PatchReader, which goes token by token, lets GetTypeParametre
 * decide how the value after a name is laid out, and stores it through AffecteParametre. Writer
 * and reader must tell cables, curves, split numbers and plain numbers apart by the same tests in
 * the same order.
 */
#include "plugin/PatchText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "plugin/CableConnexions.h"
#include "plugin/CableTables.h"
#include "plugin/Encoder.h"
#include "presets/CCPFileIO.h"
#include "presets/CPreset.h"
#include "presets/LeadingNumber.h"
#include "presets/Parametres.h"

namespace {

constexpr int kScrambleStep = 11;
constexpr int kLastHeaderByte = 31;
constexpr char kDeleteByte = 127;
constexpr char kReplacementByte = '_';
constexpr unsigned char kFirstTokenByte = 33;
constexpr unsigned char kLastTokenByte = 122;
constexpr int kNumberPrecision = 6;
constexpr int kNumberTextSize = 64;
constexpr const char* kHeaderWord = "Nom";
constexpr char kCommentMark = '#';
constexpr char kDecimalPoint = '.';
constexpr char kAttributeSeparator = '=';
constexpr const char* kBankLine = "Nom du fichier      : ";
constexpr const char* kSubBankLine = "Nom de la banque    : ";
constexpr const char* kPresetLine = "Nom de l'instrument : ";

// A value read from a file as its parameter can take it: inside the parameter's range, and its
// default when it is no finite number.
float fitValue(int id, float value) {
  const ParameterInfo& info = Parametres::info(id);
  return Parametres::legalValue(id, value).value_or(info.hasDefault ? info.defaultValue : 0.0f);
}

float fitCurvePoint(float value) { return std::isfinite(value) ? value : 0.0f; }

// Scientific form with six digits after the point: 1.0 gives "1.000000e+00". A finite value thus
// carries a decimal point, by which readScrambled knows a plain number from an integer part.
// std::to_chars ignores the locale, so the point cannot turn into a comma.
void appendNumber(std::string& out, float value) {
  std::array<char, kNumberTextSize> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific,
                                    kNumberPrecision);
  out.append(text.data(), result.ptr);
}

// A name on a header line stays on its line.
std::string headerSafe(std::string_view name) {
  std::string safe(name);
  for (char& byte : safe) {
    // Where char is signed, the bytes of accented UTF-8 letters are negative. The test against 0
    // keeps them; without it they would pass for control bytes.
    if ((byte >= 0 && byte <= kLastHeaderByte) || byte == kDeleteByte) byte = kReplacementByte;
  }
  return safe;
}

// An attribute is read back as one token.
std::string tokenSafe(const char* text) {
  std::string safe(text != nullptr ? text : "");
  for (char& byte : safe) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < kFirstTokenByte || value > kLastTokenByte) byte = kReplacementByte;
  }
  return safe;
}

void appendLine(std::string& out, std::string_view first, std::string_view second) {
  out.append(first);
  out.push_back(' ');
  out.append(second);
  out.push_back('\n');
}

class PatchReader {
 public:
  PatchReader(CCPFileIO& file, ParamProgramme& programme, CPreset* preset)
      : file_(file), programme_(programme), preset_(preset) {}

  // Header words count until the first parameter is met; from then on a token such as "Nom" is
  // looked up as a parameter name. A value that cannot be read ends the reading without an error.
  void run() {
    bool headerOpen = true;
    while (nextToken()) {
      if (headerOpen && (token() == kHeaderWord || token().starts_with(kCommentMark))) {
        if (!skipLine()) return;
        continue;
      }
      if (headerOpen && token() == PatchText::kAttributeWord) {
        if (!nextToken()) return;
        if (preset_ != nullptr && token().find(kAttributeSeparator) != std::string_view::npos) {
          preset_->ConsiderAttribut(token_.data());
          continue;
        }
      }
      headerOpen = false;
      if (!readParameter()) return;
    }
  }

 private:
  std::string_view token() const { return std::string_view(token_.data()); }

  bool withinCap() {
    int64_t position = 0;
    return file_.GetPos(&position) != CCPFileIO::kOk || position <= PatchText::kMaxBytesRead;
  }

  // False at the end of the data or past the cap; a cut token is still a token.
  bool nextToken() {
    if (!withinCap()) return false;
    const int result = file_.ScanString(token_.data(), token_.size());
    // A token cut for length may fill the buffer; token() and the name lookup stop at this
    // terminator.
    token_.back() = '\0';
    return result == CCPFileIO::kOk || result == CCPFileIO::kTokenTooLong;
  }

  bool skipLine() { return file_.Gets(0, token_.data()) == CCPFileIO::kOk; }

  bool nextNumber(float& value) {
    if (!nextToken()) return false;
    value = LeadingNumber::Float(token());
    return true;
  }

  bool lineInteger(int& value) {
    if (!withinCap()) return false;
    int32_t read = 0;
    if (file_.ScanInt(&read) != CCPFileIO::kOk) return false;
    value = read;
    return true;
  }

  // One name and its value; false when the value could not be read, which ends the reading.
  bool readParameter() {
    // The value's token overwrites token_, so the name is copied out first. Both arrays have the
    // same size, so the terminator comes along.
    std::array<char, PatchText::kTokenBufferSize> name{};
    std::memcpy(name.data(), token_.data(), name.size());
    long id = -1;
    const long type = PatchText::GetTypeParametre(name.data(), &id);
    float value = 0.0f;
    // The type picks the layout: 0 and more is a cable, -2 and below a curve, so that -4 gives
    // curve index 2. An unknown name comes as type -1 with id -1: its next token is still consumed
    // as a number, then dropped, which keeps names and values in step.
    if (type >= 0) {
      if (!nextToken()) return false;
      value = cableValue(token());
    } else if (type <= PatchText::kFirstCurveType) {
      return readCurve(static_cast<int>(PatchText::kFirstCurveType - type));
    } else if (id >= 0 && PatchText::isScrambled(static_cast<int>(id))) {
      if (!readScrambled(value)) return false;
    } else if (!nextNumber(value)) {
      return false;
    }
    if (id >= 0) PatchText::AffecteParametre(programme_, name.data(), fitValue(static_cast<int>(id), value));
    return true;
  }

  static float cableValue(std::string_view text) {
    if (text == PatchText::kBypassedCable) return static_cast<float>(CableConnexions::kBypass);
    return static_cast<float>(CableTables::outputByName(text));
  }

  // Accepts two forms. A token with a decimal point is the plain value. Otherwise it is the first
  // of four integers, and the parameter's name stands again before each of the other three: the
  // loop steps over that name without comparing it. A missing part ends the reading with nothing
  // stored for this parameter.
  bool readScrambled(float& value) {
    if (!nextToken()) return false;
    if (token().find(kDecimalPoint) != std::string_view::npos) {
      value = LeadingNumber::Float(token());
      return true;
    }
    std::array<int, Encoder::kByteCount> parts{LeadingNumber::Int(token()).value_or(0)};
    for (size_t i = 1; i < parts.size(); ++i) {
      if (!nextToken() || !lineInteger(parts[i])) return false;
    }
    Encoder::getInstance().decodeFloat(parts[0], parts[1], parts[2], parts[3], value);
    return true;
  }

  bool readCurve(int curve) {
    float count = 0.0f;
    if (!nextNumber(count)) return false;
    const float limit = static_cast<float>(ParamProgramme::kCurvePoints);
    // The count is clamped while still a float, so a huge one does not reach the integer cast:
    // 10.9 gives 10 points, 1000 gives kCurvePoints. A count below 1 gives none. Points past the
    // count keep the values the programme had.
    const int points = count >= 1.0f ? static_cast<int>(std::min(std::trunc(count), limit)) : 0;
    for (int point = 0; point < points; ++point) {
      float value = 0.0f;
      if (!nextNumber(value)) return false;
      programme_.courbes[curve][point] = fitCurvePoint(value);
    }
    return true;
  }

  CCPFileIO& file_;
  ParamProgramme& programme_;
  CPreset* preset_;
  std::array<char, PatchText::kTokenBufferSize> token_{};
};

}  // namespace

// Ids 0, 11, 22 and so on up to kLastHostVisible. Reader and writer sort out cables and curves
// before they ask, so this decides for the remaining numbers.
bool PatchText::isScrambled(int id) { return id >= 0 && id <= Parametres::kLastHostVisible && id % kScrambleStep == 0; }

long PatchText::GetNomParametre(const ParamProgramme& programme, char* name, float* value, long id, char* outputText) {
  // The outputs are set before any early return. A caller knows an id without text by its empty
  // name, since the result is then the same as for a number.
  std::strcpy(outputText, kNoCable);
  name[0] = '\0';
  *value = 0.0f;
  const bool selector = id >= ParamId::FICHIER_MENU && id <= ParamId::INSTRUMENT_MENU;
  if (id < 0 || id > ParamId::TRAPPE_EFFETS || selector) return kNumberResult;
  const ParameterInfo& info = Parametres::info(static_cast<int>(id));
  if (info.name == nullptr) return kNumberResult;
  std::strcpy(name, info.name);
  if (info.kind == ParameterKind::Curve) {
    *value = static_cast<float>(id - Parametres::kFirstCurve + 1);
    return kCurveResult;
  }
  *value = programme.word(info.word);
  if (info.kind != ParameterKind::Cable) return kNumberResult;
  // Written as the programme holds it, so that a save and a load give the same programme back.
  if (*value == static_cast<float>(CableConnexions::kBypass)) {
    std::strcpy(outputText, kBypassedCable);
  } else if (*value >= 0.0f && *value < static_cast<float>(CableTables::kOutputCount)) {
    // A fraction is cut off: 3.7 names output 3. A value outside the table that is not the bypass
    // mark leaves "None".
    std::strcpy(outputText, CableTables::outputName(static_cast<int64_t>(*value)));
  }
  return kCableResult;
}

// A number and an unknown name share the result -1; the id tells them apart. Curves count down
// from -2, so the third gives -2 - 2 = -4.
long PatchText::GetTypeParametre(const char* name, long* id) {
  const std::optional<int> found = Parametres::findByName(name);
  *id = found.value_or(-1);
  if (!found) return kNumberType;
  const ParameterInfo& info = Parametres::info(*found);
  if (info.kind == ParameterKind::Curve) return kFirstCurveType - (*found - Parametres::kFirstCurve);
  if (info.kind == ParameterKind::Cable) return CableTables::engineInput(*found);
  return kNumberType;
}

void PatchText::AffecteParametre(ParamProgramme& programme, const char* name, float value) {
  const std::optional<int> id = Parametres::findByName(name);
  if (!id) return;
  const ParameterInfo& info = Parametres::info(*id);
  if (info.word == ParameterInfo::kNoWord) return;
  programme.setWord(info.word, value);
}

bool PatchText::write(CCPFileIO& file, const ParamProgramme& programme, const Names& names, const CPreset* preset) {
  std::string out;
  out.append(kBankLine).append(headerSafe(names.bank)).push_back('\n');
  out.append(kSubBankLine).append(headerSafe(names.subBank)).push_back('\n');
  out.append(kPresetLine).append(headerSafe(names.preset)).push_back('\n');
  for (int i = 0; preset != nullptr && i < preset->GetNbAttributs(); ++i) {
    const CAttribut* attribute = preset->GetAttributAt(i);
    if (attribute == nullptr) continue;
    appendLine(out, kAttributeWord, tokenSafe(attribute->GetAttr()) + kAttributeSeparator + tokenSafe(attribute->GetValue()));
  }
  for (long id = 0; id < Parametres::kCount; ++id) {
    std::array<char, kNameBufferSize> name{};
    std::array<char, kOutputBufferSize> output{};
    float value = 0.0f;
    const long result = GetNomParametre(programme, name.data(), &value, id, output.data());
    if (name[0] == '\0') continue;
    if (result == kCurveResult) {
      out.append(name.data()).push_back(' ');
      appendNumber(out, static_cast<float>(ParamProgramme::kCurvePoints));
      out.append(" \n");
      // A curve's value is its number from 1, while the array counts from 0.
      for (float point : programme.courbes[static_cast<int>(value) - 1]) {
        appendNumber(out, point);
        out.push_back('\n');
      }
    } else if (result == kCableResult) {
      appendLine(out, name.data(), output.data());
    } else if (isScrambled(static_cast<int>(id))) {
      std::array<int, Encoder::kByteCount> parts{};
      // One value takes four lines, with the same name before each part; readScrambled counts on
      // that.
      Encoder::getInstance().encodeFloat(value, parts[0], parts[1], parts[2], parts[3]);
      for (int part : parts) appendLine(out, name.data(), std::to_string(part));
    } else {
      std::string number;
      appendNumber(number, value);
      appendLine(out, name.data(), number);
    }
  }
  return file.Write(out.data(), 1, out.size()) == CCPFileIO::kOk;
}

// Words the file does not name keep what `programme` held, and values stored before a damaged spot
// stay. A caller that wants defaults there sets them first.
void PatchText::read(CCPFileIO& file, ParamProgramme& programme, CPreset* preset) {
  PatchReader(file, programme, preset).run();
}
