#pragma once
// Waiting in a test for what other threads make true. The limit only ends a test that would
// otherwise hang; no test measures time with it.

#include <chrono>
#include <functional>
#include <thread>

inline constexpr std::chrono::seconds kEventuallyLimit{30};

// True as soon as `condition` holds, false when it still does not after `limit`. The first checks
// follow each other closely, for what another thread makes true at once; later ones a millisecond
// apart, for what takes longer (a file written, a thread gone).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration limit = kEventuallyLimit) {
  constexpr int kCloseChecks = 1000;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int checks = 0; !condition(); ++checks) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (checks < kCloseChecks) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
