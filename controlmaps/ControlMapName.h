#pragma once
// Configuration names become file names in the control folder: a name must stay one plain
// file name there, so that no name can reach or remove anything outside the folder, and one
// line of text wherever it is shown or listed.

#include <juce_core/juce_core.h>

#include <string_view>

class ControlMapName {
 public:
  static constexpr const char* kFileExtension = ".xml";
  static constexpr int kMaxFileNameBytes = 255;
  static constexpr const char* kInvalidNameMessage =
      "invalid configuration name: it must be UTF-8 text, not empty, without \"/\", \"\\\" or control "
      "characters, and not too long";

  static bool isValid(const juce::String& name);
  // Bytes from outside (a file name, a command line) checked before they become a name; false
  // when they are not valid UTF-8 or not a valid name.
  static bool fromBytes(std::string_view bytes, juce::String& name);
  // Throws ControlMapInvalidName when the name is not valid.
  static void check(const juce::String& name);
  static juce::String fileNameOf(const juce::String& name) { return name + kFileExtension; }
};
