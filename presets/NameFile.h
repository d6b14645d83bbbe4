#pragma once
// The small files that hold a record's name (NomPreset, NomBanque, NomInstrument) and the other
// whole-file writes of the library, each one file-layer operation from open to close.

#include <cstddef>
#include <string>
#include <string_view>

struct PluginSpecific;

class NameFile {
 public:
  static constexpr std::size_t kTokenBufferSize = 512;

  // Replaces the file with content; the file layer's code (a failed write included).
  static int write(PluginSpecific* specific, const std::string& path, std::string_view content);
  // The first token of the file, and the second when second is given (empty when none).
  static int read(PluginSpecific* specific, const std::string& path, std::string& first,
                  std::string* second = nullptr);
  static bool exists(PluginSpecific* specific, const std::string& path);
};
