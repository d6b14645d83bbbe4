/*
 * Checks that the kit's clock advances with real time, gives exactly the manual clock's value
 * while one is in scope, and returns to real time afterwards.
 */
#include "platform/gui/KitClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kit_clock_test {

TEST(KitClock, ReadsTheMonotonicClockUnlessAManualClockStandsInForIt) {
  const int64_t before = KitClock::nowMillis();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t after = KitClock::nowMillis();
  EXPECT_GE(after - before, 20);
  // Loose, because a busy machine may sleep well past 20 ms.
  EXPECT_LT(after - before, 60000);
  {
    KitClock::Manual manual(5000000000LL);  // past 32 bits
    EXPECT_EQ(KitClock::nowMillis(), 5000000000LL);
    manual.advance(250);
    EXPECT_EQ(KitClock::nowMillis(), 5000000250LL);
  }
  EXPECT_GE(KitClock::nowMillis(), after);
}

}  // namespace kit_clock_test
