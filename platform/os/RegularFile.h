#pragma once
// Reads files that anyone could have put in the data folder. Only a regular file is read: a
// FIFO, socket, device or folder in a file's place is refused without blocking (a FIFO would
// hold the open, or the first read, for ever), and the size is capped before and during the read.

#include <cstddef>
#include <filesystem>
#include <string>

class RegularFile {
 public:
  enum class Links { Follow, Refuse };
  enum class Status { Ok, CannotOpen, NotRegular, TooLarge, ReadFailed };

  // The whole file into content (emptied on failure).
  static Status read(const std::filesystem::path& path, std::size_t maxBytes, std::string& content,
                     Links links = Links::Follow);
  // A regular file that can be opened for reading (links followed).
  static bool isReadable(const std::filesystem::path& path);
  // A short text for messages: "cannot be opened", "not a regular file", ...
  static const char* describe(Status status);
};
