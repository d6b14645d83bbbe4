/*
 * Gives a test its own temporary folder, runs programs in it through ChildRun, and reads or writes
 * files there. run() and runUnprivileged() both end in runProgram(), passing the folder as the
 * data folder too. The folder lives as long as the harness, so results on disk must be read before
 * it is destroyed.
 */
#include "tests/tools/ToolHarness.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
constexpr const char* kDataFolderVariable = "KORVANAV2_DATA_DIR";
constexpr const char* kDropPrivileges = "/usr/bin/setpriv";
}  // namespace

ToolHarness::ToolHarness() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvana-tools-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string, and creates the folder for its
  // owner alone.
  folder_ = mkdtemp(pattern.data());
}

ToolHarness::~ToolHarness() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

ToolRun ToolHarness::run(const std::string& tool, const std::vector<std::string>& arguments,
                         std::optional<std::uint64_t> fileSizeLimit) const {
  return runProgram(std::filesystem::path(KORVANA_BINARY_DIR) / "bin" / tool, arguments,
                    {{kDataFolderVariable, folder_.string()}}, fileSizeLimit);
}

ToolRun ToolHarness::runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment,
                                std::optional<std::uint64_t> fileSizeLimit) const {
  return ChildRun{program, arguments, environment, folder_, fileSizeLimit}.run();
}

std::optional<ToolRun> ToolHarness::runUnprivileged(const std::string& tool,
                                                    const std::vector<std::string>& arguments) const {
  // A process that is not root is already bound by file modes.
  if (geteuid() != 0) return run(tool, arguments);
  using std::filesystem::perms;
  std::error_code error;
  // Opens the folder to mode 0755, without which nobody could not enter it.
  std::filesystem::permissions(folder_, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                            perms::others_exec, error);
  // The "--" ends setpriv's own options, so the tool's arguments are not taken for them.
  std::vector<std::string> line = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                   (std::filesystem::path(KORVANA_BINARY_DIR) / "bin" / tool).string()};
  const std::size_t toolAt = line.size() - 1;
  line.push_back("--help");
  // A trial with --help tells a failed change of user or an unreachable tool from a failure of the
  // real command. It relies on the tool exiting with 0 for --help.
  if (error || runProgram(kDropPrivileges, line, {{kDataFolderVariable, folder_.string()}}).exit != 0) {
    return std::nullopt;
  }
  // Drops --help and keeps the line up to the tool's path.
  line.resize(toolAt + 1);
  line.insert(line.end(), arguments.begin(), arguments.end());
  return runProgram(kDropPrivileges, line, {{kDataFolderVariable, folder_.string()}});
}

void ToolHarness::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path path = file(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string ToolHarness::read(const std::string& relative) const {
  std::ifstream input(file(relative), std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(input), {});
}

std::string ToolHarness::snapshot(const std::string& below) const {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / below)) {
    // Relative to the working folder even when `below` is given, as read() expects.
    const std::string relative = std::filesystem::relative(entry.path(), folder_).string();
    entries.push_back(entry.is_regular_file() ? relative + " = " + read(relative) : relative);
  }
  // Directory iteration has no set order; sorting makes two snapshots comparable as strings.
  std::sort(entries.begin(), entries.end());
  std::ostringstream all;
  for (const std::string& line : entries) all << line << "\n";
  return all.str();
}

std::string ToolHarness::module(const char* name) {
  return (std::filesystem::path(KORVANA_BINARY_DIR) / "lib" / name).string();
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> split;
  std::istringstream in(line);
  // Runs of whitespace count as one separator, and a blank line gives no words.
  for (std::string word; in >> word;) split.push_back(word);
  return split;
}
