#include "tests/tools/ToolHarness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace {
constexpr const char* kDataFolderVariable = "KORVANAV2_DATA_DIR";
}  // namespace

ToolHarness::ToolHarness() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvana-tools-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
}

ToolHarness::~ToolHarness() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ToolRun ToolHarness::run(const std::string& tool, const std::vector<std::string>& arguments) const {
  return runProgram(std::filesystem::path(KORVANA_BINARY_DIR) / "bin" / tool, arguments,
                    {{kDataFolderVariable, folder_.string()}});
}

ToolRun ToolHarness::runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) const {
  const std::filesystem::path outFile = folder_ / ".stdout";
  const std::filesystem::path errFile = folder_ / ".stderr";
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment is made before the fork: the child may only call what is safe there.
  std::vector<std::string> changed;
  for (const auto& [name, value] : environment) {
    if (!value.empty()) changed.push_back(name + "=" + value);
  }
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (environment.count(std::string(entry.substr(0, entry.find('=')))) == 0) variables.push_back(*variable);
  }
  for (std::string& variable : changed) variables.push_back(variable.data());
  variables.push_back(nullptr);

  ToolRun result;
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
        chdir(folder_.c_str()) != 0) {
      _exit(127);
    }
    execve(program.c_str(), argv.data(), variables.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return result;
  result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read(".stdout");
  result.err = read(".stderr");
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

void ToolHarness::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path path = file(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string ToolHarness::read(const std::string& relative) const {
  std::ifstream input(file(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(input), {});
}

std::string ToolHarness::snapshot(const std::string& below) const {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / below)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder_).string();
    entries.push_back(entry.is_regular_file() ? relative + " = " + read(relative) : relative);
  }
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
  for (std::string word; in >> word;) split.push_back(word);
  return split;
}
