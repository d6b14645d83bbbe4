// The editor of the built plug-in modules met as hosts really drive it: each editor call on a thread
// of its own, a second open without a close, a close from another thread during an open or while a
// box is up, a window-size callback that throws, and a process that exits with the editor still
// open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/ReturnsUnaided.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WindowWaits.h"
#include "tools/common/X11Session.h"
#include "tools/vsthost/PluginModule.h"

namespace editor_host_x11_test {

constexpr int kWidth = 920;
constexpr int kHeight = 527;
constexpr int kGeneralVolume = 116;
// The toolbar's skin menu, on the window's strip.
constexpr int kSkinMenuX = 638;
constexpr int kSkinMenuY = 12;

std::string module(const char* name) { return std::string(KORVANA_BINARY_DIR) + "/lib/" + name; }

VstInt32 fourCharacters(const char* text) { return (text[0] << 24) | (text[1] << 16) | (text[2] << 8) | text[3]; }

// Host threads that take turns: each call runs on the next of them, so no two calls in a row come
// from the same thread (a thread started after another ended may well get its id again).
class TakingTurns {
 public:
  explicit TakingTurns(int count) : workers_(static_cast<size_t>(count)) {
    for (Worker& worker : workers_) worker.thread = std::thread([this, &worker] { serve(worker); });
  }
  ~TakingTurns() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    for (Worker& worker : workers_) worker.thread.join();
  }
  TakingTurns(const TakingTurns&) = delete;
  TakingTurns& operator=(const TakingTurns&) = delete;

  VstIntPtr call(const std::function<VstIntPtr()>& work) {
    Worker& worker = workers_[next_++ % workers_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    worker.work = &work;
    changed_.notify_all();
    changed_.wait(lock, [&] { return worker.work == nullptr; });
    return worker.result;
  }

 private:
  struct Worker {
    std::thread thread;
    const std::function<VstIntPtr()>* work = nullptr;
    VstIntPtr result = 0;
  };
  void serve(Worker& worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return ending_ || worker.work != nullptr; });
      if (worker.work == nullptr) return;
      lock.unlock();
      const VstIntPtr result = (*worker.work)();
      lock.lock();
      worker.result = result;
      worker.work = nullptr;
      changed_.notify_all();
    }
  }

  std::vector<Worker> workers_;
  size_t next_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ending_ = false;
};

std::unique_ptr<X11Session> openX11() {
  std::string error;
  std::unique_ptr<X11Session> x11 = X11Session::open(error);
  EXPECT_NE(x11, nullptr) << error;
  return x11;
}

std::unique_ptr<PluginModule> load(const char* name) {
  std::string error;
  std::unique_ptr<PluginModule> plugin = PluginModule::load(module(name), error);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

VstIntPtr openEditor(PluginModule& plugin, unsigned long window) {
  return plugin.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(window));
}

// Host idles, each on the next of the host's threads, until `done` holds or the deadline passes.
template <typename Done>
bool idleUntil(TakingTurns& host, PluginModule& plugin, Done done) {
  return waitUntil([&] {
    host.call([&] { return plugin.dispatch(EffectOpcode::EditIdle); });
    return done();
  });
}

// A host's idle timer on a thread of its own: effEditIdle every `period` until it ends. It tells
// how long the idle it is inside has lasted, zero between idles.
class IdleTimer {
 public:
  IdleTimer(PluginModule& plugin, std::chrono::milliseconds period)
      : thread_([this, &plugin, period] {
          while (!stop_) {
            idleStart_ = now();
            plugin.dispatch(EffectOpcode::EditIdle);
            idleStart_ = 0;
            ++idles_;
            std::this_thread::sleep_for(period);
          }
        }) {}
  ~IdleTimer() {
    stop_ = true;
    thread_.join();
  }
  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;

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
  std::atomic<int64_t> idleStart_{0};
  std::atomic<int> idles_{0};
  std::thread thread_;
};

float parameter(PluginModule& plugin, VstInt32 id) { return plugin.effect()->getParameter(plugin.effect(), id); }

class EditorHostX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
  }

  TemporaryDataFolder data_;
};

// What a host does that exits with the editor open: the module's and the process's static objects
// go while the editor's window still stands.
// Any other exit status says what went wrong before the exit, on the error stream.
[[noreturn]] void exitWithTheEditorOpen(const char* build) {
  const auto failed = [](int status, const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(status);
  };
  std::string error;
  std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) failed(2, error);
  std::unique_ptr<PluginModule> plugin = PluginModule::load(module(build), error);
  if (plugin == nullptr) failed(3, error);
  const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "exit with the editor open");
  if (openEditor(*plugin, window) != 1) failed(4, "the editor did not open");
  const bool shown = waitUntil([&] {
    plugin->dispatch(EffectOpcode::EditIdle);
    return x11->hasViewableChild(window);
  });
  if (!shown) failed(5, "the editor's window did not show");
  std::exit(0);
}

TEST_F(EditorHostX11, AHostExitsCleanlyWithTheEditorOpen) {
  // Held between the hosts: the X server resets when its last client leaves, and a host that
  // connects meanwhile is refused.
  const std::unique_ptr<X11Session> x11 = openX11();
  for (const char* build : {"Korvanav2.so", "Korvanav2Efx.so"}) {
    SCOPED_TRACE(build);
    EXPECT_EXIT(exitWithTheEditorOpen(build), ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(EditorHostX11, EveryEditorCallMayComeFromAnotherThread) {
  std::unique_ptr<X11Session> x11 = openX11();
  std::unique_ptr<PluginModule> plugin = load("Korvanav2.so");
  ASSERT_TRUE(x11 != nullptr && plugin != nullptr);
  const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "editor calls from many threads");
  TakingTurns host(3);

  ASSERT_EQ(host.call([&] { return openEditor(*plugin, window); }), 1);
  ASSERT_TRUE(idleUntil(host, *plugin, [&] { return x11->hasViewableChild(window); }));

  // A drag on the General Volume slider: its window events run in idles on other threads again.
  const float before = parameter(*plugin, kGeneralVolume);
  const X11Session::Point at = x11->screenPosition(window);
  x11->moveMouse(at.x + 759, at.y + 71);
  x11->button(1, true);
  x11->moveMouse(at.x + 789, at.y + 71);
  x11->sync();
  const float expected = std::min(1.0f, before + 30.0f / 128.0f);
  EXPECT_TRUE(idleUntil(host, *plugin, [&] { return std::abs(parameter(*plugin, kGeneralVolume) - expected) < 1e-4f; }))
      << parameter(*plugin, kGeneralVolume);
  x11->button(1, false);
  x11->moveMouse(at.x + kWidth + 10, 0);
  x11->sync();

  host.call([&] { return plugin->dispatch(EffectOpcode::EditKeyDown, 'a'); });
  // The editor's wheel: the view scrolls, which the frame always takes.
  EXPECT_EQ(host.call([&] {
              return plugin->dispatch(EffectOpcode::VendorSpecific, fourCharacters("stCA"), fourCharacters("Whee"),
                                      nullptr, -1.0f);
            }),
            1);
  EXPECT_EQ(host.call([&] { return plugin->dispatch(EffectOpcode::EditClose); }), 1);
  EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(window); }));

  // Opened again, and the instance closed with its editor open, each from another thread.
  ASSERT_EQ(host.call([&] { return openEditor(*plugin, window); }), 1);
  ASSERT_TRUE(idleUntil(host, *plugin, [&] { return x11->hasViewableChild(window); }));
  host.call([&] {
    plugin->unload();
    return 0;
  });
  EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(window); }));
  x11->destroyWindow(window);
}

TEST_F(EditorHostX11, ASecondOpenWithoutACloseLeavesOneWindow) {
  std::unique_ptr<X11Session> x11 = openX11();
  std::unique_ptr<PluginModule> plugin = load("Korvanav2.so");
  ASSERT_TRUE(x11 != nullptr && plugin != nullptr);
  const unsigned long first = x11->createWindow(0, 0, kWidth, kHeight, "first");
  const unsigned long second = x11->createWindow(0, 0, kWidth, kHeight, "second");
  // One GUI thread, as most hosts have.
  TakingTurns host(1);

  ASSERT_EQ(host.call([&] { return openEditor(*plugin, first); }), 1);
  ASSERT_TRUE(idleUntil(host, *plugin, [&] { return x11->hasViewableChild(first); }));
  ASSERT_EQ(host.call([&] { return openEditor(*plugin, second); }), 1);
  EXPECT_TRUE(idleUntil(host, *plugin, [&] { return x11->hasViewableChild(second) && !x11->hasViewableChild(first); }));

  EXPECT_EQ(host.call([&] { return plugin->dispatch(EffectOpcode::EditClose); }), 1);
  EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(second); }));
  host.call([&] {
    plugin->unload();
    return 0;
  });
  x11->destroyWindow(first);
  x11->destroyWindow(second);
}

// A host whose idle timer runs on a thread of its own while its GUI thread opens and closes the
// editor, then a host with two idle timers: the calls take turns, none is lost for good.
TEST_F(EditorHostX11, AnIdleTimerBesideTheGuiThreadThatOpensAndClosesTheEditor) {
  std::unique_ptr<X11Session> x11 = openX11();
  std::unique_ptr<PluginModule> plugin = load("Korvanav2.so");
  ASSERT_TRUE(x11 != nullptr && plugin != nullptr);
  const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "an idle timer of its own");
  {
    const IdleTimer timer(*plugin, std::chrono::milliseconds(2));
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(openEditor(*plugin, window), 1);
      EXPECT_TRUE(waitUntil([&] { return x11->hasViewableChild(window); }));
      const int idled = timer.idles();
      EXPECT_TRUE(waitUntil([&] { return timer.idles() > idled + 5; }));
      EXPECT_EQ(plugin->dispatch(EffectOpcode::EditClose), 1);
      EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(window); }));
    }
  }

  ASSERT_EQ(openEditor(*plugin, window), 1);
  {
    const IdleTimer first(*plugin, std::chrono::milliseconds(1));
    const IdleTimer second(*plugin, std::chrono::milliseconds(1));
    EXPECT_TRUE(waitUntil(
        [&] { return x11->hasViewableChild(window) && first.idles() > 200 && second.idles() > 200; }));
  }
  EXPECT_EQ(plugin->dispatch(EffectOpcode::EditClose), 1);
  plugin->unload();
  x11->destroyWindow(window);
}

// The GUI thread sits in a menu's modal loop inside its idle call. Another thread's idle is
// skipped, its open and its keys are refused, and its close ends the menu and then closes.
TEST_F(EditorHostX11, WhileTheGuiThreadHoldsAMenuOpenAnotherThreadWaitsOnlyToClose) {
  std::unique_ptr<X11Session> x11 = openX11();
  std::unique_ptr<PluginModule> plugin = load("Korvanav2.so");
  ASSERT_TRUE(x11 != nullptr && plugin != nullptr);
  const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "a menu held open");
  ASSERT_EQ(openEditor(*plugin, window), 1);
  {
    const IdleTimer gui(*plugin, std::chrono::milliseconds(33));
    ASSERT_TRUE(waitUntil([&] { return x11->hasViewableChild(window); }));
    const X11Session::Point at = x11->screenPosition(window);
    x11->moveMouse(at.x + kSkinMenuX, at.y + kSkinMenuY);
    x11->button(1, true);
    x11->button(1, false);
    x11->sync();
    ASSERT_TRUE(waitUntil([&] { return gui.insideIdleFor() > std::chrono::milliseconds(500); }))
        << "no menu held the idle";

    EXPECT_EQ(plugin->dispatch(EffectOpcode::EditIdle), 0);
    EXPECT_EQ(openEditor(*plugin, window), 0);
    EXPECT_EQ(plugin->dispatch(EffectOpcode::EditKeyDown, 'a'), 0);
    EXPECT_EQ(plugin->dispatch(EffectOpcode::EditClose), 1);
    EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(window); }));
    const int idled = gui.idles();
    EXPECT_TRUE(waitUntil([&] { return gui.idles() > idled; }));
  }
  plugin->unload();
  x11->destroyWindow(window);
}

// The GUI thread holds a menu open in the first instance's editor when another thread closes a
// second instance, its editor never opened or open in a window of its own. The close returns with
// the menu still open; the second instance's window goes once the menu is done with.
TEST_F(EditorHostX11, AMenuHeldOpenInOneEditorOutlivesTheCloseOfAnotherInstance) {
  std::unique_ptr<X11Session> x11 = openX11();
  ASSERT_NE(x11, nullptr);
  for (const bool secondEditorOpen : {false, true}) {
    SCOPED_TRACE(secondEditorOpen ? "second editor open" : "second editor never opened");
    std::unique_ptr<PluginModule> first = load("Korvanav2.so");
    std::unique_ptr<PluginModule> second = load("Korvanav2.so");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    const unsigned long firstWindow = x11->createWindow(0, 0, kWidth, kHeight, "a menu held open");
    const unsigned long secondWindow = x11->createWindow(kWidth, 0, kWidth, kHeight, "closed beside it");
    ASSERT_EQ(openEditor(*first, firstWindow), 1);
    if (secondEditorOpen) {
      ASSERT_EQ(openEditor(*second, secondWindow), 1);
      ASSERT_TRUE(waitUntil([&] {
        second->dispatch(EffectOpcode::EditIdle);
        return x11->hasViewableChild(secondWindow);
      }));
    }
    {
      const IdleTimer gui(*first, std::chrono::milliseconds(33));
      ASSERT_TRUE(waitUntil([&] { return x11->hasViewableChild(firstWindow); }));
      const X11Session::Point at = x11->screenPosition(firstWindow);
      x11->moveMouse(at.x + kSkinMenuX, at.y + kSkinMenuY);
      x11->button(1, true);
      x11->button(1, false);
      x11->sync();
      ASSERT_TRUE(waitUntil([&] { return gui.insideIdleFor() > std::chrono::milliseconds(500); }))
          << "no menu held the idle";
      const int idled = gui.idles();

      second->unload();
      EXPECT_EQ(gui.idles(), idled) << "the menu was dismissed";
      EXPECT_GT(gui.insideIdleFor(), std::chrono::milliseconds(500));

      const bool menuEnded = repeatUntil(
          [&] {
            x11->key("Escape", true);
            x11->key("Escape", false);
            x11->sync();
          },
          [&] { return gui.idles() > idled; });
      EXPECT_TRUE(menuEnded);
      // A close ends the menu it finds open, so that the host's thread comes back to be joined.
      if (!menuEnded) first->dispatch(EffectOpcode::EditClose);
      EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(secondWindow); }));
    }
    EXPECT_EQ(first->dispatch(EffectOpcode::EditClose), 1);
    first->unload();
    x11->destroyWindow(firstWindow);
    x11->destroyWindow(secondWindow);
  }
}

// A host of its own for a built module, beside PluginModule's: its callback answers the version,
// counts the calls, and its window-size callback takes the host's lock (which another of its
// threads may hold); the call the test names throws, as a host callback may.
class OwnHost {
 public:
  explicit OwnHost(const char* build) : module_(dlopen(module(build).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(module_, nullptr) << dlerror();
    current = this;
  }
  ~OwnHost() {
    current = nullptr;
    if (module_ != nullptr) dlclose(module_);
  }
  OwnHost(const OwnHost&) = delete;
  OwnHost& operator=(const OwnHost&) = delete;

  AEffect* make() {
    if (module_ == nullptr) return nullptr;
    const auto entry = reinterpret_cast<AEffect* (*)(HostCallback)>(dlsym(module_, "VSTPluginMain"));
    return entry != nullptr ? entry(&callback) : nullptr;
  }

  std::mutex lock;
  std::atomic<bool> inSizeCallback{false};
  std::atomic<int> calls{0};
  std::atomic<int> throwAtCall{0};  // 0: none

 private:
  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    OwnHost& host = *current;
    if (++host.calls == host.throwAtCall) throw std::runtime_error("a host fault");
    switch (static_cast<HostOpcode>(opcode)) {
      case HostOpcode::Version:
        return kVstVersion;
      case HostOpcode::SizeWindow: {
        host.inSizeCallback = true;
        const std::lock_guard<std::mutex> guard(host.lock);
        host.inSizeCallback = false;
        return 1;
      }
      default:
        return 0;
    }
  }

  static inline OwnHost* current = nullptr;
  void* module_;
};

VstIntPtr call(AEffect* effect, EffectOpcode opcode, void* ptr = nullptr) {
  return effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, 0, ptr, 0.0f);
}

void* asParent(unsigned long window) { return reinterpret_cast<void*>(window); }

const char* const kBuilds[] = {"Korvanav2.so", "Korvanav2Efx.so"};

// Thread A opens the editor in the host's window and waits in the window-size callback for the
// lock thread B holds while B ends the instance or closes its editor. B returns by itself; once B
// lets the lock go, A's open returns and the window is gone: with the instance, or closed as the
// host asked (a later open shows it again).
TEST_F(EditorHostX11, ACloseDuringTheFirstOpenOnAnotherThreadLeavesNoWindow) {
  std::unique_ptr<X11Session> x11 = openX11();
  ASSERT_NE(x11, nullptr);
  for (const char* build : kBuilds) {
    for (const EffectOpcode close : {EffectOpcode::Close, EffectOpcode::EditClose}) {
      SCOPED_TRACE(std::string(build) + (close == EffectOpcode::Close ? ", effClose" : ", effEditClose"));
      OwnHost host(build);
      AEffect* effect = host.make();
      ASSERT_NE(effect, nullptr);
      const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "closed during its first open");
      std::unique_lock<std::mutex> hostLock(host.lock);
      std::atomic<VstIntPtr> opened{-1};
      std::thread threadA([&] { opened = call(effect, EffectOpcode::EditOpen, asParent(window)); });
      ASSERT_TRUE(waitUntil([&] { return host.inSizeCallback.load(); }));
      EXPECT_TRUE(returnsUnaided([&] { EXPECT_EQ(call(effect, close), 1); }, [&] { hostLock.unlock(); }));
      if (hostLock.owns_lock()) hostLock.unlock();
      threadA.join();
      EXPECT_EQ(opened, 1);
      EXPECT_TRUE(waitUntil([&] { return !x11->hasViewableChild(window); }));
      if (close == EffectOpcode::EditClose) {
        for (int i = 0; i < 10; ++i) call(effect, EffectOpcode::EditIdle);
        EXPECT_FALSE(x11->hasViewableChild(window)) << "a window the host closed came back";
        ASSERT_EQ(call(effect, EffectOpcode::EditOpen, asParent(window)), 1);
        EXPECT_TRUE(waitUntil([&] {
          call(effect, EffectOpcode::EditIdle);
          return x11->hasViewableChild(window);
        }));
        call(effect, EffectOpcode::EditClose);
        call(effect, EffectOpcode::Close);
      }
      x11->destroyWindow(window);
    }
  }
}

// Each host call an editor open makes throws once in turn: that open answers 0 and leaves no
// window; the next open shows the window in the host's.
TEST_F(EditorHostX11, AfterAHostCallbackThrowsDuringAnOpenTheNextOpenShowsTheWindow) {
  std::unique_ptr<X11Session> x11 = openX11();
  ASSERT_NE(x11, nullptr);
  for (const char* build : kBuilds) {
    OwnHost host(build);
    AEffect* effect = host.make();
    ASSERT_NE(effect, nullptr);
    const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "a callback throws during the open");
    int before = host.calls;
    ASSERT_EQ(call(effect, EffectOpcode::EditOpen, asParent(window)), 1);
    const int openCalls = host.calls - before;
    call(effect, EffectOpcode::EditClose);
    ASSERT_GE(openCalls, 1) << "the window's size";
    for (int thrown = 1; thrown <= openCalls; ++thrown) {
      SCOPED_TRACE(std::string(build) + ", the open's call " + std::to_string(thrown) + " of " +
                   std::to_string(openCalls) + " throws");
      host.throwAtCall = host.calls + thrown;
      EXPECT_EQ(call(effect, EffectOpcode::EditOpen, asParent(window)), 0);
      host.throwAtCall = 0;
      EXPECT_TRUE(waitUntil([&] {
        call(effect, EffectOpcode::EditIdle);
        return !x11->hasViewableChild(window);
      }));
      EXPECT_EQ(call(effect, EffectOpcode::EditOpen, asParent(window)), 1);
      EXPECT_TRUE(waitUntil([&] {
        call(effect, EffectOpcode::EditIdle);
        return x11->hasViewableChild(window);
      }));
      EXPECT_EQ(call(effect, EffectOpcode::EditClose), 1);
    }
    call(effect, EffectOpcode::Close);
    x11->destroyWindow(window);
  }
}

// With a data folder the plug-in cannot use, the editor's first idle asks a box that names it, with
// no window of the editor's asking. Another thread's effClose or effEditClose takes the box down
// within the close's hand-over time, and the host's thread comes back from its idle.
TEST_F(EditorHostX11, ACloseFromAnotherThreadEndsABoxTheFirstIdleAsked) {
  constexpr auto kHandOverTime = std::chrono::milliseconds(600);
  std::unique_ptr<X11Session> x11 = openX11();
  ASSERT_NE(x11, nullptr);
  const std::filesystem::path notAFolder = data_.path() / "not a folder";
  data_.write("not a folder", "a file where the data folder should be\n");
  const ScopedEnvironment unusable("KORVANAV2_DATA_DIR", notAFolder.c_str());
  for (const char* build : kBuilds) {
    for (const EffectOpcode close : {EffectOpcode::Close, EffectOpcode::EditClose}) {
      SCOPED_TRACE(std::string(build) + (close == EffectOpcode::Close ? ", effClose" : ", effEditClose"));
      OwnHost host(build);
      AEffect* effect = host.make();
      ASSERT_NE(effect, nullptr);
      const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "a box from the first idle");
      ASSERT_EQ(call(effect, EffectOpcode::EditOpen, asParent(window)), 1);
      std::atomic<bool> stop{false};
      std::atomic<int> idles{0};
      // The host's GUI thread idles until told to stop; the idle with the box returns once it goes.
      std::thread gui([&] {
        while (!stop) {
          call(effect, EffectOpcode::EditIdle);
          ++idles;
          std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
      });
      ASSERT_TRUE(waitUntil([&] { return !x11->windowsAbove(window).empty(); })) << "no box showed";
      const int idled = idles;
      stop = true;
      const auto asked = std::chrono::steady_clock::now();
      std::thread closing([&] { EXPECT_EQ(call(effect, close), 1); });
      const bool boxGone = waitUntil([&] { return x11->windowsAbove(window).empty(); });
      const auto took = std::chrono::steady_clock::now() - asked;
      EXPECT_TRUE(boxGone) << "the box stayed";
      EXPECT_LE(took, kHandOverTime) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
      const bool ended = waitUntil([&] { return idles > idled; });
      EXPECT_TRUE(ended) << "the host's thread stayed in its idle";
      // A failure leaves the host's thread in the box until Escape answers it.
      if (!ended) {
        repeatUntil(
            [&] {
              x11->key("Escape", true);
              x11->key("Escape", false);
              x11->sync();
            },
            [&] { return idles > idled; });
      }
      gui.join();
      closing.join();
      if (close == EffectOpcode::EditClose) call(effect, EffectOpcode::Close);
      x11->destroyWindow(window);
    }
  }
}

// The GUI thread holds the menu of the Sound MAP window (a window the editor placed, whose own
// events ask for the menu): another thread's effEditClose ends it within the close's hand-over
// time, and the host's thread comes back from its idle.
TEST_F(EditorHostX11, ACloseFromAnotherThreadEndsAMenuOfTheSoundMapWindow) {
  constexpr int kSoundMapButtonX = 680;
  constexpr int kSoundMapButtonY = 12;
  // The map view: the browser window's lowest 512 rows, from its left edge.
  constexpr int kMapViewSide = 512;
  constexpr auto kHandOverTime = std::chrono::milliseconds(600);
  std::unique_ptr<X11Session> x11 = openX11();
  std::unique_ptr<PluginModule> plugin = load("Korvanav2.so");
  ASSERT_TRUE(x11 != nullptr && plugin != nullptr);
  const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "a menu of the sound map");
  ASSERT_EQ(openEditor(*plugin, window), 1);
  {
    const IdleTimer gui(*plugin, std::chrono::milliseconds(33));
    ASSERT_TRUE(waitUntil([&] { return x11->hasViewableChild(window); }));
    const X11Session::Point at = x11->screenPosition(window);
    std::vector<X11Session::Area> over;
    ASSERT_TRUE(repeatUntil(
        [&] {
          x11->moveMouse(at.x + kSoundMapButtonX, at.y + kSoundMapButtonY);
          x11->button(1, true);
          x11->button(1, false);
          x11->sync();
        },
        [&] { return (over = x11->windowsAbove(window)).size() == 1; }))
        << "the Sound MAP window did not open";
    const X11Session::Area browser = over.front();
    const int mapX = browser.at.x + kMapViewSide / 2;
    const int mapY = browser.at.y + browser.size.height - kMapViewSide / 2;
    ASSERT_TRUE(repeatUntil(
        [&] {
          x11->moveMouse(mapX, mapY);
          x11->button(3, true);
          x11->button(3, false);
          x11->sync();
        },
        [&] { return x11->windowsAbove(window).size() == 2 && gui.insideIdleFor() > std::chrono::milliseconds(500); }))
        << "no menu held the idle";

    const int idled = gui.idles();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(plugin->dispatch(EffectOpcode::EditClose), 1);
    const bool ended = waitUntil([&] { return gui.idles() > idled; });
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_TRUE(ended) << "the menu stayed";
    EXPECT_LE(took, kHandOverTime) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(waitUntil([&] { return x11->windowsAbove(window).empty(); }));
    // A failure leaves the host's thread in the menu until Escape ends it.
    if (!ended) {
      repeatUntil(
          [&] {
            x11->key("Escape", true);
            x11->key("Escape", false);
            x11->sync();
          },
          [&] { return gui.idles() > idled; });
    }
  }
  plugin->unload();
  x11->destroyWindow(window);
}

}  // namespace editor_host_x11_test
