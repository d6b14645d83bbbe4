#pragma once
// Holds an instrument's process lock for one scope. Raises nest; only the outermost raise waits a
// moment, so that an audio block already being rendered ends before the instrument changes. The
// lock is lowered however the scope is left.

#include <atomic>

class ProcessLockGuard {
 public:
  using Pause = void (*)();

  explicit ProcessLockGuard(std::atomic<int>& counter);
  // `pause` replaces the wait of the outermost raise.
  ProcessLockGuard(std::atomic<int>& counter, Pause pause);
  ~ProcessLockGuard();
  ProcessLockGuard(const ProcessLockGuard&) = delete;
  ProcessLockGuard& operator=(const ProcessLockGuard&) = delete;

  // Longer than one engine block at any sample rate the host may choose.
  static void settle();

 private:
  std::atomic<int>& counter_;
};
