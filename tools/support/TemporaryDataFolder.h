#pragma once
// A fresh data folder, named in KORVANAV2_DATA_DIR while it lives and removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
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
  // A file of the data folder, with the folders it lies in.
  void write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};
