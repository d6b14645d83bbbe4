#pragma once
// Runs a program as a child process and keeps what it prints on each stream apart: the one way
// the tests start a program.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ToolRun {
  int exit = -1;  // 128 + the signal's number when a signal ended it
  std::string out;
  std::string err;

  // The first line of the error stream, without its line end.
  std::string firstErrorLine() const { return err.substr(0, err.find('\n')); }
};

struct ChildRun {
  // Passed as they are (no shell).
  std::filesystem::path program;
  std::vector<std::string> arguments;
  // Each variable named here is set to its value, or removed when the value is empty; the rest of
  // this process's environment is passed on.
  std::map<std::string, std::string> environment;
  // The child's working folder; this process's when empty.
  std::filesystem::path folder;
  // With a limit the child can write no file beyond that many bytes (the system's limit, which
  // binds every user), so its writes fail as they do on a full disk.
  std::optional<std::uint64_t> fileSizeLimit;

  ToolRun run() const;
};

// A command line run by the shell, as popen runs one: its standard output in `out`.
ToolRun runShell(const std::string& command);
