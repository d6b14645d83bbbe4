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
#include "platform/os/DiskError.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRetryPause{5};
constexpr std::size_t kCountBytes = 24;
// What openLockFile gives for a folder that cannot be written and has no lock file.
constexpr int kNoLockFile = -2;

// The process's hold: taken by the first (outermost) LibraryLock of a thread, released by it.
struct Hold {
  std::recursive_mutex threads;
  int depth = 0;
  int fd = -1;  // -1 for a shared hold of a read-only folder without a lock file
  int unwritable = 0;  // why that folder could not be written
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

// 0, or errno when the lock cannot be had at all, or EWOULDBLOCK when it stayed busy until the deadline.
int flockUntil(int fd, int operation, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (Clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool cannotWrite(int error) { return error == EACCES || error == EROFS || error == EPERM; }

// The lock file, made when missing; in a folder that cannot be written, the file that is there
// opened for reading (flock does not care how). -1 when it cannot be opened, kNoLockFile when the
// folder cannot be written and holds none; error tells why.
int openLockFile(const std::filesystem::path& file, int& error) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  error = fd < 0 ? errno : 0;
  if (fd < 0 && cannotWrite(error)) {
    fd = ::open(file.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return errno == ENOENT ? kNoLockFile : -1;
  }
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = EINVAL;
    return -1;
  }
  return fd;
}

// The outermost hold of the process: opens and locks the file. 0, or why it failed.
int takeFile(Hold& state, const std::filesystem::path& file, LibraryLock::Mode mode, Clock::time_point deadline) {
  int error = 0;
  const int fd = openLockFile(file, error);
  state.fd = -1;
  state.mode = mode;
  state.unwritable = cannotWrite(error) ? error : 0;
  if (fd == kNoLockFile) return mode == LibraryLock::Mode::Shared ? 0 : error;
  if (fd < 0) return error;
  error = flockUntil(fd, mode == LibraryLock::Mode::Exclusive ? LOCK_EX : LOCK_SH, deadline);
  if (error != 0) {
    ::close(fd);
    return error;
  }
  state.fd = fd;
  return 0;
}

// A hold within the outermost one: a shared hold becomes exclusive when that is asked for.
int deepen(Hold& state, LibraryLock::Mode mode, Clock::time_point deadline) {
  if (mode != LibraryLock::Mode::Exclusive || state.mode == LibraryLock::Mode::Exclusive) return 0;
  if (state.fd < 0) return state.unwritable;
  const int error = flockUntil(state.fd, LOCK_EX, deadline);
  if (error == 0) state.mode = LibraryLock::Mode::Exclusive;
  return error;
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
  // Named before the threads' lock is taken: nothing that may throw runs while it is held by no
  // LibraryLock that would let it go.
  const std::filesystem::path file = folder / kFileName;
  Hold& state = hold();
  if (!lockThreadsUntil(state.threads, deadline)) {
    DiskError::recordBusy(wait);
    return;
  }
  const int error = state.depth == 0 ? takeFile(state, file, mode, deadline) : deepen(state, mode, deadline);
  if (error != 0) {
    if (error == EWOULDBLOCK) DiskError::recordBusy(wait);
    else DiskError::record(error);
    state.threads.unlock();
    return;
  }
  ++state.depth;
  m_held = true;
}

LibraryLock::~LibraryLock() {
  if (!m_held) return;
  Hold& state = hold();
  if (--state.depth == 0 && state.fd >= 0) {
    ::flock(state.fd, LOCK_UN);
    ::close(state.fd);
    state.fd = -1;
  }
  state.threads.unlock();
}

uint64_t LibraryLock::generation() const {
  if (!m_held || hold().fd < 0) return 0;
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
  if (::pwrite(hold().fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return generation();
  static_cast<void>(::ftruncate(hold().fd, static_cast<off_t>(text.size())));
  return next;
}
