#pragma once
// For calls that must never wait for another thread: they run on a thread of their own, and the
// answer is whether they returned by themselves within a deadline far beyond anything they need.
// When they did not, `release` (what the calls would otherwise wait for) lets them go, so that a
// failing test still ends.

#include <chrono>
#include <functional>
#include <future>

inline bool returnsUnaided(const std::function<void()>& calls, const std::function<void()>& release) {
  constexpr auto kDeadline = std::chrono::seconds(30);
  std::future<void> done = std::async(std::launch::async, calls);
  if (done.wait_for(kDeadline) == std::future_status::ready) return true;
  release();
  done.wait();
  return false;
}
