#pragma once
// The text form of a programme kept in every preset's "Parametres" file: three name lines, the
// preset's attribute lines, then one group of lines per named parameter. The reader accepts any
// order, repeats, comments and damaged content, and never trusts a file: tokens are bounded, the
// bytes read are capped and every stored value is made fit for its parameter.

#include <cstddef>
#include <string>

#include "presets/ParamProgramme.h"

class CCPFileIO;
class CPreset;

class PatchText {
 public:
  // Results of GetNomParametre.
  static constexpr long kNumberResult = 0;
  static constexpr long kCableResult = 1;
  static constexpr long kCurveResult = ParamProgramme::kCurvePoints;
  // Results of GetTypeParametre besides the cables' (0 and more).
  static constexpr long kNumberType = -1;
  static constexpr long kFirstCurveType = -2;  // -2..-5 for curves 1..4

  // Buffers handed to GetNomParametre: no name is longer than 29 bytes, no output name than 28.
  static constexpr std::size_t kNameBufferSize = 32;
  static constexpr std::size_t kOutputBufferSize = 32;
  // Readers cut longer tokens; a cut token names nothing.
  static constexpr std::size_t kTokenBufferSize = 64;
  // A preset file is some 40 kB; reading stops after this many bytes whatever the file holds.
  static constexpr long long kMaxBytesRead = 1 << 20;

  static constexpr const char* kNoCable = "None";
  // A cable input whose default connection was removed. Readers that do not know the word take
  // it for an unknown output, which they read as "None".
  static constexpr const char* kBypassedCable = "Bypassed";
  static constexpr const char* kAttributeWord = "@ATTR";

  struct Names {
    std::string bank;
    std::string subBank;
    std::string preset;
  };

  // The patch-text name of `id` into `name` (empty for ids without one, the selectors and ids
  // above 263), with the output text first set to "None". 0 for a number (value = programme
  // word), 1 for a cable input (output text = its source), 255 for a curve (value = 1..4).
  static long GetNomParametre(const ParamProgramme& programme, char* name, float* value, long id, char* outputText);
  // The id named `name` (-1 when none) and its type: -1 numbers, -2..-5 curves, 0+ cables.
  static long GetTypeParametre(const char* name, long* id);
  // The value into the named id's word; nothing for unknown names and the curves.
  static void AffecteParametre(ParamProgramme& programme, const char* name, float value);
  static bool isScrambled(int id);

  // The whole text into `file`; false when the file refused a write. `preset` gives the attribute
  // lines when not null.
  static bool write(CCPFileIO& file, const ParamProgramme& programme, const Names& names, const CPreset* preset);
  // Reads `file` over `programme`; attributes are offered to `preset` when not null.
  static void read(CCPFileIO& file, ParamProgramme& programme, CPreset* preset);
};
