#pragma once
// The programme a fresh instance plays when the library offers no start preset. The default
// programme is what readers of stored presets and chunks fall back on; it is no playable patch
// (it sounds by itself, clocked by the sample and hold, and holds every note). Each build has its
// own first programme, kept as a patch text like any preset's file and read over the default
// programme:
// - the instrument: silent until played, one voice per key up to eight, velocity and a bend of
//   two semitones, each note ending with a short release;
// - the effect: the host's input straight through at unity gain, the chorus, delay and reverb
//   set up but off, keys still playing a simple voice.

#include "presets/ParamProgramme.h"

class FirstProgramme {
 public:
  static const char* const kInstrumentText;
  static const char* const kEffectText;

  // Reads the build's first programme over `programme` (which holds the default programme);
  // every word the text does not name keeps its value.
  static void readOver(ParamProgramme& programme, bool instrument);
};
