#pragma once
// Configuration names become file names in the control folder: a name must stay one plain
// file name there, so that no name can reach or remove anything outside the folder.

#include <juce_core/juce_core.h>

class ControlMapName {
 public:
  static constexpr const char* kFileExtension = ".xml";
  static constexpr int kMaxFileNameBytes = 255;
  static constexpr const char* kInvalidNameMessage =
      "invalid configuration name: it must not be empty, contain \"/\" or \"\\\", or be too long";

  static bool isValid(const juce::String& name);
  // Throws ControlMapInvalidName when the name is not valid.
  static void check(const juce::String& name);
  static juce::String fileNameOf(const juce::String& name) { return name + kFileExtension; }
};
