// The data folder's lock when it cannot be had: what it says, and what a folder that cannot be
// written still allows.
#include "platform/os/LibraryLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/os/DiskError.h"

namespace library_lock_test {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Gives each test a folder of its own, so no lock file or permission set by one test reaches
// another.
class LockFolder {
 public:
  LockFolder() {
    // mkdtemp writes the folder's final name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "korvana-lock-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~LockFolder() {
    // A test may have taken away the right to write here, and without it remove_all could not
    // delete the folder's entries.
    fs::permissions(path, fs::perms::owner_all);
    fs::remove_all(path);
  }
  fs::path path;
};

// Another process holds the lock until the test ends.
class Holder {
 public:
  // Returns only once the child has the lock, so a test can count on finding it busy.
  explicit Holder(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child opens the file itself, after the fork. An flock belongs to the open file, so the
      // parent gets no share in this lock.
      const int fd = ::open((folder / LibraryLock::kFileName).c_str(), O_RDWR | O_CREAT, 0644);
      ::flock(fd, LOCK_EX);
      const char byte = 1;
      // Sent after flock has returned, which makes the byte the sign that the lock is held.
      static_cast<void>(::write(ready[1], &byte, 1));
      ::pause();
      ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child's byte arrives.
    static_cast<void>(::read(ready[0], &byte, 1));
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Holder() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

TEST(LibraryLockTest, ALockThatStaysBusySaysHowLongItWaited) {
  LockFolder folder;
  const Holder holder(folder.path);
  // An exclusive lock held elsewhere shuts out readers as well as writers, so both modes must fail
  // with the same reason.
  for (const LibraryLock::Mode mode : {LibraryLock::Mode::Shared, LibraryLock::Mode::Exclusive}) {
    DiskError::clear();
    const LibraryLock lock(folder.path, mode, milliseconds(50));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(DiskError::lastReason(),
              "the data folder is busy: another program has held its lock for 0.05 s; try again when it has finished");
  }
}

// Permissions bind every user but the superuser, who writes anywhere.
TEST(LibraryLockTest, AFolderThatCannotBeWrittenCanStillBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any folder";
  LockFolder withFile;
  { const LibraryLock made(withFile.path); }
  // The lock made just above has left its file behind, which now becomes read-only.
  fs::permissions(withFile.path / LibraryLock::kFileName, fs::perms::owner_read);
  // Read and search rights remain: files in the folder can be opened, but none can be created.
  fs::permissions(withFile.path, fs::perms::owner_read | fs::perms::owner_exec);
  for (const LibraryLock::Mode mode : {LibraryLock::Mode::Shared, LibraryLock::Mode::Exclusive}) {
    const LibraryLock lock(withFile.path, mode, milliseconds(50));
    // Exclusive is had too, as the lock file exists and flock does not need it opened for writing.
    EXPECT_TRUE(lock.held());
  }

  LockFolder withoutFile;
  // Here no lock file was ever made, and now none can be.
  fs::permissions(withoutFile.path, fs::perms::owner_read | fs::perms::owner_exec);
  {
    const LibraryLock reading(withoutFile.path, LibraryLock::Mode::Shared, milliseconds(50));
    EXPECT_TRUE(reading.held());
    DiskError::clear();
    // Tried while the reader is still in scope; the reason must name the read-only folder, not a
    // busy lock.
    const LibraryLock changing(withoutFile.path, LibraryLock::Mode::Exclusive, milliseconds(50));
    EXPECT_FALSE(changing.held());
    EXPECT_NE(DiskError::lastReason().find("read-only"), std::string::npos) << DiskError::lastReason();
  }
  DiskError::clear();
  // Tried again with the reader gone, which shows that the refusal came from the folder and not
  // from the shared lock.
  const LibraryLock changing(withoutFile.path, LibraryLock::Mode::Exclusive, milliseconds(50));
  EXPECT_FALSE(changing.held());
  EXPECT_NE(DiskError::lastReason().find("read-only"), std::string::npos) << DiskError::lastReason();
}

}  // namespace library_lock_test
