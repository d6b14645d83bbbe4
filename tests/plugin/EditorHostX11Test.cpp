// The editor of the built plug-in modules met as hosts really drive it: each editor call on a thread
// of its own, a second open without a close, and a process that exits with the editor still open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/CKorvanavTestHost.h"
#include "tools/common/X11Session.h"
#include "tools/vsthost/PluginModule.h"

namespace editor_host_x11_test {

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr int kWidth = 920;
constexpr int kHeight = 527;
constexpr int kGeneralVolume = 116;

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

template <typename Done>
bool waitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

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

}  // namespace editor_host_x11_test
