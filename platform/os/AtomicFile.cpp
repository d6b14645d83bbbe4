#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/os/DiskError.h"

namespace {

constexpr const char* kTemporaryPattern = "XXXXXX";
constexpr mode_t kFileMode = 0644;
// The stream writer of earlier releases named its hidden files ".NAME_tempHEX.EXT".
constexpr std::string_view kStreamTemporaryMark = "_temp";
constexpr std::size_t kMostHexDigits = 8;

// When this process (the module holding this code) started: a hidden file changed later may be a
// writer's of another process that is still at work.
const std::filesystem::file_time_type kStarted = std::filesystem::file_time_type::clock::now();

int writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

bool isStreamTemporaryName(std::string_view name) {
  const std::size_t mark = name.rfind(kStreamTemporaryMark);
  if (name.size() < 2 || name.front() != '.' || mark == std::string_view::npos || mark == 0) return false;
  std::string_view rest = name.substr(mark + kStreamTemporaryMark.size());
  std::size_t digits = 0;
  while (digits < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[digits])) != 0) ++digits;
  if (digits == 0 || digits > kMostHexDigits) return false;
  rest.remove_prefix(digits);
  return rest.empty() || (rest.front() == '.' && rest.find('.', 1) == std::string_view::npos);
}

// Removes the file when nobody holds its lock; the lock is kept until it is gone.
bool removeIfUnlocked(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat info {};
  const bool removed = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                       ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.c_str()) == 0;
  ::close(descriptor);
  return removed;
}

}  // namespace

// A short name of its own: the target's name may already use all the bytes a name can have.
AtomicFile::AtomicFile(std::filesystem::path target)
    : m_target(std::move(target)),
      m_temporary((m_target.parent_path() / (std::string(kTemporaryPrefix) + kTemporaryPattern)).string()) {
  m_descriptor = ::mkostemp(m_temporary.data(), O_CLOEXEC);
  if (m_descriptor < 0) {
    fail(errno);
    return;
  }
  if (::flock(m_descriptor, LOCK_EX) != 0 || ::fchmod(m_descriptor, kFileMode) != 0) fail(errno);
  m_buffer.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() {
  if (m_descriptor < 0) return;
  ::unlink(m_temporary.c_str());
  ::close(m_descriptor);
}

int AtomicFile::fail(int errorNumber) {
  if (m_error == 0) m_error = errorNumber;
  DiskError::record(m_error);
  return m_error;
}

int AtomicFile::flush() {
  if (m_error != 0) return m_error;
  const int error = writeAll(m_descriptor, m_buffer);
  m_buffer.clear();
  return error != 0 ? fail(error) : 0;
}

int AtomicFile::append(std::string_view bytes) {
  if (m_error != 0) return m_error;
  if (m_buffer.size() + bytes.size() > kBufferSize && flush() != 0) return m_error;
  if (bytes.size() >= kBufferSize) {
    const int error = writeAll(m_descriptor, bytes);
    return error != 0 ? fail(error) : 0;
  }
  m_buffer.append(bytes);
  return 0;
}

int AtomicFile::commit() {
  if (flush() != 0) return m_error;
  if (::fsync(m_descriptor) != 0 || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) return fail(errno);
  ::close(m_descriptor);
  m_descriptor = -1;
  return 0;
}

int AtomicFile::write(const std::filesystem::path& target, std::string_view bytes) {
  AtomicFile file(target);
  if (file.append(bytes) != 0) return file.error();
  return file.commit();
}

bool AtomicFile::isTemporaryName(std::string_view name) {
  const std::string_view prefix = kTemporaryPrefix;
  return (name.starts_with(prefix) && name.size() == prefix.size() + std::string_view(kTemporaryPattern).size()) ||
         isStreamTemporaryName(name);
}

int AtomicFile::removeLeftovers(const std::filesystem::path& folder, int depth) {
  std::error_code error;
  int removed = 0;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::file_status status = entry->symlink_status(error);
    if (error) break;
    if (std::filesystem::is_directory(status)) {
      if (depth > 0) removed += removeLeftovers(entry->path(), depth - 1);
      continue;
    }
    if (!std::filesystem::is_regular_file(status) || !isTemporaryName(entry->path().filename().native())) continue;
    std::error_code timeError;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(entry->path(), timeError);
    if (!timeError && changed < kStarted && removeIfUnlocked(entry->path())) ++removed;
  }
  return removed;
}
