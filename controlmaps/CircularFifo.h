#pragma once
// A single-writer single-reader ring: one slot stays free so that full and empty differ. Each
// index is written by one side only and handed over with release/acquire ordering, so neither
// side ever waits or allocates.

#include <array>
#include <atomic>
#include <cstdint>

template <class Element, int Capacity>
class CircularFifo {
 public:
  static constexpr uint32_t kSlots = Capacity + 1;

  CircularFifo() = default;
  CircularFifo(const CircularFifo& other)
      : slots_(other.slots_),
        write_(other.write_.load(std::memory_order_acquire)),
        read_(other.read_.load(std::memory_order_acquire)) {}
  CircularFifo& operator=(const CircularFifo& other) {
    if (this != &other) {
      slots_ = other.slots_;
      write_.store(other.write_.load(std::memory_order_acquire), std::memory_order_release);
      read_.store(other.read_.load(std::memory_order_acquire), std::memory_order_release);
    }
    return *this;
  }
  virtual ~CircularFifo() = default;

  // Writer side; false (and nothing stored) when full.
  bool push(const Element& element) {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    const uint32_t next = (write + 1) % kSlots;
    if (next == read_.load(std::memory_order_acquire)) return false;
    slots_[write] = element;
    write_.store(next, std::memory_order_release);
    return true;
  }

  // Reader side; false when empty.
  bool pop(Element& element) {
    const uint32_t read = read_.load(std::memory_order_relaxed);
    if (read == write_.load(std::memory_order_acquire)) return false;
    element = slots_[read];
    read_.store((read + 1) % kSlots, std::memory_order_release);
    return true;
  }

 private:
  std::array<Element, kSlots> slots_{};
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
};
