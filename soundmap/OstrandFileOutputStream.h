#pragma once
// A JUCE output stream over an open file object of the data folder, so that JUCE's picture
// writers can write through the library's file layer. It cannot seek, which the PNG writer does
// not need.

#include <juce_core/juce_core.h>

class CCPFileIO;

class OstrandFileOutputStream : public juce::OutputStream {
 public:
  // The file object stays the caller's; it must be open for writing.
  explicit OstrandFileOutputStream(CCPFileIO* file) : file_(file) {}

  bool write(const void* data, size_t byteCount) override;
  void flush() override;
  // The bytes written so far: the stream starts at the start of a freshly opened file.
  juce::int64 getPosition() override { return written_; }
  bool setPosition(juce::int64) override { return false; }

 private:
  CCPFileIO* file_;
  juce::int64 written_ = 0;
};
