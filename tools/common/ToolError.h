#pragma once
// How a tool run ends when it cannot do what it was asked. Every tool exits 0 when it is done;
// 1 on a failure, a data folder that holds no library or cannot be reached and an input file this
// user may not read included (the message says what failed and what to do next); 2 on a wrong
// command line, or an input file or folder named on it that does not exist, is a folder where a
// file is wanted or is of the wrong kind (the message names the bad argument, or the file and line
// of bad input, and why it is refused).

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum ToolExit : int { kToolDone = 0, kToolFailed = 1, kToolMisused = 2 };

class ToolError : public std::runtime_error {
 public:
  static ToolError Usage(const std::string& message) { return ToolError(kToolMisused, message); }
  static ToolError Failure(const std::string& message) { return ToolError(kToolFailed, message); }

  ToolExit exit() const { return exit_; }

  // A piece of user input for a message, in quotes: bytes that are not printable show as '?'
  // and a long text is cut, so that a binary file cannot garble the terminal.
  static std::string quoted(std::string_view text);

 private:
  ToolError(ToolExit exit, const std::string& message) : std::runtime_error(message), exit_(exit) {}
  ToolExit exit_;
};

// Whether the arguments ask for the usage text: --help or -h among them. The text goes to
// standard output and the tool exits 0.
bool WantsHelp(const std::vector<std::string>& arguments);

// Runs a tool's body and returns its exit status; a ToolError that escapes it is written as one
// line "NAME: message" on the error stream (standard error unless given); running out of memory
// and a file or folder the library could not use (a std::filesystem error, named) are failures.
int RunTool(std::string_view name, const std::function<int()>& body);
int RunTool(std::string_view name, std::ostream& err, const std::function<int()>& body);
