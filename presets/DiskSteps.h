#pragma once
// Every change the library makes on disk passes one gate here before it happens. In normal use
// the gate always opens; the crash and failure tests install a hook that stops the process, or
// refuses the step, at a chosen point, which no file system lets us do from outside.

#include <atomic>

class DiskSteps {
 public:
  enum class Kind { MakeFolder, CommitFile, Rename, DeleteFile, DeleteFolder };
  // Returns false to make the step fail without touching the disk.
  using Hook = bool (*)(Kind kind);

  static void setHook(Hook hook) { s_hook.store(hook); }
  static bool allow(Kind kind) {
    const Hook hook = s_hook.load();
    return hook == nullptr || hook(kind);
  }

 private:
  static inline std::atomic<Hook> s_hook{nullptr};
};
