/*
 * A compile-time table of display strings with one row per instrument type. Readers go through
 * instrumentTypeTexts(), which brings the type into range before it indexes, so the row order and
 * the enum values have to agree. Type masks share that numbering: bit i belongs to row i.
 */
#pragma once
// What the browser calls each instrument type: the filter's toggle (text, tooltip, component
// name), the list's Instrument column and the filter's legend icon.

#include <array>
#include <cstddef>

#include "soundmap/InstrumentType.h"

struct InstrumentTypeTexts {
  const char* filterText;
  const char* filterTooltip;
  const char* listText;
  const char* buttonName;
  const char* iconName;
};

// Rows are found by position alone: row 7 has to be the percussive one because
// kInstrumentPercussive is 7. A row missing at the end would still compile and leave null pointers
// in its place.
inline constexpr std::array<InstrumentTypeTexts, kInstrumentTypeCount> kInstrumentTypeTexts = {{
    {"Other", "Hide/Show Other Presets", "Other", "none button", "icn non"},
    {"Pad", "Hide/Show Pad Presets", "Pad", "pad button", "icn pad"},
    {"Bass", "Hide/Show Bass Presets", "Bass", "bass button", "icn bass"},
    {"Lead", "Hide/Show Lead Presets", "Lead", "lead button", "icn lead"},
    {"EFX", "Hide/Show EFX Presets", "Efx", "EFX button", "icn efx"},
    {"FM", "Hide/Show FM Presets", "FM", "FM button", "icn fm"},
    {"Brass", "Hide/Show Brass Presets", "Brass", "brass button", "icn brass"},
    {"Percussive", "Hide/Show Percussive Presets", "Perc.", "percussive button", "icn perc"},
    {"Sequence", "Hide/Show Sequence/Arp Presets", "Sequence", "sequence button", "icn seq"},
    {"Strings", "Hide/Show Strings Presets", "Strings", "strings button", "icn strings"},
    {"Guitar", "Hide/Show Guitar Presets", "Guitar", "guitar button", "icn guitar"},
    {"Keyboard", "Hide/Show Keyboard Presets", "Keyboard", "kbd button", "icn kbd"},
}};

// Every type shown.
inline constexpr int kAllInstrumentTypes = (1 << kInstrumentTypeCount) - 1;

// The reference points into the static table, so it stays valid for the whole run.
inline const InstrumentTypeTexts& instrumentTypeTexts(int type) {
  return kInstrumentTypeTexts[static_cast<size_t>(checkedInstrumentType(type))];
}
