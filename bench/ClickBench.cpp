// How soon a click shows in an editor's window: from a click sent through the X server (XTest), as
// a user's, to the first changed pixel of what the click changes, read back from the server
// (XGetImage). Each editor is hosted as a host hosts it: the built module loaded, a plain window of
// the host's own, and 30 idles a second on a host thread of its own. The time includes the wait for
// the host's next idle and the X server's work.
//
// Every iteration clicks our editor and then a peer's, Debian's DPF Nekobi (its waveform switch),
// so that both meet the same load. Counters: the median and the slowest of our clicks and of the
// peer's, in milliseconds; the time column is our clicks' mean. The goal for ours: a median of
// 40 ms and 60 ms at the most. Cases:
//   page    the toolbar's top and bottom page buttons in turn, watched on the panel;
//   switch  an INV switch of the voltage processor, watched on the switch;
//   next    the toolbar's next and previous preset buttons in turn, watched on the preset's name
//           (the factory bank is imported into the benchmark's data folder);
//   key     a key of the on-screen keyboard pressed (then released), watched on the key.
// Skipped without an X display or without the peer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst/VstAbi.h"
#include "tools/common/X11Session.h"
#include "tools/support/TemporaryDataFolder.h"
#include "tools/vsthost/PluginModule.h"

namespace click_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kIdlesPerSecond = 30;
constexpr const char* kOurModule = KORVANA_BINARY_DIR "/lib/Korvanav2.so";
constexpr const char* kFactoryBank = KORVANA_BINARY_DIR "/share/korvanav2/Factory.korbank2";
constexpr const char* kPeerModule = "/usr/lib/vst/Nekobi-vst.so";
// Where the windows lie on the screen: ours above, the peer's below it.
constexpr int kOurTop = 0;
constexpr int kPeerTop = 600;
// A place beside both windows, where the pointer waits between clicks.
constexpr int kAsideX = 1100;
constexpr int kAsideY = 900;
// Longer than this, a click counts as not shown.
constexpr auto kLongestWait = std::chrono::seconds(2);
// Between two looks at the watched pixels.
constexpr auto kPollStep = std::chrono::microseconds(250);
// Between two clicks: what a click started has ended, and a pause of varying length puts the
// next click at another moment of the host's idle period.
constexpr auto kSettleStep = std::chrono::milliseconds(60);
constexpr int kPauseMinMs = 40;
constexpr int kPauseMaxMs = 120;

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A click: where the pointer goes down, and the window's area that shows what it changes.
struct Click {
  int x = 0;
  int y = 0;
  Area watched;
};

// Our window on the page it opens on in a fresh data folder: every page, 527 rows, the panel's row 35
// at the top of the view below the 27-row toolbar.
constexpr Click kShowTop{804, 12, {40, 400, 60, 40}};
constexpr Click kShowBottom{842, 12, {40, 400, 60, 40}};
constexpr Click kInvSwitch{446, 392, {439, 384, 14, 22}};
constexpr Click kNextPreset{393, 15, {292, 3, 87, 17}};
constexpr Click kPreviousPreset{393, 7, {292, 3, 87, 17}};
// On the bottom page: a white key of the keyboard, in the front row of keys.
constexpr Click kWhiteKey{553, 460, {540, 440, 26, 40}};
// The peer's waveform switch.
constexpr Click kPeerSwitch{150, 66, {138, 44, 24, 44}};

// A data folder of the process's own, with the factory bank in its autoload folder: our plug-in
// imports it when it loads. One for the process: a module that stays loaded keeps the folder it
// read first. False when the bank is not there.
bool makeDataFolder() {
  static const TemporaryDataFolder folder;
  static const bool banked = [] {
    std::error_code failed;
    fs::create_directories(folder.path() / "autoload", failed);
    return !failed && fs::copy_file(kFactoryBank, folder.path() / "autoload" / "Factory.korbank2", failed);
  }();
  return banked;
}

// One plug-in's editor in a window at (0, top) of the screen, idled 30 times a second by a host
// thread that also loads and unloads the module, as a host's GUI thread does.
class IdledEditor {
 public:
  IdledEditor(std::string module, int top) : module_(std::move(module)), top_(top) {
    thread_ = std::thread([this] { host(); });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Starting; });
  }
  ~IdledEditor() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  IdledEditor(const IdledEditor&) = delete;
  IdledEditor& operator=(const IdledEditor&) = delete;

  // Empty once the window shows; else what went wrong.
  const std::string& failure() const { return failure_; }

 private:
  enum class State { Starting, Shown, Failed };

  void host() {
    std::unique_ptr<X11Session> x11 = X11Session::open(failure_);
    std::unique_ptr<PluginModule> plugin = x11 != nullptr ? PluginModule::load(module_, failure_) : nullptr;
    unsigned long window = 0;
    bool open = false;
    if (plugin != nullptr) {
      ERect* rect = nullptr;
      plugin->dispatch(EffectOpcode::EditGetRect, 0, 0, &rect);
      const int width = rect != nullptr ? rect->right - rect->left : 640;
      const int height = rect != nullptr ? rect->bottom - rect->top : 480;
      window = x11->createWindow(0, top_, width, height, "korvana-bench click");
      open = plugin->dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(window)) != 0;
      if (!open) failure_ = module_ + ": the editor did not open";
    }
    const Clock::duration period = std::chrono::microseconds(1000000 / kIdlesPerSecond);
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!open) setState(State::Failed);
    while (open && !stop_) {
      lock.unlock();
      plugin->dispatch(EffectOpcode::EditIdle);
      // Only this thread changes the state.
      const bool shown = state_ == State::Starting && x11->hasViewableChild(window);
      lock.lock();
      if (state_ == State::Starting) {
        if (shown) {
          setState(State::Shown);
        } else if (Clock::now() - start > std::chrono::seconds(10)) {
          failure_ = module_ + ": the editor's window did not show";
          setState(State::Failed);
          break;
        }
      }
      // A late host skips the idles it missed, as a timer does.
      const Clock::time_point now = Clock::now();
      while (next <= now) next += period;
      changed_.wait_until(lock, next, [this] { return stop_; });
    }
    lock.unlock();
    if (open) plugin->dispatch(EffectOpcode::EditClose);
    plugin.reset();
    if (window != 0) x11->destroyWindow(window);
  }

  void setState(State state) {
    state_ = state;
    changed_.notify_all();
  }

  const std::string module_;
  const int top_;
  std::string failure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Starting;
  bool stop_ = false;
  std::thread thread_;
};

// The clicks, from the benchmark's thread with a connection of its own.
class Clicker {
 public:
  explicit Clicker(X11Session& x11) : x11_(x11) {}

  // Milliseconds from the button going down to the first change of the watched area of the window
  // at (0, top); the button goes up at once unless `hold`. kLongestWait when nothing changed.
  double click(const Click& click, int top, bool hold = false) {
    waitUntilStill(click.watched, top);
    const std::vector<uint8_t> before = grab(click.watched, top);
    x11_.moveMouse(click.x, top + click.y);
    x11_.sync();
    const Clock::time_point sent = Clock::now();
    x11_.button(1, true);
    if (!hold) x11_.button(1, false);
    Clock::time_point seen = sent + kLongestWait;
    while (Clock::now() < sent + kLongestWait) {
      if (grab(click.watched, top) != before) {
        seen = Clock::now();
        break;
      }
      std::this_thread::sleep_for(kPollStep);
    }
    return std::chrono::duration<double, std::milli>(seen - sent).count();
  }
  void release() { x11_.button(1, false); }
  // The pointer goes aside, and the click's effects run their course.
  void rest() {
    x11_.moveMouse(kAsideX, kAsideY);
    x11_.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_(random_)));
  }

 private:
  std::vector<uint8_t> grab(const Area& area, int top) {
    return x11_.grab(area.x, top + area.y, area.width, area.height);
  }
  // Until the area is the same twice in a row (a cable swinging, a button springing back).
  void waitUntilStill(const Area& area, int top) {
    std::vector<uint8_t> last = grab(area, top);
    for (int step = 0; step < 20; ++step) {
      std::this_thread::sleep_for(kSettleStep);
      std::vector<uint8_t> now = grab(area, top);
      if (now == last) return;
      last = std::move(now);
    }
  }

  X11Session& x11_;
  std::minstd_rand random_{49};
  std::uniform_int_distribution<int> pause_{kPauseMinMs, kPauseMaxMs};
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double slowest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

enum class ClickCase { kPage, kSwitch, kNext, kKey };

void BM_ClickToPixels(benchmark::State& state, ClickCase clickCase) {
  std::string error;
  const std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::error_code absent;
  if (!fs::exists(kPeerModule, absent)) {
    state.SkipWithError("no peer: install dpf-plugins-vst");
    return;
  }
  if (!makeDataFolder()) {
    state.SkipWithError("no factory bank file: build the target korvana_factory_bank");
    return;
  }
  const IdledEditor ours(kOurModule, kOurTop);
  const IdledEditor peer(kPeerModule, kPeerTop);
  for (const IdledEditor* editor : {&ours, &peer}) {
    if (!editor->failure().empty()) {
      state.SkipWithError(editor->failure().c_str());
      return;
    }
  }
  Clicker clicker(*x11);
  // The keyboard lies on the bottom page.
  if (clickCase == ClickCase::kKey) clicker.click(kShowBottom, kOurTop);
  clicker.rest();
  std::vector<double> ourTimes;
  std::vector<double> peerTimes;
  // A first click that a window may take to gain the pointer's focus is not counted.
  clicker.click(kPeerSwitch, kPeerTop);
  clicker.rest();
  bool turn = false;
  for (auto _ : state) {
    double taken = 0.0;
    switch (clickCase) {
      case ClickCase::kPage:
        taken = clicker.click(turn ? kShowTop : kShowBottom, kOurTop);
        break;
      case ClickCase::kSwitch:
        taken = clicker.click(kInvSwitch, kOurTop);
        break;
      case ClickCase::kNext:
        taken = clicker.click(turn ? kPreviousPreset : kNextPreset, kOurTop);
        break;
      case ClickCase::kKey:
        taken = clicker.click(kWhiteKey, kOurTop, true);
        clicker.release();
        break;
    }
    ourTimes.push_back(taken);
    state.SetIterationTime(taken / 1000.0);
    clicker.rest();
    peerTimes.push_back(clicker.click(kPeerSwitch, kPeerTop));
    turn = !turn;
    clicker.rest();
  }
  state.counters["median_ms"] = median(ourTimes);
  state.counters["slowest_ms"] = slowest(ourTimes);
  state.counters["peer_median_ms"] = median(peerTimes);
  state.counters["peer_slowest_ms"] = slowest(peerTimes);
}

constexpr int kClicksPerCase = 40;

[[maybe_unused]] const bool kRegistered = [] {
  const struct {
    const char* name;
    ClickCase clickCase;
  } cases[] = {{"page", ClickCase::kPage}, {"switch", ClickCase::kSwitch}, {"next", ClickCase::kNext},
               {"key", ClickCase::kKey}};
  for (const auto& c : cases) {
    benchmark::RegisterBenchmark((std::string("BM_ClickToPixels/") + c.name).c_str(), BM_ClickToPixels, c.clickCase)
        ->UseManualTime()
        ->Iterations(kClicksPerCase)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace click_bench
