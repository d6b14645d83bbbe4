#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/DiskError.h"
#include "platform/os/FolderListing.h"

namespace {

constexpr const char* kTemporaryPattern = "XXXXXX";
constexpr mode_t kFileMode = 0644;
// The stream writer of earlier releases put this and a random number between a target's stem and
// its extension.
constexpr std::string_view kEarlierMark = "_temp";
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

// ASCII only, whatever locale the host set.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isLowerHexNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > kMostHexDigits || (digits.size() > 1 && digits.front() == '0')) return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); });
}

// The earlier stream writer's name for target "STEM.EXT": ".STEM_tempHEX.EXT", HEX a random number
// in 1 to 8 lower-case hexadecimal digits without leading zeros.
bool isEarlierTemporaryName(std::string_view name, std::string_view target) {
  // That writer split a name at its last dot; a name whose one dot comes first was both its own
  // stem and its extension (".renumbering" gave "..renumbering_tempHEX.renumbering").
  const std::size_t dot = target.rfind('.');
  const std::string_view stem = dot == 0 || dot == std::string_view::npos ? target : target.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : target.substr(dot);
  const std::string before = "." + std::string(stem) + std::string(kEarlierMark);
  if (name.size() < before.size() + extension.size() || !name.starts_with(before) || !name.ends_with(extension))
    return false;
  return isLowerHexNumber(name.substr(before.size(), name.size() - before.size() - extension.size()));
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
  // Every allocation before the file: a constructor that throws has no destructor to remove it.
  m_buffer.reserve(kBufferSize);
  m_descriptor = ::mkostemp(m_temporary.data(), O_CLOEXEC);
  if (m_descriptor < 0) {
    fail(errno);
    return;
  }
  if (::flock(m_descriptor, LOCK_EX) != 0 || ::fchmod(m_descriptor, kFileMode) != 0) fail(errno);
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
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  return name.size() == std::string_view(kTemporaryPattern).size() &&
         std::all_of(name.begin(), name.end(), isLetterOrDigit);
}

int AtomicFile::removeLeftovers(const std::filesystem::path& folder, std::span<const std::string_view> targets) {
  const auto isLeftoverName = [&](std::string_view name) {
    return isTemporaryName(name) || std::any_of(targets.begin(), targets.end(), [&](std::string_view target) {
             return isEarlierTemporaryName(name, target);
           });
  };
  std::vector<std::string> names;
  FolderListing::readNames(folder, names);
  int removed = 0;
  for (const std::string& name : names) {
    if (!isLeftoverName(name)) continue;
    const std::filesystem::path entry = folder / name;
    std::error_code statusError, timeError;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(entry, statusError))) continue;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(entry, timeError);
    if (!timeError && changed < kStarted && removeIfUnlocked(entry)) ++removed;
  }
  return removed;
}
