/*
 * Moves the programme word by word through relaxed atomics, with floats carried as their bit
 * patterns; replace and snapshot take no lock, so other writers may run between any two words.
 */
#include "plugin/ProgrammeVivant.h"

#include <bit>

ProgrammeVivant::ProgrammeVivant() {
  for (auto& w : words_) w.store(0, std::memory_order_relaxed);
}

float ProgrammeVivant::word(int index) const { return std::bit_cast<float>(bits(index)); }

void ProgrammeVivant::setWord(int index, float value) { setBits(index, std::bit_cast<uint32_t>(value)); }

ParamProgramme ProgrammeVivant::snapshot() const {
  ParamProgramme copy;
  for (int w = 0; w < ParamProgramme::kWordCount; ++w) copy.setBits(w, bits(w));
  return copy;
}

void ProgrammeVivant::replace(const ParamProgramme& programme) {
  for (int w = 0; w < ParamProgramme::kWordCount; ++w) setBits(w, programme.bits(w));
}
