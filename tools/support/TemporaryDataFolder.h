#pragma once
// A fresh data folder, named in KORVANAV2_DATA_DIR while it lives and removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TemporaryDataFolder {
 public:
  TemporaryDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvanav2-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    setenv("KORVANAV2_DATA_DIR", path_.c_str(), 1);
  }
  ~TemporaryDataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
