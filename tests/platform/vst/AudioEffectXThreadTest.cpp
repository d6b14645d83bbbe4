// The host's closes against an editor open that another host thread has begun and that waits at
// the editor's gate: an order of a race that the real gate leaves to the scheduler, made certain.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/vst/AudioEffectX.h"

namespace audio_effect_x_thread_test {

// Holds back every call that enters until let go; runs a close at once.
class HoldingGate final : public HostCallGate {
 public:
  bool enter(Wait) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return letGo_; });
    return true;
  }
  void leave() override {}
  void runClose(std::function<void()> close, std::function<void()>) override { close(); }

  void waitForACall() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ > 0; });
  }
  void letGo() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      letGo_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool letGo_ = false;
};

class GatedEditor : public AEffEditor {
 public:
  GatedEditor(AudioEffectX* effect, HostCallGate& gate) : AEffEditor(effect), gate_(gate) {}
  HostCallGate* hostCallGate() override { return &gate_; }

 private:
  HostCallGate& gate_;
};

class GatedEffect : public AudioEffectX {
 public:
  GatedEffect(HostCallGate& gate, std::atomic<bool>& destroyed) : AudioEffectX(nullptr, 1, 1), destroyed_(destroyed) {
    setEditor(new GatedEditor(this, gate));
  }
  ~GatedEffect() override { destroyed_ = true; }
  void processReplacing(float**, float**, VstInt32) override {}

 private:
  std::atomic<bool>& destroyed_;
};

VstIntPtr dispatch(AEffect* effect, EffectOpcode opcode, void* ptr = nullptr) {
  return effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, 0, ptr, 0.0f);
}

// Thread A's open waits at the gate; B's effEditClose meanwhile finds no window and ends; once A
// gets in, the window its open makes goes at once, as the host closed it after the open began.
// B's effClose instead: A's open does nothing once in, and the instance ends as A's call does.
TEST(AudioEffectXThread, ACloseMadeWhileAnOpenWaitsAtTheGateIsTheHostsLastWord) {
  for (const EffectOpcode close : {EffectOpcode::EditClose, EffectOpcode::Close}) {
    SCOPED_TRACE(close == EffectOpcode::Close ? "effClose" : "effEditClose");
    HoldingGate gate;
    std::atomic<bool> destroyed{false};
    auto* effect = new GatedEffect(gate, destroyed);
    AEffEditor* editor = effect->getEditor();
    AEffect* record = effect->getAeffect();
    int window = 1;
    std::atomic<VstIntPtr> opened{-1};
    std::thread threadA([&] { opened = dispatch(record, EffectOpcode::EditOpen, &window); });
    gate.waitForACall();
    EXPECT_EQ(dispatch(record, close), 1);
    EXPECT_FALSE(destroyed) << "ended under the open that waits";
    gate.letGo();
    threadA.join();
    if (close == EffectOpcode::EditClose) {
      EXPECT_EQ(opened, 1);
      EXPECT_FALSE(editor->isOpen());
      dispatch(record, EffectOpcode::Close);
    } else {
      EXPECT_EQ(opened, 0);
    }
    EXPECT_TRUE(destroyed);
  }
}

}  // namespace audio_effect_x_thread_test
