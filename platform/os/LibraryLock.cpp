#include "platform/os/LibraryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/DataFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRetryPause{5};
constexpr std::size_t kCountBytes = 24;

// The process's hold: taken by the first (outermost) LibraryLock of a thread, released by it.
struct Hold {
  std::recursive_mutex threads;
  int depth = 0;
  int fd = -1;
  LibraryLock::Mode mode = LibraryLock::Mode::Shared;
};

Hold& hold() {
  static Hold instance;
  return instance;
}

// Polled, as the file lock is: no timed wait is needed, and some thread checkers cannot follow one.
bool lockThreadsUntil(std::recursive_mutex& threads, Clock::time_point deadline) {
  while (!threads.try_lock()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
  return true;
}

bool flockUntil(int fd, int operation, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
}

int openLockFile(const std::filesystem::path& folder) {
  const int fd =
      ::open((folder / LibraryLock::kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::filesystem::path LibraryLock::lockFile() { return DataFolder::path() / kFileName; }

LibraryLock::LibraryLock(Mode mode, std::chrono::milliseconds wait) {
  if (DataFolder::ensureExists()) acquire(DataFolder::path(), mode, wait);
}

LibraryLock::LibraryLock(const std::filesystem::path& folder, Mode mode, std::chrono::milliseconds wait) {
  acquire(folder, mode, wait);
}

// A thread that holds the lock already takes it again whatever folder it names.
void LibraryLock::acquire(const std::filesystem::path& folder, Mode mode, std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  Hold& state = hold();
  if (!lockThreadsUntil(state.threads, deadline)) return;
  if (state.depth == 0) {
    state.fd = openLockFile(folder);
    if (state.fd < 0 || !flockUntil(state.fd, mode == Mode::Exclusive ? LOCK_EX : LOCK_SH, deadline)) {
      if (state.fd >= 0) ::close(state.fd);
      state.fd = -1;
      state.threads.unlock();
      return;
    }
    state.mode = mode;
  } else if (mode == Mode::Exclusive && state.mode == Mode::Shared) {
    if (!flockUntil(state.fd, LOCK_EX, deadline)) {
      state.threads.unlock();
      return;
    }
    state.mode = Mode::Exclusive;
  }
  ++state.depth;
  m_held = true;
}

LibraryLock::~LibraryLock() {
  if (!m_held) return;
  Hold& state = hold();
  if (--state.depth == 0) {
    ::flock(state.fd, LOCK_UN);
    ::close(state.fd);
    state.fd = -1;
  }
  state.threads.unlock();
}

uint64_t LibraryLock::generation() const {
  if (!m_held) return 0;
  char text[kCountBytes] = {};
  const ssize_t got = ::pread(hold().fd, text, sizeof text - 1, 0);
  uint64_t count = 0;
  if (got > 0) std::from_chars(text, text + got, count);
  return count;
}

uint64_t LibraryLock::advance() {
  if (!m_held || hold().mode != Mode::Exclusive) return generation();
  const uint64_t next = generation() + 1;
  const std::string text = std::to_string(next) + "\n";
  if (::pwrite(hold().fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
    static_cast<void>(::ftruncate(hold().fd, static_cast<off_t>(text.size())));
  return next;
}
