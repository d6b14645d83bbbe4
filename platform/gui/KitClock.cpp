/*
 * Reads CLOCK_MONOTONIC unless a manual clock has registered its address in the shared pointer,
 * which its constructor sets and its destructor clears.
 */
#include "platform/gui/KitClock.h"

#include <time.h>

namespace {
std::atomic<const KitClock::Manual*> manualClock{nullptr};
}

int64_t KitClock::nowMillis() {
  if (const Manual* manual = manualClock.load(std::memory_order_acquire)) return manual->now();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole milliseconds, the rest dropped: 2 s and 345678901 ns give 2345.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

KitClock::Manual::Manual(int64_t startMillis) : now_(startMillis) {
  manualClock.store(this, std::memory_order_release);
}

KitClock::Manual::~Manual() { manualClock.store(nullptr, std::memory_order_release); }
