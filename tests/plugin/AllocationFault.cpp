/*
 * Replaces the global operator new and delete with malloc and free, and lets a test make a chosen
 * allocation throw. Two counts run side by side: thread-local variables serve the calling thread,
 * and shared atomics serve the other threads, from which the arming thread is kept out by a flag
 * of its own.
 */
#include "tests/plugin/AllocationFault.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The allocator hands out malloc's memory, which its deletes give back to free: GCC, seeing only
// the new expressions' operator new, takes them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

thread_local bool thisThreadArmed = false;
thread_local long thisThreadCounted = 0;
thread_local long thisThreadFailAt = 0;
thread_local bool armedOthers = false;  // the thread whose others are counted
std::atomic<bool> othersArmed{false};
std::atomic<long> othersCounted{0};
std::atomic<long> othersFailAt{0};

}  // namespace

void AllocationFault::armThisThread(long n) {
  thisThreadCounted = 0;
  thisThreadFailAt = n;
  thisThreadArmed = true;
}

long AllocationFault::disarmThisThread() {
  thisThreadArmed = false;
  return thisThreadCounted;
}

void AllocationFault::armOtherThreads(long n) {
  othersCounted = 0;
  othersFailAt = n;
  armedOthers = true;
  // Raised last, so that a thread which sees this store also sees the count and the limit set
  // above.
  othersArmed = true;
}

long AllocationFault::otherThreadsCount() { return othersCounted.load(); }

long AllocationFault::disarmOtherThreads() {
  othersArmed = false;
  armedOthers = false;
  return othersCounted.load();
}

void* operator new(std::size_t size) {
  // With n = 3 two allocations pass, the third throws and later ones pass again; 0 matches none,
  // as the count is raised before it is compared.
  if (thisThreadArmed && ++thisThreadCounted == thisThreadFailAt) throw std::bad_alloc();
  if (!armedOthers && othersArmed.load() && othersCounted.fetch_add(1) + 1 == othersFailAt.load())
    throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhausted memory here.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    // Going through the throwing form counts these allocations too.
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
