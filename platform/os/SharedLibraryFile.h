#pragma once
// A shared library looked at before this process's loader maps it. The loader believes a
// module's headers: it maps each segment as long as they say, however long the file is, and the
// first touch of a page past the file's end stops the process with SIGBUS; it follows the dynamic
// table and the relocations wherever they point, and stops the process on what it finds there. A
// module cut short or damaged would end the program that loads it instead of failing to load.

#include <chrono>
#include <string>

class SharedLibraryFile {
 public:
  enum class Verdict {
    Loadable,    // as far as can be told before loading it
    OtherKind,   // no ELF shared library of this process's class, byte order and machine
    Damaged,     // one of this kind that does not fit its file, or that the loader could not load
    Unreadable,  // a file that cannot be opened
  };
  struct Check {
    Verdict verdict = Verdict::Loadable;
    std::string problem;  // what is damaged, or why it cannot be opened, in words
  };

  // Reads the headers as the loader will: the ELF header, every segment and section within the
  // file, the segments in order, within what is loaded and agreeing with the sections, the dynamic
  // table's tables within what is loaded and with their sizes. Finds a module cut short at any
  // length.
  static Check check(const std::string& path);

  // Loads and unloads the module (the name as dlopen takes it) in a child process, where the loader
  // may fault, stop on an inconsistency or run the module's start-up for ever: Damaged, with what
  // happened, when the child did not end cleanly within `limit`. Loadable too when the loader only
  // refused the module, for the caller's own load to report why. Call it while this process runs
  // one thread: a child of a process with more may find the loader's lock held for ever.
  static Check tryLoad(const std::string& name, std::chrono::seconds limit);
};
