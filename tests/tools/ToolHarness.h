#pragma once
// Runs the built command-line tools as a user would, each test in a fresh working folder under
// TMPDIR that is also the data folder, and keeps what they print on each stream apart.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

class ToolHarness {
 public:
  ToolHarness();
  ~ToolHarness();
  ToolHarness(const ToolHarness&) = delete;
  ToolHarness& operator=(const ToolHarness&) = delete;

  // Runs build/bin/TOOL with the arguments in the working folder, which is also its data folder.
  // With a file-size limit the tool can write no file beyond that many bytes (the system's limit,
  // which binds every user), so its writes fail as they do on a full disk.
  ToolRun run(const std::string& tool, const std::vector<std::string>& arguments,
              std::optional<std::uint64_t> fileSizeLimit = std::nullopt) const;
  // Runs the program at `program` with the arguments in the working folder, in this process's
  // environment changed by `environment`: each variable named there is set to its value, or
  // removed when the value is empty.
  ToolRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     std::optional<std::uint64_t> fileSizeLimit = std::nullopt) const;

  // Runs build/bin/TOOL as run() does, as an unprivileged user: as user nobody when this process
  // runs as root, whom no folder's mode stops; nothing when that user cannot be taken here or
  // cannot reach the working folder and the tool. Every user may then search and read the working
  // folder.
  std::optional<ToolRun> runUnprivileged(const std::string& tool, const std::vector<std::string>& arguments) const;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path file(const std::string& relative) const { return folder_ / relative; }
  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  // Every entry below the working folder (or below its subfolder `below`), with the content of
  // the files: a picture of the disk for checking that a refused command changed nothing.
  std::string snapshot(const std::string& below = "") const;

  static std::string module(const char* name);

 private:
  std::filesystem::path folder_;
};

// A command line split at its spaces, as a shell splits one without quotes.
std::vector<std::string> words(const std::string& line);
