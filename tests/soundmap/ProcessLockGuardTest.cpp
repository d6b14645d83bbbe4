/*
 * Checks a scoped guard that adds one to a shared atomic counter when built and takes it off when
 * destroyed, also while an exception unwinds. The pause function it is given runs when the counter
 * leaves 0 and not when it was already raised, so the tests count calls instead of measuring time.
 */
#include "soundmap/ProcessLockGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace process_lock_guard_test {

// At namespace scope because the guard is handed a plain function address, which carries no state.
// SetUp zeroes it so that counts do not leak between tests.
int pauses = 0;
void countPause() { ++pauses; }

class ProcessLockGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { pauses = 0; }
  std::atomic<int> counter{0};
};

TEST_F(ProcessLockGuardTest, NestedRaisesPauseOnceAndLowerInTurn) {
  {
    ProcessLockGuard outer(counter, &countPause);
    EXPECT_EQ(counter.load(), 1);
    {
      ProcessLockGuard inner(counter, &countPause);
      EXPECT_EQ(counter.load(), 2);
    }
    EXPECT_EQ(counter.load(), 1);
  }
  EXPECT_EQ(counter.load(), 0);
  EXPECT_EQ(pauses, 1);

  // The counter is back at 0, so this raise counts as a first one and pauses again.
  ProcessLockGuard again(counter, &countPause);
  EXPECT_EQ(pauses, 2);
}

TEST_F(ProcessLockGuardTest, LowersWhenTheWorkFails) {
  EXPECT_THROW(
      {
        ProcessLockGuard guard(counter, &countPause);
        throw std::runtime_error("load failed");
      },
      std::runtime_error);
  EXPECT_EQ(counter.load(), 0);
}

TEST_F(ProcessLockGuardTest, RaisingAnAlreadyRaisedLockDoesNotWait) {
  counter = 1;
  {
    ProcessLockGuard guard(counter, &countPause);
    EXPECT_EQ(counter.load(), 2);
  }
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(counter.load(), 1);
}

}  // namespace process_lock_guard_test
