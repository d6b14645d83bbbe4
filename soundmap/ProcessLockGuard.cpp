/*
 * Counts the scopes that hold an instrument's lock and pauses on the raise that finds the counter
 * at 0.
 */
#include "soundmap/ProcessLockGuard.h"

#include <chrono>
#include <thread>

namespace {
constexpr std::chrono::milliseconds kSettleTime{10};
}  // namespace

ProcessLockGuard::ProcessLockGuard(std::atomic<int>& counter) : ProcessLockGuard(counter, &settle) {}

ProcessLockGuard::ProcessLockGuard(std::atomic<int>& counter, Pause pause) : counter_(counter) {
  // fetch_add returns the old value, so a nested guard reads 1 or more and skips the pause.
  if (counter_.fetch_add(1) == 0) pause();
}

ProcessLockGuard::~ProcessLockGuard() { counter_.fetch_sub(1); }

void ProcessLockGuard::settle() { std::this_thread::sleep_for(kSettleTime); }
