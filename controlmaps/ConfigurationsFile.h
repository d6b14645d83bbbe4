#pragma once
// The repository's settings file: a properties file in XML form whose "default" key names the
// default configuration. Other keys found in it are kept when it is written.

#include <juce_core/juce_core.h>

class ConfigurationsFile {
 public:
  static constexpr const char* kDefaultKey = "default";
  static constexpr const char* kRootTag = "PROPERTIES";
  static constexpr const char* kValueTag = "VALUE";
  static constexpr const char* kNameAttribute = "name";
  static constexpr const char* kValueAttribute = "val";

  // The "default" value (keys compared without case); empty when absent or unreadable.
  static juce::String readDefault(const juce::File& file);
  // Sets "default" when defaultName is not empty; false when the file could not be written.
  static bool writeDefault(const juce::File& file, const juce::String& defaultName);
};
