/*
 * Opens a path without blocking, makes sure that a regular file was opened, then reads it whole up
 * to a byte cap. Reading and the readability test share one open step, which reports its outcome
 * through a status. The type and size come from the open descriptor, not from the path, so they
 * describe the very file that is read even if the path is replaced meanwhile.
 */
#include "platform/os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Closes the descriptor on every way out, also when growing the content throws; a negative number
// means there is nothing to close.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then tells what was opened.
int openRegular(const std::filesystem::path& path, RegularFile::Links links, RegularFile::Status& status,
                struct stat& info) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // This refuses a link only as the last part of the path; links among the folders above it are
  // still followed.
  if (links == RegularFile::Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    status = RegularFile::Status::CannotOpen;
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    status = RegularFile::Status::NotRegular;
    return -1;
  }
  status = RegularFile::Status::Ok;
  return fd;
}

}  // namespace

RegularFile::Status RegularFile::read(const std::filesystem::path& path, std::size_t maxBytes,
                                      std::string& content, Links links) {
  content.clear();
  Status status = Status::Ok;
  struct stat info {};
  const Descriptor fd(openRegular(path, links, status, info));
  if (fd.get() < 0) return status;
  if (static_cast<std::size_t>(info.st_size) > maxBytes) return Status::TooLarge;
  // One byte of room beyond the cap tells a file that grew after the check.
  content.resize(std::min(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
  std::size_t total = 0;
  for (;;) {
    // The buffer is full, so the file is longer than fstat said. With a cap of 100 and a stated
    // size of 10 it grows 11, 22, 44, 88, 101; filling all 101 bytes proves the file too large.
    if (total == content.size()) {
      if (total > maxBytes) break;
      content.resize(std::min(maxBytes + 1, content.size() * 2));
    }
    const ssize_t got = ::read(fd.get(), content.data() + total, content.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      content.clear();
      return Status::ReadFailed;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total > maxBytes) {
    content.clear();
    return Status::TooLarge;
  }
  // Cuts off the spare byte, and more if the file shrank after its size was taken.
  content.resize(total);
  return Status::Ok;
}

bool RegularFile::isReadable(const std::filesystem::path& path) {
  Status status = Status::Ok;
  struct stat info {};
  const Descriptor fd(openRegular(path, Links::Follow, status, info));
  return fd.get() >= 0;
}

const char* RegularFile::describe(Status status) {
  switch (status) {
    case Status::Ok: return "readable";
    case Status::CannotOpen: return "cannot be opened";
    case Status::NotRegular: return "not a regular file";
    case Status::TooLarge: return "too large";
    case Status::ReadFailed: return "cannot be read";
  }
  return "cannot be read";
}
