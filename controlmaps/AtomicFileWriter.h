#pragma once
// Replaces a file in one step: the text goes to a new hidden file in the same folder first, is
// flushed to disk and then renamed over the target, so a crash leaves either the old file or
// the new one. The hidden file's name has no ".xml" ending: a left-over is never taken for a map.

#include <juce_core/juce_core.h>

class AtomicFileWriter {
 public:
  // False when the file could not be written; the old file is then untouched.
  static bool write(const juce::File& target, const juce::String& text);
};
