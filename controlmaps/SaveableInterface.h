#pragma once
// Something that lives in a file of its own.

#include <juce_core/juce_core.h>

class SaveableInterface {
 public:
  // False when the file could not be read as this object; the object is then unchanged.
  virtual bool load(const juce::File& file) = 0;
  // False when the file could not be written.
  virtual bool save(const juce::File& file) = 0;

 protected:
  ~SaveableInterface() = default;
};
