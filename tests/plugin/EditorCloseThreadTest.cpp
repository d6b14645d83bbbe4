// A host whose window-size callback takes a lock of its own, which another of its threads holds
// while it closes an instance: the close never waits for the thread in the callback, and never
// ends an instance under an editor call of its own that another thread is making.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "gui/editor/KorvanavEditor.h"
#include "platform/gui/CFrame.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/ReturnsUnaided.h"
#include "tests/support/ScopedEnvironment.h"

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
  // A closed editor left nothing on the editors' thread: its instance ended at once, while an open
  // one's end is handed to the thread inside.
  EXPECT_EQ(CKorvanav::liveInstanceCount(), secondEditorOpen ? 2 : 1);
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

// The host's GUI thread, on a thread of its own: opens the instance's editor (no window), does what
// it is given once, and idles the editor until told to stop; it tells how long the idle it is
// inside has lasted.
class GuiThread {
 public:
  GuiThread(AEffect* effect, const std::function<void()>& afterOpen)
      : thread_([this, effect, afterOpen] {
          opened_ = dispatch(effect, EffectOpcode::EditOpen) == 1;
          afterOpen();
          while (!stop_) {
            idleStart_ = now();
            dispatch(effect, EffectOpcode::EditIdle);
            idleStart_ = 0;
            ++idles_;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}
  ~GuiThread() {
    stop_ = true;
    thread_.join();
  }
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;

  void stop() { stop_ = true; }
  bool opened() const { return opened_; }
  int idles() const { return idles_; }
  std::chrono::milliseconds insideIdleFor() const {
    const int64_t start = idleStart_;
    return std::chrono::milliseconds(start == 0 ? 0 : now() - start);
  }

 private:
  static int64_t now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::atomic<int64_t> idleStart_{0};
  std::atomic<int> idles_{0};
  std::thread thread_;
};

// What the editor's own work asks the user inside an idle of the host's GUI thread.
enum class Asked { BoxFromTheFirstIdle, MenuFromAClick };

// The GUI thread sits in a box with no asking window (the one the editor's first idle asks, naming
// a data folder the plug-in cannot use), or has shown a menu (the skin menu, clicked in the frame:
// JUCE may take it down at once when no window of the process ever had the keyboard, or leave it
// up). Another thread's effClose or effEditClose ends what is still up and the idle returns; then
// the instance, the last, ends, and JUCE shuts down on the GUI layer's thread with nothing raced
// (the threading build checks it).
TEST_F(EditorCloseThread, ACloseFromAnotherThreadEndsTheBoxOrMenuItsEditorAsked) {
  constexpr int kSkinMenuX = 638;
  constexpr int kSkinMenuY = 12;
  constexpr auto kHeldFor = std::chrono::milliseconds(500);
  // JUCE loads the X library for its windows and unloads it as it shuts down with the last
  // instance, which leaves the library's own caches to the leak checker as lost. A host that shows
  // windows keeps the library, as the window tests' programs do.
  static void* const xLibrary = dlopen("libX11.so.6", RTLD_NOW);
  ASSERT_NE(xLibrary, nullptr) << dlerror();
  const std::filesystem::path notAFolder = dataFolder.path() / "not a folder";
  dataFolder.write("not a folder", "a file where the data folder should be\n");
  for (const Asked asked : {Asked::BoxFromTheFirstIdle, Asked::MenuFromAClick}) {
    for (const Ask what : {Ask::EndTheInstance, Ask::CloseTheEditor}) {
      SCOPED_TRACE(named(kInstrumentIdentity, what) + (asked == Asked::MenuFromAClick ? ", a menu" : ", a box"));
      const bool box = asked == Asked::BoxFromTheFirstIdle;
      const ScopedEnvironment dataDir("KORVANAV2_DATA_DIR", box ? notAFolder.c_str() : dataFolder.path().c_str());
      AEffect* effect = make();
      ASSERT_NE(effect, nullptr);
      std::atomic<bool> menuAsked{false};
      std::atomic<bool> menuGone{false};
      // The click reaches the frame as its window's would: in a host idle, which runs JUCE's messages.
      const auto click = [&] {
        if (box) return;
        CFrame* frame = static_cast<AEffGUIEditor*>(AudioEffectX::fromAeffect(effect)->getEditor())->getFrame();
        juce::MessageManager::callAsync([frame, &menuAsked, &menuGone] {
          menuAsked = true;
          CPoint where(kSkinMenuX, kSkinMenuY);
          frame->onMouseDown(where, kLButton);
          menuGone = true;
        });
      };
      {
        GuiThread gui(effect, click);
        ASSERT_TRUE(eventually([&] { return menuGone || gui.insideIdleFor() > kHeldFor; })) << "nothing showed";
        ASSERT_TRUE(gui.opened());
        EXPECT_TRUE(box || menuAsked);
        const int idled = gui.idles();
        gui.stop();
        EXPECT_EQ(ask(effect, what), 1);
        const bool returned = eventually([&] { return gui.idles() > idled; });
        EXPECT_TRUE(returned) << "the idle stayed in what the editor asked";
        // A failure leaves the GUI thread in a modal loop: it is answered as Escape would, to be joined.
        if (!returned) {
          juce::MessageManager::callAsync([] {
            if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating()) modal->cancelAllModalComponents();
          });
        }
      }
      if (what == Ask::CloseTheEditor) {
        EXPECT_FALSE(editorOpen(effect));
        dispatch(effect, EffectOpcode::Close);
      }
      EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
      EXPECT_FALSE(CKorvanav::guiLayerRunning());
    }
  }
}

}  // namespace editor_close_thread_test
