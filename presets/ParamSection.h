#pragma once
// A range of parameter ids with flags, as the sound map sees the parameter set.

#include <array>
#include <cstdint>

#include "presets/ParamIds.h"

struct ParamSection {
  static constexpr uint32_t kAutomatable = 1u << 0;
  static constexpr uint32_t kMainSection = 1u << 1;  // set on the first three sections only

  int16_t first;
  int16_t last;
  uint32_t flags;
};

// The sections the plug-in registers, in order. Ids 256..262 belong to none of them.
inline constexpr std::array<ParamSection, 4> kParamSections{{
    {ParamId::WIDTH_OSC1, ParamId::TUNE_GENERAL, ParamSection::kAutomatable | ParamSection::kMainSection},
    {ParamId::RANGE_OSC1, ParamId::COARSE_BENDER_OSC, ParamSection::kMainSection},
    {ParamId::IN_FM1_OSC1, ParamId::KEYB_AUTO_REPEAT, ParamSection::kMainSection},
    {ParamId::TRAPPE_EFFETS, ParamId::MIDI_CHANNEL, 0},
}};
