#pragma once
// How parameters read as text. The host gets short names, a label and the stored value; the
// editor, the learn window and the maker's vendor query get long names and values in engine units
// (hertz, milliseconds, semitones, switch positions).
//
// The editor's texts come back in one buffer owned by this object: each call overwrites the last
// text, so a caller copies a text before asking for the next one, and two threads must not ask the
// same object at once.

#include <array>
#include <cstddef>

#include "presets/ParamProgramme.h"

class ParametreTextes {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  // The long name of an id; empty (never null) for ids without one.
  const char* ParamName(int id);
  // The value of `id` in `programme` in engine units, or null for ids that have no value text.
  const char* ParamToValue(int id, const ParamProgramme& programme);

  // The host's texts, each cut to the host's parameter-text size. A value stored as 0..1 shows
  // as a percentage (label " %"), a switch as "Off" or "On", anything else as stored; only the
  // percentages have a label.
  static void hostName(int id, char* text);
  static void hostLabel(int id, char* text);
  static void hostDisplay(int id, float value, char* text);

 private:
  // Replaces the buffer's text; returns the buffer.
  const char* write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* tempoText(float value);
  const char* sequencerFmText(const ParamProgramme& programme, float value);
  const char* switchText(int id, const ParamProgramme& programme, float value);
  const char* coarseBenderText(float value);

  std::array<char, kBufferSize> buffer_{};
};
