#pragma once
// Reads an XML file that anyone could have put into the data folder without letting it reach
// other files or exhaust the process: regular files only (no links, pipes or devices), a size
// cap, valid UTF-8, no declarations (so no DTD, no external or nested entities) and a bounded
// nesting depth, since the parser recurses once per level.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string_view>

class SafeXmlReader {
 public:
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
  static constexpr int kMaxDepth = 32;

  // The document's root element, or null when the file is refused or not well-formed.
  static std::unique_ptr<juce::XmlElement> read(const juce::File& file);

 private:
  static bool readCapped(const juce::File& file, juce::MemoryBlock& content);
  static bool markupAcceptable(std::string_view text);
};
