#pragma once
// The current programme as the plug-in lives with it: the same 1319 words as ParamProgramme, each
// an atomic 32-bit word, so that the host, the editor, the audio thread and the sound map may read
// and write parameters at the same time. A word is always whole; a copy of the record taken while
// others write may mix words from before and after their writes.

#include <array>
#include <atomic>
#include <cstdint>

#include "presets/ParamProgramme.h"

class ProgrammeVivant {
 public:
  ProgrammeVivant();

  uint32_t bits(int word) const { return words_[static_cast<size_t>(word)].load(std::memory_order_relaxed); }
  void setBits(int word, uint32_t value) { words_[static_cast<size_t>(word)].store(value, std::memory_order_relaxed); }
  float word(int index) const;
  void setWord(int index, float value);

  ParamProgramme snapshot() const;
  void replace(const ParamProgramme& programme);

 private:
  std::array<std::atomic<uint32_t>, ParamProgramme::kWordCount> words_;
};
