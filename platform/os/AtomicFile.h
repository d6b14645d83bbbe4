#pragma once
// Replaces a file in one step: the bytes go to a new hidden file in the same folder first, which is
// flushed to disk and then renamed over the target, so a crash leaves either the old file or the
// new one, and a failure leaves the old one untouched. The hidden file is locked while it is
// written, so that a process that finds one can tell a writer at work from one that was killed.
//
// Writers killed in mid-write leave their hidden files behind; removeLeftovers clears them at the
// next start of a writer. The hidden names never end in ".xml" or match a record's name, so a
// left-over is never taken for a file of the library.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

class AtomicFile {
 public:
  static constexpr const char* kTemporaryPrefix = ".write-";
  static constexpr std::size_t kBufferSize = 32768;

  // Makes the hidden file beside target; error() tells whether that worked.
  explicit AtomicFile(std::filesystem::path target);
  // A hidden file that was not committed goes.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Every step answers 0, or the error number of the first step that failed, which DiskError
  // records too; after a failure nothing more is written and the commit fails.
  int error() const { return m_error; }
  int append(std::string_view bytes);
  // Writes what is buffered, syncs it to disk and renames it over the target.
  int commit();

  // The whole file in one call.
  static int write(const std::filesystem::path& target, std::string_view bytes);

  // Removes from folder, not below it, the hidden files of writers that are gone: named exactly
  // as this writer names them, or as the stream writer of earlier releases named those of the
  // files `targets` lists, regular files last changed before this process started and locked by
  // nobody (a writer holds its lock until it renames its file or ends). Any other name stays,
  // whatever it looks like. The caller holds the data folder's lock. Returns how many went.
  static int removeLeftovers(const std::filesystem::path& folder, std::span<const std::string_view> targets);
  // ".write-" and the six letters or digits that mkostemp puts in.
  static bool isTemporaryName(std::string_view name);

 private:
  int fail(int errorNumber);
  int flush();

  std::filesystem::path m_target;
  std::string m_temporary;
  int m_descriptor = -1;
  int m_error = 0;
  std::string m_buffer;
};
