#pragma once
// A fresh data folder, named in KORVANAV2_DATA_DIR while it lives and removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

class TemporaryDataFolder {
 public:
  TemporaryDataFolder() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string pattern = (temporary / "korvanav2-test-XXXXXX").string();
    // Without a folder of its own the plug-in would use the user's data folder.
    if (temporary.empty() || mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary data folder: check that TMPDIR is a folder you may write");
    }
    path_ = pattern;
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
    std::error_code ignored;  // the file is then not written, which the caller's checks find
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};
