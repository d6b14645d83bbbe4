// The audio-thread operations must not allocate: every allocation of the calling thread is
// counted while a probe is armed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "controlmaps/ControlManager.h"
#include "controlmaps/ControlMapRepository.h"
#include "tests/controlmaps/ControlMapFixtures.h"

namespace {
// Per thread, so that allocations made meanwhile by other threads do not disturb the count.
thread_local bool probeArmed = false;
thread_local int allocations = 0;
}  // namespace

// Replaces the global operator for the whole program. malloc(0) may return null, which would look
// like a failure, so a size of 0 asks for one byte.
void* operator new(std::size_t size) {
  if (probeArmed) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {
class NullListener : public MidiNRPNListener {
 public:
  void receivedNRPN(int, int) override {}
  void receivedPitchBendRange(int) override {}
};

TEST(ControlMapAudioAllocation, LearnApplyAndSmoothAllocateNothing) {
  TempFolder folder;
  auto repository = ControlMapRepository::acquire();
  ASSERT_TRUE(repository->init(folder.file("control")));
  NullListener listener;
  RecordingHandler handler;
  // Space is set aside before the probe is armed, so that recording calls does not itself count as
  // an allocation.
  handler.calls.reserve(4096);
  ControlManager manager(&listener, handler);
  manager.getClient().create("a");
  for (int parameter = 0; parameter < 4; ++parameter) manager.getClient().assign(Type::cc, 10, parameter);
  manager.getClient().setLearnMode(true);
  manager.getClient().setLearntParameter(40);

  probeArmed = true;
  // The probe itself counts; called through pointers, which the optimiser cannot elide.
  void* (*volatile allocate)(std::size_t) = &::operator new;
  void (*volatile release)(void*) noexcept = &::operator delete;
  release(allocate(16));
  // Proves that the replaced operator is in use and counting; without it the final 0 could mean
  // nothing.
  EXPECT_EQ(allocations, 1);
  allocations = 0;
  for (int round = 0; round < 200; ++round) {
    // Controller 10 is bound to four parameters, 11 and 12 to none, while learn mode waits for a
    // control for parameter 40. The binding step, handleAssignmentRequest, is not called in this
    // loop.
    manager.handleController(10 + round % 3, round % 128);
    manager.handleNRPNCtrlMessage(99, 1);
    manager.handleNRPNCtrlMessage(98, round % 16);
    manager.handleNRPNCtrlMessage(6, 64);
    manager.handleNRPN(round % 16, 64);
    manager.applyMapping();
  }
  // Disarmed before the final checks, which may allocate.
  probeArmed = false;
  EXPECT_EQ(allocations, 0);
  // Shows that the mapping really ran, as an idle loop would pass the allocation check too.
  EXPECT_GT(handler.calls.size(), 200u);
}
}  // namespace
