#include "platform/gui/GuiLayer.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/gui/KitEditorHarness.h"

// JUCE is built without the sanitizer's instrumentation: it cannot see how JUCE's message queue
// hands messages between threads, and reports its memory as raced.
extern "C" const char* __tsan_default_suppressions() { return "race:juce::\n"; }

namespace gui_layer_thread_test {

constexpr int kOpenings = 50;
constexpr int kMaxMessages = 20000;
constexpr auto kDeadline = std::chrono::seconds(60);

// Where posted messages ran: how often each ran, and whether each ran on the message thread of the
// moment.
struct Deliveries {
  std::array<std::atomic<int>, kMaxMessages> runs{};
  std::atomic<int> posted{0};
  std::atomic<int> offMessageThread{0};
};

// Posts a message that records the thread it runs on, and waits for it; `pump` runs meanwhile.
template <typename Pump>
std::thread::id threadThatRuns(Pump pump) {
  auto ranOn = std::make_shared<std::atomic<std::thread::id>>(std::thread::id());
  auto ran = std::make_shared<std::atomic<bool>>(false);
  juce::MessageManager::callAsync([ranOn, ran] {
    ranOn->store(std::this_thread::get_id());
    ran->store(true);
  });
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!ran->load() && std::chrono::steady_clock::now() < deadline) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ranOn->load();
}

TEST(GuiLayerThread, TheHostsGuiThreadIsTheMessageThreadWhileAnEditorIsOpen) {
  GuiLayer layer;
  layer.start();
  const std::thread::id layerThread = threadThatRuns([] {});
  ASSERT_NE(layerThread, std::thread::id());

  Deliveries deliveries;
  std::atomic<bool> hostDone{false};
  std::thread worker([&] {
    while (!hostDone && deliveries.posted < kMaxMessages) {
      const int index = deliveries.posted++;
      juce::MessageManager::callAsync([&deliveries, index] {
        ++deliveries.runs[static_cast<size_t>(index)];
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread()) ++deliveries.offMessageThread;
      });
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  int hostRanWhileOpen = 0;
  int layerRanAfterClose = 0;
  std::thread host([&] {
    ProbeEffect effect;
    for (int opening = 0; opening < kOpenings; ++opening) {
      effect.dispatch(EffectOpcode::EditOpen);
      for (int idle = 0; idle < 3; ++idle) effect.dispatch(EffectOpcode::EditIdle);
      if (threadThatRuns([&] { effect.dispatch(EffectOpcode::EditIdle); }) == std::this_thread::get_id()) {
        ++hostRanWhileOpen;
      }
      effect.dispatch(EffectOpcode::EditClose);
      if (threadThatRuns([] {}) == layerThread) ++layerRanAfterClose;
    }
    hostDone = true;
  });
  host.join();
  worker.join();

  // Whatever is still waiting runs on the layer's thread.
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  auto allRan = [&] {
    for (int i = 0; i < deliveries.posted; ++i) {
      if (deliveries.runs[static_cast<size_t>(i)] == 0) return false;
    }
    return true;
  };
  while (!allRan() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  layer.stop();

  EXPECT_EQ(hostRanWhileOpen, kOpenings);
  EXPECT_EQ(layerRanAfterClose, kOpenings);
  EXPECT_GT(deliveries.posted, 0);
  for (int i = 0; i < deliveries.posted; ++i) ASSERT_EQ(deliveries.runs[static_cast<size_t>(i)], 1) << "message " << i;
  EXPECT_EQ(deliveries.offMessageThread, 0);
}

TEST(GuiLayerThread, TheMessageThreadFollowsAHostThatMovesItsEditorCalls) {
  GuiLayer layer;
  layer.start();
  const std::thread::id layerThread = threadThatRuns([] {});
  ProbeEffect effect;
  std::thread::id idler;
  std::thread::id ranOn;
  // Each thread lives until the one it starts has ended, so that no two share an id.
  std::thread opener([&] {
    effect.dispatch(EffectOpcode::EditOpen);
    std::thread idling([&] {
      idler = std::this_thread::get_id();
      ranOn = threadThatRuns([&] { effect.dispatch(EffectOpcode::EditIdle); });
      std::thread closing([&] {
        effect.dispatch(EffectOpcode::EditKeyDown, 'q');
        effect.dispatch(EffectOpcode::EditClose);
      });
      closing.join();
    });
    idling.join();
  });
  opener.join();

  EXPECT_EQ(ranOn, idler);
  EXPECT_EQ(effect.editor().getFrame(), nullptr);
  EXPECT_EQ(threadThatRuns([] {}), layerThread);
  layer.stop();
}

}  // namespace gui_layer_thread_test
