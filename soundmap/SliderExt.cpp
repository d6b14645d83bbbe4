/*
 * Turns the slider's value into text with snprintf.
 */
#include "soundmap/SliderExt.h"

#include <cstdio>

#include "soundmap/ScopedCLocale.h"

namespace {
constexpr size_t kTextSize = 64;
}  // namespace

SliderExt::~SliderExt() = default;

juce::String SliderExt::getTextFromValue(double value) {
  char text[kTextSize];
  // Must exist before snprintf runs; its destructor restores the thread's previous locale.
  const ScopedCLocale cNumbers;
  std::snprintf(text, sizeof text, "%1.2f", value);
  return juce::String(text);
}
