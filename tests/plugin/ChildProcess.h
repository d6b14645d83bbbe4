#pragma once
// Runs a program of the build as a separate process, its arguments passed as bytes (no shell),
// its output kept in files, so that many can run at once; or a function, in a fork of the test's
// own process. A child that outlives its deadline is killed and reported as unfinished: tests
// assert on that outcome, never on how long it took.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class ChildProcess {
 public:
  struct Outcome {
    bool finished = false;
    int exitCode = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
  };

  static std::string program(const std::string& name) { return std::string(KORVANA_BINARY_DIR) + "/bin/" + name; }

  // arguments[0] is the program's path.
  explicit ChildProcess(const std::vector<std::string>& arguments) {
    nameFiles();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Runs `body` in a fork of this process, which exits with what it returns: for what only a
  // process of its own may change (its user, its limits). The fork has the calling thread alone.
  explicit ChildProcess(const std::function<int()>& body) {
    nameFiles();
    // What this process has not written yet would be written again by the fork.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int out = ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
    const int code = body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(outFile_, ignored);
    std::filesystem::remove(errFile_, ignored);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  Outcome wait(std::chrono::seconds limit = std::chrono::seconds(180)) {
    Outcome outcome;
    if (pid_ <= 0) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        outcome.out = read(outFile_);
        outcome.err = read(errFile_);
        return outcome;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reaped_ = true;
    outcome.finished = true;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = read(outFile_);
    outcome.err = read(errFile_);
    return outcome;
  }

  static Outcome run(const std::vector<std::string>& arguments) { return ChildProcess(arguments).wait(); }

  // What a sanitizer prints when it finds a fault (the sanitizer builds stop at the first).
  static bool sanitizerReported(const Outcome& outcome) {
    for (const char* mark :
         {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer"})
      if (outcome.err.find(mark) != std::string::npos) return true;
    return false;
  }

 private:
  void nameFiles() {
    static int serial = 0;
    const std::string stem = (std::filesystem::temp_directory_path() /
                              ("korvana-child-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                                 .string();
    outFile_ = stem + ".out";
    errFile_ = stem + ".err";
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string outFile_;
  std::string errFile_;
};
