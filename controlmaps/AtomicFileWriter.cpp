/*
 * Writes the text to a temporary file beside the target and renames it over the target once every
 * earlier step has worked. A failed step is remembered in ok, while the steps up to close still
 * run.
 */
#include "controlmaps/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {
constexpr const char* kTemporaryPattern = ".write-XXXXXX";
constexpr mode_t kFileMode = 0644;

bool writeAll(int descriptor, const char* data, size_t size) {
  while (size > 0) {
    // One call may take only part of the data: 4096 of 10000 bytes leave 5904 for the next round.
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}
}  // namespace

bool AtomicFileWriter::write(const juce::File& target, const juce::String& text) {
  // A short name of its own: the target's name may already use all the bytes a name can have.
  std::string temporaryPath = (target.getParentDirectory().getFullPathName() + "/" + kTemporaryPattern).toStdString();
  const int descriptor = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  const char* bytes = text.toRawUTF8();
  // mkostemp creates the file for its owner alone, and the rename would carry that mode over to
  // the target.
  bool ok = ::fchmod(descriptor, kFileMode) == 0;
  ok = writeAll(descriptor, bytes, text.getNumBytesAsUTF8()) && ok;
  ok = ::fsync(descriptor) == 0 && ok;
  ok = ::close(descriptor) == 0 && ok;
  ok = ok && std::rename(temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) == 0;
  if (!ok) ::unlink(temporaryPath.c_str());
  return ok;
}
