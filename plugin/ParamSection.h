#pragma once
// A range of parameter ids with flags, as the sound map sees the parameter set.

#include <array>
#include <cstdint>

struct ParamSection {
  static constexpr uint32_t kAutomatable = 1u << 0;
  static constexpr uint32_t kMainSection = 1u << 1;  // set on the first three sections only

  int16_t first;
  int16_t last;
  uint32_t flags;
};

// The sections the plug-in registers, in order. Ids 256..262 belong to none of them.
inline constexpr std::array<ParamSection, 4> kParamSections{{
    {0, 117, ParamSection::kAutomatable | ParamSection::kMainSection},
    {118, 177, ParamSection::kMainSection},
    {178, 255, ParamSection::kMainSection},
    {263, 264, 0},
}};
