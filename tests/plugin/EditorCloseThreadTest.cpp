// A host whose window-size callback takes a lock of its own, which another of its threads holds
// while it closes a second instance: the close never waits for the thread in the callback.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/ReturnsUnaided.h"

namespace editor_close_thread_test {

// Answers what the plug-in needs; its window-size callback takes the host's lock.
struct LockingHost {
  std::mutex lock;
  std::atomic<bool> waitingInCallback{false};

  static inline LockingHost* current = nullptr;

  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (static_cast<HostOpcode>(opcode)) {
      case HostOpcode::Version:
        return kVstVersion;
      case HostOpcode::SizeWindow: {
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

class EditorCloseThreadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { LockingHost::current = &host; }
  void TearDown() override { LockingHost::current = nullptr; }

  static AEffect* make() {
    AudioEffectX* instance = CKorvanav::createEffectInstance(&LockingHost::callback, kInstrumentIdentity);
    return instance != nullptr ? instance->getAeffect() : nullptr;
  }

  TemporaryDataFolder dataFolder;
  LockingHost host;
};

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

}  // namespace editor_close_thread_test
