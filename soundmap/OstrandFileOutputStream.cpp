/*
 * Hands JUCE's writes to the file object and advances the position only when a write succeeds.
 */
#include "soundmap/OstrandFileOutputStream.h"

#include "presets/CCPFileIO.h"

bool OstrandFileOutputStream::write(const void* data, size_t byteCount) {
  if (byteCount == 0) return true;
  if (file_->Write(data, byteCount, 1) != CCPFileIO::kOk) return false;
  written_ += static_cast<juce::int64>(byteCount);
  return true;
}

void OstrandFileOutputStream::flush() { file_->Flush(); }
