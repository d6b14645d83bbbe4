#pragma once
// Installs a bank into the preset library as a factory bank, from its readable form or from a bank
// exchange file. The readable form is a folder named after the bank, holding one folder per
// sub-bank named after it, each holding one patch-text file per preset, named after the preset
// with the extension ".txt"; entries whose names begin with a dot are left out.
// The library's own bank folders are built whole under a scratch name and renamed into place, so
// a crash or a failed step leaves either no new bank or the whole bank.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class PresetTree;

class BankInstaller {
 public:
  static constexpr const char* kPresetExtension = ".txt";
  // A preset file is read whole; the patch-text reader stops at this size anyway.
  static constexpr std::uintmax_t kMaxPresetBytes = 1 << 20;

  struct Preset {
    std::string name;
    std::string text;
  };
  struct SubBank {
    std::string name;
    std::vector<Preset> presets;  // in the library's order
  };
  struct Bank {
    std::string name;
    std::vector<SubBank> subBanks;  // in the library's order
  };

  // Reads the readable form at `folder`; false with `error` naming the entry at fault.
  static bool read(const std::filesystem::path& folder, Bank& bank, std::string& error);
  // Reads the bank exchange file at `file`: each preset's text is its pairs, one a line, as an
  // import writes them. False with `error` naming the file.
  static bool readExchange(const std::filesystem::path& file, Bank& bank, std::string& error);
  static std::size_t presetCount(const Bank& bank);

  // Adds `bank` to the tree as a factory bank, named by the import rule when the name is taken
  // (Name0, Name1 ...); `installedName` receives the name used. The tree is sorted, its
  // listeners told and its cache rewritten; the data folder's lock is held throughout, and what
  // other processes changed is taken in first. 0, or the code of the step that failed.
  static int install(PresetTree& tree, const Bank& bank, std::string& installedName);
};
