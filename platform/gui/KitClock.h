#pragma once
// The one clock behind every time gate of the editor and its widgets (double clicks, hover
// delays, lamp hold times, idle periods, tooltips): milliseconds of CLOCK_MONOTONIC as a 64-bit
// count. Tests and tools replace it with a manual clock that moves only when they say so.

#include <atomic>
#include <cstdint>

class KitClock {
 public:
  static int64_t nowMillis();

  // While one exists, nowMillis() reads it. Not nested: one manual clock at a time.
  class Manual {
   public:
    explicit Manual(int64_t startMillis = 0);
    ~Manual();
    Manual(const Manual&) = delete;
    Manual& operator=(const Manual&) = delete;

    int64_t now() const { return now_.load(std::memory_order_relaxed); }
    void set(int64_t millis) { now_.store(millis, std::memory_order_relaxed); }
    void advance(int64_t millis) { now_.fetch_add(millis, std::memory_order_relaxed); }

   private:
    std::atomic<int64_t> now_;
  };
};
