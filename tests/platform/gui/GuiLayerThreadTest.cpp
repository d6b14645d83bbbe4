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
constexpr int kRounds = 20;
constexpr int kIdlesEach = 300;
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

template <typename Done>
bool waitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// An editor that counts the host calls inside it at once and the calls that find its window open
// off JUCE's message thread. Each call lasts a little, as drawing does.
class WatchedEditor : public ProbeEditor {
 public:
  using ProbeEditor::ProbeEditor;

  bool open(void* parentWindow) override {
    const Call call(*this, true);
    return ProbeEditor::open(parentWindow);
  }
  void close() override {
    const Call call(*this, frame != nullptr);
    ProbeEditor::close();
  }
  void idle() override {
    const Call call(*this, frame != nullptr);
    ProbeEditor::idle();
    if (frame != nullptr) ++idlesWithWindow;
  }
  bool onKeyDown(VstKeyCode& key) override {
    const Call call(*this, frame != nullptr);
    return ProbeEditor::onKeyDown(key);
  }

  std::atomic<int> overlaps{0};
  std::atomic<int> offMessageThread{0};
  std::atomic<int> idlesWithWindow{0};

 private:
  class Call {
   public:
    Call(WatchedEditor& editor, bool windowOpen) : editor_(editor) {
      if (editor_.inside_++ > 0) ++editor_.overlaps;
      if (windowOpen && !juce::MessageManager::getInstance()->isThisTheMessageThread()) ++editor_.offMessageThread;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ~Call() { --editor_.inside_; }

   private:
    WatchedEditor& editor_;
  };
  std::atomic<int> inside_{0};
};

// Idles as a host's idle timer does, on a thread of its own, until told to stop.
class IdleThread {
 public:
  explicit IdleThread(ProbeEffectOf<WatchedEditor>& effect)
      : thread_([this, &effect] {
          while (!stop_) {
            effect.dispatch(EffectOpcode::EditIdle);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
        }) {}
  ~IdleThread() {
    stop_ = true;
    thread_.join();
  }
  IdleThread(const IdleThread&) = delete;
  IdleThread& operator=(const IdleThread&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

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

// A host whose idle timer runs on a thread of its own while its GUI thread opens, types into and
// closes the editor, and a host with two idle timers: one call at a time reaches the editor, on
// the thread that holds JUCE's message thread then.
TEST(GuiLayerThread, HostThreadsCallingAnEditorAtOnceTakeTurns) {
  GuiLayer layer;
  layer.start();
  const std::thread::id layerThread = threadThatRuns([] {});
  ProbeEffectOf<WatchedEditor> effect;
  WatchedEditor& editor = effect.editor();
  {
    const IdleThread timer(effect);
    std::thread gui([&] {
      for (int round = 0; round < kRounds; ++round) {
        effect.dispatch(EffectOpcode::EditOpen);
        const int idled = editor.idlesWithWindow;
        EXPECT_TRUE(waitUntil([&] { return editor.idlesWithWindow > idled; })) << "round " << round;
        effect.dispatch(EffectOpcode::EditKeyDown, 'k');
        effect.dispatch(EffectOpcode::EditClose);
      }
    });
    gui.join();
  }
  EXPECT_EQ(threadThatRuns([] {}), layerThread);

  ASSERT_EQ(effect.dispatch(EffectOpcode::EditOpen), 1);
  std::atomic<int> finished{0};
  const auto idleMany = [&] {
    for (int i = 0; i < kIdlesEach; ++i) effect.dispatch(EffectOpcode::EditIdle);
    ++finished;
  };
  std::thread first(idleMany);
  std::thread second(idleMany);
  first.join();
  second.join();
  effect.dispatch(EffectOpcode::EditClose);

  EXPECT_EQ(finished, 2);
  EXPECT_GT(editor.idlesWithWindow, kRounds);
  EXPECT_EQ(editor.overlaps, 0);
  EXPECT_EQ(editor.offMessageThread, 0);
  EXPECT_EQ(threadThatRuns([] {}), layerThread);
  layer.stop();
}

}  // namespace gui_layer_thread_test
