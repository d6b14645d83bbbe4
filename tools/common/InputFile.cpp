#include "tools/common/InputFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

bool InputFile::IsRegular(const std::string& path, std::string& error) {
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    error = "no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(path, ignored)) {
    error = "not a regular file";
    return false;
  }
  return true;
}

bool InputFile::Read(const std::string& path, std::string& content, std::string& error) {
  if (!IsRegular(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read it (check its permissions)";
    return false;
  }
  content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}
