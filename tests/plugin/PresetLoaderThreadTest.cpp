// The thread that carries out requested preset loads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "plugin/PresetLoader.h"

namespace preset_loader_thread_test {

// Requests made while a load runs are served by one more load, which sees the latest selection;
// a waiter returns once everything asked before it is served, and nothing is served after stop.
TEST(PresetLoaderThread, TheLatestRequestWinsAndAWaiterSeesItServed) {
  std::atomic<int> selection{0};
  std::atomic<bool> firstMayFinish{false};
  std::atomic<int> loadsStarted{0};
  std::vector<int> loaded;  // the loader's own, read once it is served
  PresetLoader loader([&] {
    loadsStarted.fetch_add(1);
    loaded.push_back(selection.load());
    while (loaded.size() == 1 && !firstMayFinish.load()) std::this_thread::yield();
  });
  EXPECT_FALSE(loader.outstanding());

  selection = 1;
  loader.request();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (loadsStarted.load() == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::yield();
  }
  for (int latest : {2, 3, 4}) {
    selection = latest;
    loader.request();
  }
  EXPECT_TRUE(loader.outstanding());
  int looks = 0;
  loader.waitUntilServed([&] {
    if (++looks == 3) firstMayFinish = true;
  });
  EXPECT_FALSE(loader.outstanding());
  EXPECT_EQ(loaded, (std::vector<int>{1, 4}));

  loader.stop();
  loader.request();
  loader.waitUntilServed([] {});
  EXPECT_EQ(loadsStarted.load(), 2);
}

}  // namespace preset_loader_thread_test
