#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/CGestionFifo.h"

namespace c_gestion_fifo_thread_test {

// The host sets up ever higher rates on its own thread while the audio thread changes the rate
// and runs the line: every line made ready is taken over or freed once (the sanitizers watch),
// and the line ends as long as the highest rate asks.
TEST(CGestionFifoThread, LinesMadeReadyWhileTheLineRunsChangeHandsCleanly) {
  constexpr float kMs = 20.0f;
  constexpr int kEtapes = 200;
  CGestionFifo ligne;
  ASSERT_EQ(ligne.Init(1000.0f, kMs), 0);
  const auto frequence = [](int etape) { return 1000.0f + 500.0f * static_cast<float>(etape); };
  std::atomic<int> etape{0};
  std::atomic<bool> fini{false};
  std::thread audio([&] {
    do {
      ligne.ChgtFreq(frequence(etape.load()));
      for (int n = 0; n < 64; ++n) {
        ligne.EntreeFifo(1.0f);
        ligne.SortieFifo(static_cast<float>(n % 16));
      }
    } while (!fini.load());
  });
  for (int i = 1; i <= kEtapes; ++i) {
    ASSERT_EQ(ligne.Reserve(frequence(i)), 0);
    etape.store(i);
    std::this_thread::yield();
  }
  fini.store(true);
  audio.join();
  ASSERT_EQ(ligne.Reserve(frequence(kEtapes)), 0);
  ligne.ChgtFreq(frequence(kEtapes));
  EXPECT_EQ(ligne.Capacite(), static_cast<int64_t>(kMs * frequence(kEtapes) / 1000.0f));
}

}  // namespace c_gestion_fifo_thread_test
