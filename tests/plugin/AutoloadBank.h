#pragma once
// A bank exchange file holding one factory preset, an organ that sounds as soon as a key goes
// down, made by presetlib as a user would make one: for the tests that put a bank in the autoload
// folder and check that an instance imported it and plays it.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/plugin/ChildProcess.h"

struct AutoloadBank {
  static constexpr const char* kBankName = "Autoloaded";
  static constexpr const char* kPresetName = "Drawbar_Organ";

  // Writes the bank's exchange file to `file`; empty when done, else what went wrong.
  static std::string write(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path scratch = fs::path(file.string() + ".making");
    const fs::path subBank = scratch / kBankName / "Keyboards";
    std::error_code error;
    fs::create_directories(subBank, error);
    const std::string preset = std::string(kPresetName) + ".txt";
    fs::copy_file(fs::path(KORVANA_SOURCE_DIR) / "presets/factory/Factory/Keyboards" / preset, subBank / preset, error);
    std::string problem;
    const std::string library = (scratch / "library").string();
    for (const auto& words : {std::vector<std::string>{"--create", "add-bank", (scratch / kBankName).string()},
                              std::vector<std::string>{"export", "0", file.string()}}) {
      std::vector<std::string> arguments = {ChildProcess::program("presetlib"), "--data", library};
      arguments.insert(arguments.end(), words.begin(), words.end());
      const ChildProcess::Outcome outcome = ChildProcess::run(arguments);
      if (outcome.exitCode != 0 && problem.empty()) problem = "presetlib failed: " + outcome.err;
    }
    fs::remove_all(scratch, error);
    return problem;
  }
};
