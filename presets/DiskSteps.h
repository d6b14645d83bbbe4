#pragma once
// Every change the library makes on disk passes one gate here before it happens. In normal use
// the gate always opens; the crash and failure tests install a hook that stops the process, or
// refuses the step, at a chosen point, which no file system lets us do from outside. A refused
// step fails with the error number the test chose (an input/output error unless it chose one).

#include <atomic>
#include <cerrno>

#include "platform/os/DiskError.h"

class DiskSteps {
 public:
  enum class Kind { MakeFolder, CommitFile, Rename, DeleteFile, DeleteFolder };
  // Returns false to make the step fail without touching the disk.
  using Hook = bool (*)(Kind kind);

  static void setHook(Hook hook, int refusal = EIO) {
    s_refusal.store(refusal);
    s_hook.store(hook);
  }
  static bool allow(Kind kind) {
    const Hook hook = s_hook.load();
    if (hook == nullptr || hook(kind)) return true;
    DiskError::record(s_refusal.load());
    return false;
  }

 private:
  static inline std::atomic<Hook> s_hook{nullptr};
  static inline std::atomic<int> s_refusal{EIO};
};
