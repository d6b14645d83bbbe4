#pragma once
// The global allocator of the plug-in's test programs (AllocationFault.cpp replaces it and is
// compiled on its own): malloc's memory, and on demand one allocation that throws
// std::bad_alloc, counted on the calling thread alone or on every other thread together.

class AllocationFault {
 public:
  // Counts the calling thread's allocations from 1; allocation n throws (0: none).
  static void armThisThread(long n);
  // Stops counting; the allocations the thread made since it was armed.
  static long disarmThisThread();
  // The same for every thread but the calling one, counted together.
  static void armOtherThreads(long n);
  static long otherThreadsCount();
  static long disarmOtherThreads();
};
