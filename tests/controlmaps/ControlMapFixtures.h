/*
 * Gives a test its own directory on disk, byte-exact file reading and writing, and a handler that
 * keeps its callbacks in a vector. The directory lives as long as its TempFolder, so an object
 * that writes there when destroyed must end before it.
 */
#pragma once
// Small helpers of the control-map tests: a fresh folder per test, file writing, and a handler
// that records what the smoothing hands out.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "controlmaps/ControlMapHandler.h"

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "ctlmaps-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // The overload with an error_code reports failure without throwing; an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  juce::File file(const std::string& relative = "") const {
    return juce::File(juce::String((relative.empty() ? path_ : path_ / relative).string()));
  }

 private:
  std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream input(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(input), {});
}

class RecordingHandler : public ControlMapHandler {
 public:
  void handleControl(int parameter, float value) override { calls.emplace_back(parameter, value); }
  std::vector<std::pair<int, float>> calls;
};
