#pragma once
// The hidden files that writers killed in mid-write leave in the preset library, removed when the
// tree next starts. Only the folders the library writes into are looked at, each for the files
// written there: the data folder (tree cache, session file, preferences), "save" (the sound map's
// files, the renumbering marker) and every bank, sub-bank and preset folder, in place or being
// built under its scratch name; links are not followed. AtomicFile::removeLeftovers decides which
// names there are a gone writer's.

#include <filesystem>

class LibraryLeftovers {
 public:
  // The caller holds the data folder's lock. Returns how many files went.
  static int remove(const std::filesystem::path& dataFolder);
};
