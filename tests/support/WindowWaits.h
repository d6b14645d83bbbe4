#pragma once
// Waiting in a window test for what the X server and the editor's thread show in their own time.
// What is asked may cost a round trip to the server, so it is asked every 10 ms, not in a spin;
// the limit only ends a test that would otherwise hang.

#include <chrono>
#include <thread>

inline constexpr std::chrono::seconds kWindowWaitLimit{20};

// True as soon as `done` holds, false when it still does not after the limit.
template <typename Done>
bool waitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kWindowWaitLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Does `act` until `done` holds, again each second it still does not: JUCE drops the input that
// comes before it listens (a click in a menu's first moments, a key before a menu or a box has the
// keyboard), which a busy machine may delay.
template <typename Act, typename Done>
bool repeatUntil(Act act, Done done) {
  auto next = std::chrono::steady_clock::now();
  return waitUntil([&] {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= next) {
      act();
      next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    return false;
  });
}
