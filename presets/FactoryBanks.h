#pragma once
// The factory banks an installation ships as bank exchange files, each given to a library once, as
// a factory bank. The data folder's record lists every bank name given: a listed bank is never
// installed again, so a factory bank the user deleted stays deleted through later starts and
// installs. A user bank that already bears the name (an earlier import of the same file, say) is
// left as it is, and the factory bank waits until that name is free.

#include <cstddef>
#include <filesystem>
#include <string>

class PresetTree;

class FactoryBanks {
 public:
  static constexpr const char* kRecordFileName = "factory-banks.txt";

  enum class Outcome {
    Installed,  // given now
    Present,    // a factory bank of that name is in the library
    Deleted,    // given before and not there as a factory bank any more
    NameTaken,  // never given, and a user bank bears the name
    Failed,     // the file or the library could not be read or written: `problem` says why
  };
  struct Result {
    Outcome outcome = Outcome::Failed;
    std::string bank;  // empty when the file could not be read
    std::size_t subBanks = 0;
    std::size_t presets = 0;
    std::string problem;
  };

  // Gives the library the bank of the exchange file at `file` unless it had it once. Holds the
  // tree's lock and the data folder's.
  static Result installOnce(PresetTree& tree, const std::filesystem::path& file);

  static std::filesystem::path recordFile();
};
