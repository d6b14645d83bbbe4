#pragma once
// The process-lock counter of one instrument. It is a counter, not a mutex: whoever changes the
// instrument wholesale raises it around the change (ProcessLockGuard), and the audio callback,
// which reads it once per block, outputs silence while it is not 0.

#include <atomic>

class ProcessLockImpl {
 public:
  std::atomic<int>* processLockCounter() { return &processLock_; }

 protected:
  std::atomic<int> processLock_{0};
};
