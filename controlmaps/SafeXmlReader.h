#pragma once
// Reads an XML file that anyone could have put into the data folder without letting it reach
// other files or exhaust the process: regular files only (no links, pipes or devices), a size
// cap, valid UTF-8, no declarations (so no DTD, no external or nested entities) and a bounded
// nesting depth, since the parser recurses once per level.
//
// The depth is counted by a scanner that walks the text the way JUCE's parser does (its
// comments, processing instructions, CDATA, entities and lenient closing tags), so that no
// markup can hide levels from the count; text the two could read differently is refused.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string_view>

class SafeXmlReader {
 public:
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
  static constexpr int kMaxDepth = 32;

  // The document's root element, or null when the file is refused or not well-formed; problem
  // (when given) then says why, in a few words.
  static std::unique_ptr<juce::XmlElement> read(const juce::File& file, juce::String* problem = nullptr);
  // Null when text may go to the parser, else the reason it may not.
  static const char* problemWith(std::string_view text);
};
