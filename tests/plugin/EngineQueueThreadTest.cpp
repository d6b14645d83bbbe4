// The road into the engine: a batch sent by another thread while the audio thread renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/CLotCommandes.h"
#include "plugin/EngineQueue.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/ReturnsUnaided.h"

namespace engine_queue_thread_test {

constexpr auto kDeadline = std::chrono::seconds(30);

float gainOf(float decibels) { return std::pow(10.0f, decibels * 0.05f); }

void sendVolume(EngineAccess& engine, float decibels) {
  ParamKorvana message;
  message.Accord = 1.0f;
  message.Valeur = decibels;
  engine.sendMessage(message, kCodeAccordGeneral);
}

// An audio thread: claims the engine, applies what waits, notes the master gain, lets go.
class AudioThread {
 public:
  AudioThread(EngineQueue& queue, CKorvana& engine) : queue_(queue), engine_(engine) {
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        if (const std::optional<float> gain = hostCall()) {
          std::lock_guard<std::mutex> lock(mutex_);
          if (heard_.empty() || heard_.back() != *gain) heard_.push_back(*gain);
        }
        blocks_.fetch_add(1);
        std::this_thread::yield();
      }
    });
  }
  ~AudioThread() { stop(); }
  void stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  // Waits until the thread has run `count` more blocks.
  bool runBlocks(int count) {
    const int64_t target = blocks_.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (blocks_.load() < target) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  std::vector<float> heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  // The master gain after what waits, unless another thread is inside the engine.
  std::optional<float> hostCall() {
    const EngineQueue::AudioCall call(queue_);
    if (!call.holdsEngine()) return std::nullopt;
    queue_.applyQueued();
    return engine_.CibleGainGeneral();
  }

  EngineQueue& queue_;
  CKorvana& engine_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> blocks_{0};
  std::mutex mutex_;
  std::vector<float> heard_;
  std::thread thread_;
};

// Every block hears the engine before a batch or after all of it, and the batch lands between the
// commands queued before it and those queued after it; a batch larger than one CLotCommandes
// arrives whole and in order too.
TEST(EngineQueueThread, ABatchReachesTheRenderingEngineWholeAndInItsPlace) {
  EngineHarness harness;
  EngineQueue queue(harness.Moteur());
  AudioThread audio(queue, harness.Moteur());
  ASSERT_TRUE(audio.runBlocks(2));

  for (int64_t size : {int64_t{500}, 3 * CLotCommandes::kCapacite + 7}) {
    sendVolume(queue, -1.0f);
    queue.beginBatch();
    for (int64_t i = 1; i <= size; ++i) sendVolume(queue, -1.0f - 0.01f * static_cast<float>(i));
    queue.endBatch();
    sendVolume(queue, -99.0f);
    ASSERT_TRUE(audio.runBlocks(4));
    EXPECT_EQ(harness.Moteur().CibleGainGeneral(), gainOf(-99.0f)) << size;
  }
  audio.stop();

  const std::vector<float> heard = audio.heard();
  const float endOfSmallBatch = gainOf(-1.0f - 0.01f * 500.0f);
  size_t afterFirst = 0;
  while (afterFirst < heard.size() && heard[afterFirst] != gainOf(-99.0f)) ++afterFirst;
  ASSERT_LT(afterFirst, heard.size());
  for (size_t i = 0; i < afterFirst; ++i) {
    EXPECT_TRUE(heard[i] == gainOf(-1.0f) || heard[i] == endOfSmallBatch || i == 0) << i << ": " << heard[i];
  }
  // The large batch goes over in parts: what is heard of it only ever moves forward.
  for (size_t i = afterFirst + 2; i + 1 < heard.size(); ++i) EXPECT_LT(heard[i], heard[i - 1]) << i;
}

// A batch reaches the engine when it ends whenever no block can be running: before audio runs, on
// the audio thread between its host calls (a host with a single thread), and when the host stops
// processing after the batch was handed to the audio thread.
TEST(EngineQueueThread, ABatchArrivesWhenNoBlockCanRun) {
  EngineHarness harness;
  EngineQueue queue(harness.Moteur());
  queue.beginBatch();
  sendVolume(queue, -3.0f);
  queue.beginBatch();
  sendVolume(queue, -4.0f);
  queue.endBatch();
  EXPECT_NE(harness.Moteur().CibleGainGeneral(), gainOf(-4.0f));  // nested: still in the batch
  queue.endBatch();
  EXPECT_EQ(harness.Moteur().CibleGainGeneral(), gainOf(-4.0f));

  // This thread becomes the audio thread; between its calls a batch larger than the queue arrives
  // whole.
  ASSERT_TRUE(EngineQueue::AudioCall(queue).holdsEngine());
  queue.beginBatch();
  for (int64_t i = 0; i <= 2 * CFileCommandes::kCapacite; ++i) sendVolume(queue, -0.01f * static_cast<float>(i));
  queue.endBatch();
  EXPECT_EQ(harness.Moteur().CibleGainGeneral(), gainOf(-0.01f * static_cast<float>(2 * CFileCommandes::kCapacite)));

  std::thread([&] { ASSERT_TRUE(EngineQueue::AudioCall(queue).holdsEngine()); }).join();
  queue.beginBatch();
  sendVolume(queue, -5.0f);
  queue.endBatch();
  EXPECT_NE(harness.Moteur().CibleGainGeneral(), gainOf(-5.0f));
  queue.audioStopped();
  EXPECT_EQ(harness.Moteur().CibleGainGeneral(), gainOf(-5.0f));
}

// A host that stops calling the audio callback without suspending: another thread's changes and
// batches, far more than the queue holds, return without waiting for a block, in their order.
TEST(EngineQueueThread, AnotherThreadNeverWaitsForABlockThatDoesNotCome) {
  EngineHarness harness;
  EngineQueue queue(harness.Moteur());
  // The audio thread renders one block, then idles: alive, so that no other thread takes its id.
  std::promise<void> end;
  std::promise<void> rendered;
  std::thread idleAudio([&] {
    EXPECT_TRUE(EngineQueue::AudioCall(queue).holdsEngine());
    rendered.set_value();
    end.get_future().wait();
  });
  rendered.get_future().wait();

  const int64_t many = 3 * CFileCommandes::kCapacite + 5;
  const bool returned = returnsUnaided(
      [&] {
        for (int64_t i = 0; i < many; ++i) sendVolume(queue, -0.01f * static_cast<float>(i));
        queue.beginBatch();
        sendVolume(queue, -50.0f);
        queue.endBatch();
        // The first batch is still in the air: the second takes it to the engine first.
        queue.beginBatch();
        sendVolume(queue, -60.0f);
        queue.endBatch();
        sendVolume(queue, -70.0f);
      },
      [&] { queue.audioStopped(); });
  end.set_value();
  idleAudio.join();
  ASSERT_TRUE(returned);
  EXPECT_EQ(harness.Moteur().CibleGainGeneral(), gainOf(-50.0f));

  AudioThread audio(queue, harness.Moteur());
  ASSERT_TRUE(audio.runBlocks(2));
  audio.stop();
  EXPECT_EQ(harness.Moteur().CibleGainGeneral(), gainOf(-70.0f));
  EXPECT_EQ(audio.heard().front(), gainOf(-70.0f));
}

// A batch that restarts a sounding engine waits for the output to fade out; the next batch joins
// it instead of forcing it in at once, which would cut the sound, and both reach the engine at
// one block boundary after the fade: no block hears the first one alone.
TEST(EngineQueueThread, ABatchJoinsARestartThatWaitsForTheFade) {
  EngineHarness harness;
  harness.Message().Etat = 1;
  harness.Envoie(kCodeTonReference);  // the engine sounds
  harness.Bloc();
  EngineQueue queue(harness.Moteur());
  std::vector<float> heard;
  // One host call of an audio thread of its own: what waits, then one block.
  const auto hostCall = [&] {
    std::thread([&] {
      const EngineQueue::AudioCall call(queue);
      if (!call.holdsEngine()) return;
      queue.applyQueued();
      harness.Bloc();
      heard.push_back(harness.Moteur().CibleGainGeneral());
    }).join();
  };
  hostCall();
  queue.beginBatch();
  queue.panicRestart();
  sendVolume(queue, -10.0f);
  queue.endBatch();
  hostCall();  // the fade begins
  queue.beginBatch();
  sendVolume(queue, -20.0f);
  queue.endBatch();
  EXPECT_NE(harness.Moteur().CibleGainGeneral(), gainOf(-10.0f));
  for (int block = 0; block < 20; ++block) hostCall();
  EXPECT_EQ(heard.back(), gainOf(-20.0f));
  EXPECT_EQ(std::count(heard.begin(), heard.end(), gainOf(-10.0f)), 0);
}

}  // namespace engine_queue_thread_test
