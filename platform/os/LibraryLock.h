#pragma once
// The one advisory lock of the data folder, shared by every process that changes what is stored
// there (plug-in instances of any host, presetlib, ctlmap): a flock on ".library.lock". Inside a
// process it nests, so an operation that holds it may call others that take it again; threads
// of the process wait for each other as processes do.
//
// The lock file also counts changes: whoever changes the library under the lock advances the
// count, so a process that keeps the library in memory can tell that another one changed it.
//
// A folder this process may not write can still be read: its lock file is then locked through a
// read-only descriptor, and when it has none, a shared hold comes without one (nothing can change
// such a folder through our writers without making the file first). A lock that does not come
// records why in DiskError: the time it waited, or the reason the file could not be opened.

#include <chrono>
#include <cstdint>
#include <filesystem>

class LibraryLock {
 public:
  static constexpr const char* kFileName = ".library.lock";
  static constexpr std::chrono::milliseconds kWait{10000};
  enum class Mode { Shared, Exclusive };

  // The lock of the data folder (made when missing). Waits at most wait for the lock; held()
  // tells whether it came.
  explicit LibraryLock(Mode mode = Mode::Exclusive, std::chrono::milliseconds wait = kWait);
  // The lock of another folder that holds what the data folder holds (a control folder's parent).
  explicit LibraryLock(const std::filesystem::path& folder, Mode mode = Mode::Exclusive,
                       std::chrono::milliseconds wait = kWait);
  ~LibraryLock();
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;

  bool held() const { return m_held; }
  // The change count of the data folder; 0 when not held or never changed.
  uint64_t generation() const;
  // Counts one change (exclusive hold only) and returns the new count; the count as it stands
  // when the lock file cannot be written.
  uint64_t advance();

  static std::filesystem::path lockFile();

 private:
  void acquire(const std::filesystem::path& folder, Mode mode, std::chrono::milliseconds wait);

  bool m_held = false;
};
