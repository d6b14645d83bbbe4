/*
 * Writes, reads and probes small library files through the file layer. Each call gets its own
 * CCPFileIO, owned by a unique_ptr, and returns the layer's codes, so no file stays open between
 * calls.
 */
#include "presets/NameFile.h"

#include <memory>

#include "presets/CCPFileIO.h"

int NameFile::write(PluginSpecific* specific, const std::string& path, std::string_view content) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(specific));
  int result = io->Open(path.c_str(), "wb");
  if (result != CCPFileIO::kOk) return result;
  result = io->Write(content.data(), 1, content.size());
  // Closes after a failed write too. The write's error comes first; a close error is returned only
  // when the write succeeded.
  const int closed = io->Close();
  return result != CCPFileIO::kOk ? result : closed;
}

int NameFile::read(PluginSpecific* specific, const std::string& path, std::string& first,
                   std::string* second) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(specific));
  int result = io->Open(path.c_str(), "rt");
  if (result != CCPFileIO::kOk) return result;
  char token[kTokenBufferSize];
  result = io->ScanString(token, sizeof token);
  // A failed scan leaves first empty, not with its former text.
  first = result == CCPFileIO::kOk ? token : "";
  if (result == CCPFileIO::kEndOfData) result = CCPFileIO::kOk;  // an empty name file
  if (second != nullptr) {
    second->clear();
    // A missing second token is no error: second stays empty and the result stays kOk.
    if (result == CCPFileIO::kOk && io->ScanString(token, sizeof token) == CCPFileIO::kOk)
      *second = token;
  }
  io->Close();
  return result;
}

bool NameFile::exists(PluginSpecific* specific, const std::string& path) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(specific));
  const bool opened = io->Open(path.c_str(), "rt") == CCPFileIO::kOk;
  io->Close();
  return opened;
}
