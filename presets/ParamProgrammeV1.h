#pragma once
// The version-1 programme format's default content and normalisation.

#include "presets/ParamProgramme.h"

class ParamProgrammeV1 {
 public:
  static constexpr const char* kDefaultText = "Korvanav2 V2.0";
  static constexpr const char* kDefaultName = "defaut";

  // Version 1.0, the default text and name, every parameter word with a default, all curves 0.
  // The selectors, the programme path, the MIDI channel and the control-map id stay as they were.
  static void setToDefaultV1(ParamProgramme& programme);
  // Version 1 needs no normalisation.
  static void normalizeV1(ParamProgramme& programme) {}
};
