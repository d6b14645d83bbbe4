#pragma once
// The kind of instrument a preset plays, taken from the name of its sub-bank. A set of kinds is a
// 12-bit mask in which bit i stands for kind i.

#include <cassert>
#include <cstdint>

enum InstrumentType : int16_t {
  kInstrumentOther = 0,
  kInstrumentPad = 1,
  kInstrumentBass = 2,
  kInstrumentLead = 3,
  kInstrumentEfx = 4,
  kInstrumentFm = 5,
  kInstrumentBrass = 6,
  kInstrumentPercussive = 7,
  kInstrumentSequence = 8,
  kInstrumentStrings = 9,
  kInstrumentGuitar = 10,
  kInstrumentKeyboard = 11,
};

inline constexpr int kInstrumentTypeCount = 12;

// The type as an index into the views' tables. The cache reader puts every entry's type in range,
// so one outside is a fault; it still shows as Other rather than reach past a table.
inline int checkedInstrumentType(int type) {
  assert(type >= 0 && type < kInstrumentTypeCount);
  return type >= 0 && type < kInstrumentTypeCount ? type : kInstrumentOther;
}

// Whether a 12-bit mask shows the type.
inline bool maskShows(int mask, int type) { return ((mask >> checkedInstrumentType(type)) & 1) != 0; }
