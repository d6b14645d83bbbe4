// A host whose window-size callback takes a lock of its own, which another of its threads holds
// while it closes an instance: the close never waits for the thread in the callback, and never
// ends an instance under an editor call of its own that another thread is making.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "gui/editor/KorvanavEditor.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/ReturnsUnaided.h"

namespace editor_close_thread_test {

// Answers what the plug-in needs; its window-size callback takes the host's lock.
struct LockingHost {
  std::mutex lock;
  std::atomic<bool> waitingInCallback{false};
  std::atomic<int> sizeCalls{0};
  // Whether the plug-in called the host since the test last cleared it.
  std::atomic<bool> calledBack{false};

  static inline LockingHost* current = nullptr;

  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    current->calledBack = true;
    switch (static_cast<HostOpcode>(opcode)) {
      case HostOpcode::Version:
        return kVstVersion;
      case HostOpcode::SizeWindow: {
        ++current->sizeCalls;
        current->waitingInCallback = true;
        const std::lock_guard<std::mutex> guard(current->lock);
        current->waitingInCallback = false;
        return 1;
      }
      default:
        return 0;
    }
  }
};

VstIntPtr dispatch(AEffect* effect, EffectOpcode opcode) {
  return effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, 0, nullptr, 0.0f);
}

class EditorCloseThread : public ::testing::Test {
 protected:
  void SetUp() override { LockingHost::current = &host; }
  void TearDown() override { LockingHost::current = nullptr; }

  static AEffect* make(const BuildIdentity& identity = kInstrumentIdentity) {
    AudioEffectX* instance = CKorvanav::createEffectInstance(&LockingHost::callback, identity);
    return instance != nullptr ? instance->getAeffect() : nullptr;
  }
  static bool editorOpen(AEffect* effect) { return AudioEffectX::fromAeffect(effect)->getEditor()->isOpen(); }

  TemporaryDataFolder dataFolder;
  LockingHost host;
};

class EditorCloseThreadTest : public EditorCloseThread, public ::testing::WithParamInterface<bool> {};

// The first instance's editor opens on thread A, whose window-size callback waits for the host's
// lock; thread B holds that lock and closes the second instance, its editor never opened or open.
// B's close returns by itself, and once B lets its lock go, A's open returns and the second
// instance has ended.
TEST_P(EditorCloseThreadTest, ACloseBesideAnEditorCallWaitingInAHostCallbackReturns) {
  const bool secondEditorOpen = GetParam();
  AEffect* first = make();
  AEffect* second = make();
  ASSERT_TRUE(first != nullptr && second != nullptr);
  if (secondEditorOpen) {
    ASSERT_EQ(dispatch(second, EffectOpcode::EditOpen), 1);
  }

  std::unique_lock<std::mutex> hostLock(host.lock);
  std::atomic<VstIntPtr> opened{-1};
  std::thread threadA([&] { opened = dispatch(first, EffectOpcode::EditOpen); });
  ASSERT_TRUE(eventually([&] { return host.waitingInCallback.load(); }));
  EXPECT_TRUE(returnsUnaided([&] { dispatch(second, EffectOpcode::Close); }, [&] { hostLock.unlock(); }));
  if (hostLock.owns_lock()) hostLock.unlock();
  threadA.join();

  EXPECT_EQ(opened, 1);
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 1);
  EXPECT_EQ(dispatch(first, EffectOpcode::EditClose), 1);
  dispatch(first, EffectOpcode::Close);
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
}

std::string secondEditorState(const ::testing::TestParamInfo<bool>& state) {
  return state.param ? "Open" : "NeverOpened";
}

INSTANTIATE_TEST_SUITE_P(SecondEditor, EditorCloseThreadTest, ::testing::Bool(), secondEditorState);

// What thread B asks of the instance while thread A is in a call of its editor.
enum class Ask { EndTheInstance, CloseTheEditor };

VstIntPtr ask(AEffect* effect, Ask what) {
  return dispatch(effect, what == Ask::EndTheInstance ? EffectOpcode::Close : EffectOpcode::EditClose);
}

std::string named(const BuildIdentity& build, Ask what) {
  return std::string(build.effectName) + (what == Ask::EndTheInstance ? ", effClose" : ", effEditClose");
}

// The editor calls of thread A that reach the window-size callback: the first open, and an idle
// that shows the page the editor was asked for (the open's own size request is let through).
enum class Doing { FirstOpen, IdleShowingAPage };

// A's call waits in the window-size callback for the lock B holds while B ends the instance or
// closes its editor. B returns by itself; once B lets the lock go, A's call returns, and then the
// instance has ended, or its editor is closed (the window the open made included), as B asked.
TEST_F(EditorCloseThread, ACloseDuringAnEditorCallOnAnotherThreadWaitsForItOrIsHandedToIt) {
  for (const BuildIdentity* build : {&kInstrumentIdentity, &kEffectIdentity}) {
    for (const Doing doing : {Doing::FirstOpen, Doing::IdleShowingAPage}) {
      for (const Ask what : {Ask::EndTheInstance, Ask::CloseTheEditor}) {
        SCOPED_TRACE(named(*build, what) + (doing == Doing::FirstOpen ? " during the first open" : " during an idle"));
        AEffect* effect = make(*build);
        ASSERT_NE(effect, nullptr);
        if (doing == Doing::IdleShowingAPage) {
          ASSERT_EQ(dispatch(effect, EffectOpcode::EditOpen), 1);
          static_cast<KorvanavEditor*>(AudioEffectX::fromAeffect(effect)->getEditor())
              ->setParameter(KorvanavEditor::kShowTopId, 1.0f);
        }
        std::unique_lock<std::mutex> hostLock(host.lock);
        std::atomic<VstIntPtr> answered{-1};
        std::thread threadA([&] {
          if (doing == Doing::FirstOpen) {
            answered = dispatch(effect, EffectOpcode::EditOpen);
            return;
          }
          // The idle that applies the page waits in the callback: B closes only then.
          const int sizeCalls = host.sizeCalls;
          while (host.sizeCalls == sizeCalls) answered = dispatch(effect, EffectOpcode::EditIdle);
        });
        ASSERT_TRUE(eventually([&] { return host.waitingInCallback.load(); }));
        EXPECT_TRUE(returnsUnaided([&] { EXPECT_EQ(ask(effect, what), 1); }, [&] { hostLock.unlock(); }));
        if (hostLock.owns_lock()) hostLock.unlock();
        threadA.join();
        EXPECT_EQ(answered, 1);
        if (what == Ask::CloseTheEditor) {
          EXPECT_FALSE(editorOpen(effect)) << "the window outlived the host's close";
          EXPECT_EQ(CKorvanav::liveInstanceCount(), 1);
          dispatch(effect, EffectOpcode::Close);
        }
        EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
      }
    }
  }
}

// No lock held: B's close comes 0 to 60 ms after A's first open began (once the open has called
// the host), wherever the open then is. Both return, the instance ends once, and an effEditClose
// leaves no window open.
TEST_F(EditorCloseThread, ACloseAtAnyMomentOfTheFirstOpenOnAnotherThreadEndsTheInstanceOnce) {
  constexpr int kRounds = 12;
  constexpr int kLatestCloseMs = 60;
  std::mt19937 random(58);
  for (const BuildIdentity* build : {&kInstrumentIdentity, &kEffectIdentity}) {
    for (const Ask what : {Ask::EndTheInstance, Ask::CloseTheEditor}) {
      for (int round = 0; round < kRounds; ++round) {
        const int delayMs = std::uniform_int_distribution<int>(0, kLatestCloseMs)(random);
        SCOPED_TRACE(named(*build, what) + " " + std::to_string(delayMs) + " ms into the open");
        AEffect* effect = make(*build);
        ASSERT_NE(effect, nullptr);
        host.calledBack = false;
        std::thread threadA([&] { dispatch(effect, EffectOpcode::EditOpen); });
        ASSERT_TRUE(eventually([&] { return host.calledBack.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        EXPECT_EQ(ask(effect, what), 1);
        threadA.join();
        if (what == Ask::CloseTheEditor) {
          EXPECT_FALSE(editorOpen(effect));
          dispatch(effect, EffectOpcode::Close);
        }
        EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
      }
    }
  }
}

}  // namespace editor_close_thread_test
