/*
 * Starts a program with fork and execve and gathers its two output streams through pipes.
 * Arguments and environment are laid out in the parent, the child only redirects, applies folder
 * and limit and executes, and the parent drains both pipes before it collects the exit status.
 * When a pipe, the fork or the wait fails, `exit` keeps its initial -1.
 */
#include "tests/support/ChildRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

ToolRun ChildRun::run() const {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, so `words` must not grow or change from here
  // until execve.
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
    // An inherited variable named in `environment` is dropped whether it is replaced or removed;
    // otherwise the child would get two entries for a replaced one.
    if (environment.count(std::string(entry.substr(0, entry.find('=')))) == 0) variables.push_back(*variable);
  }
  for (std::string& variable : changed) variables.push_back(variable.data());
  variables.push_back(nullptr);
  const rlimit limit{fileSizeLimit.value_or(RLIM_INFINITY), fileSizeLimit.value_or(RLIM_INFINITY)};

  // Pipes, not files: a file-size limit binds the files the output would go to as well.
  ToolRun result;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    // A write beyond the limit fails with EFBIG instead of stopping the process.
    if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0 || (!folder.empty() && chdir(folder.c_str()) != 0) ||
        (fileSizeLimit && (setrlimit(RLIMIT_FSIZE, &limit) != 0 || signal(SIGXFSZ, SIG_IGN) == SIG_ERR))) {
      _exit(127);
    }
    // The copies made by dup2 lack the close-on-exec flag, so the standard streams survive this
    // call while the original pipe ends close. An ignored SIGXFSZ stays ignored too.
    execve(program.c_str(), argv.data(), variables.data());
    _exit(127);
  }
  // While the parent held a write end, its own reads would never see the end of the stream.
  close(out[1]);
  close(err[1]);
  if (child > 0) {
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    // Both pipes are watched together: reading one to its end first could hang, with the child
    // blocked on the other, full one.
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
      if (poll(streams, 2, -1) < 0 && errno != EINTR) break;
      for (int k = 0; k < 2; ++k) {
        if (streams[k].fd < 0 || streams[k].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(streams[k].fd, buffer, sizeof buffer);
        if (got > 0) texts[k]->append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR) streams[k].fd = -1;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return result;
  result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ToolRun runShell(const std::string& command) { return ChildRun{"/bin/sh", {"-c", command}, {}, {}, {}}.run(); }
