#include "controlmaps/ControlMapName.h"

#include "controlmaps/ControlMapInvalidName.h"

bool ControlMapName::isValid(const juce::String& name) {
  return name.isNotEmpty() && !name.containsAnyOf("/\\") &&
         static_cast<int>(fileNameOf(name).getNumBytesAsUTF8()) <= kMaxFileNameBytes;
}

void ControlMapName::check(const juce::String& name) {
  if (!isValid(name)) throw ControlMapInvalidName(kInvalidNameMessage);
}
