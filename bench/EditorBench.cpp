// What the plug-in's editor costs while it is open, on the real plug-in object opened as a host
// opens it (a data folder of its own under TMPDIR), page all at its full height, every cable input
// up to a count (the argument `inputs`) fed by an output beside the start programme's own cables
// (the counter `cables` gives how many the editor draws), offscreen on a stopped clock or in a window on the X display.
// One iteration is one host idle, 33 ms apart as at 30 idles a second; `cpu_per_second` is the CPU
// time that 30 such idles take, in a window with JUCE's painting of it (the X server's work is
// not counted): the share of a core that the editor takes.
//
// BM_SettledEditor: the cables at rest and nothing changing (the goal: 2% of a core at most).
// BM_SwingingEditor: every cable swinging (8% at most with 40 inputs fed).
// BM_EditorFullRepaint: a skin switch, which draws the whole panel again, offscreen (5 ms at most).
// BM_EditorPageFlip: the top and bottom pages in turn in a real window on the X display (8 ms at
// most), the time taken by the editor's idle and JUCE's painting of the window; skipped without a
// display.
// BM_HostedEditorAtRest/peer:0|1: what a host meets with an editor at rest. The built module, ours
// (0) or amsynth's VST build (1, /usr/lib/vst/amsynth_vst.so), loaded as a host loads it, its editor
// opened in a plain window on the X display and idled 30 times a second; ours starts on the factory
// bank's first preset and its cables come to rest first. One iteration is one second of idles:
// `cpu_per_second` is the CPU time the whole process took meanwhile (every thread the plug-in runs,
// JUCE's timers among them, and the host's pacing; not the X server's), `idle_us` the CPU time of
// one idle call on the host's thread, `x_round_trips_per_second` the replies the plug-in waited for
// from the X server. The goal: ours at or below the peer's CPU, and no round trip. Skipped without a
// display or a module.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/editor/KorvanavEditor.h"
#include "gui/toolkit/AFrame.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/ScriptedUiService.h"
#include "platform/os/DataFolder.h"
#include "platform/vst/VstAbi.h"
#include "plugin/CKorvanav.h"
#include "tools/common/X11Session.h"
#include "tools/vsthost/PluginModule.h"

namespace {
// Every reply the process's X connections have waited for.
std::atomic<long> gXReplies{0};
}  // namespace

// Xlib reads every reply in _XReply, which libX11's own calls reach through its procedure linkage
// table: this program's definition, exported (bench/CMakeLists.txt), stands in front of libX11's and
// counts them.
extern "C" int _XReply(void* display, void* reply, int extra, int discard) {
  using Real = int (*)(void*, void*, int, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
  ++gXReplies;
  return real(display, reply, extra, discard);
}

namespace {

constexpr int64_t kEditorIdleMillis = 33;
constexpr int kIdlesPerSecond = 30;
constexpr int kFirstInput = 178;
constexpr int kLastInput = 252;
constexpr int kVcaSwitches[] = {207, 208};  // ids among the inputs that are switches
// Outputs of the synthesizer panel, fed to the inputs in turn.
constexpr int kOutputs[] = {1,  3,  5,  6,  7,  8,  10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 23,
                            24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 56, 57};
constexpr int kPageTop = 0;
constexpr int kPageBottom = 1;
constexpr int kPageAll = 2;
constexpr int kTallest = 1120;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == static_cast<VstInt32>(HostOpcode::Version) ? 2400 : 0;
}

// A data folder of the benchmark's own, gone with it.
class ScratchData {
 public:
  ScratchData() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvana-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    setenv(DataFolder::kOverrideVariable, path_.c_str(), 1);
  }
  ~ScratchData() {
    unsetenv(DataFolder::kOverrideVariable);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

// The instrument with its editor open in `parentWindow` (null: offscreen), `inputs` inputs fed.
class OpenEditor {
 public:
  OpenEditor(int inputs, int page, void* parentWindow) {
    plugin_ = new CKorvanav(&hostCallback, BuildIdentity{0x4b4f5256, true, "Korvanav2"});
    dispatch(EffectOpcode::Open);
    dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(EffectOpcode::SetBlockSize, 0, 512);
    dispatch(EffectOpcode::MainsChanged, 0, 1);
    dispatch(EffectOpcode::EditOpen, 0, 0, parentWindow);
    editor()->increasePrefSizeHeight(kTallest - editor()->getPreferredHeight());
    editor()->setPage(page, false);
    int fed = 0;
    for (int input = kFirstInput; input <= kLastInput && fed < inputs; ++input) {
      if (input == kVcaSwitches[0] || input == kVcaSwitches[1]) continue;
      plugin_->setParameter(input, static_cast<float>(kOutputs[fed++ % std::size(kOutputs)]));
    }
  }
  ~OpenEditor() {
    dispatch(EffectOpcode::EditClose);
    dispatch(EffectOpcode::MainsChanged, 0, 0);
    dispatch(EffectOpcode::Close);
  }
  OpenEditor(const OpenEditor&) = delete;
  OpenEditor& operator=(const OpenEditor&) = delete;

  void idle() { dispatch(EffectOpcode::EditIdle); }
  KorvanavEditor* editor() const { return plugin_->getKorEditor(); }
  CKorvanav& plugin() { return *plugin_; }
  int cables() const { return editor()->getRootPanel()->getCableSet().getCount(); }
  bool resting() const {
    const CableSetView& set = editor()->getRootPanel()->getCableSet();
    for (int i = 0; i < set.getCount(); ++i) {
      if (!set.getCable(i)->isResting()) return false;
    }
    return true;
  }

 private:
  void dispatch(EffectOpcode opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    AEffect* effect = plugin_->getAeffect();
    effect->dispatcher(effect, static_cast<VstInt32>(opcode), index, value, ptr, opt);
  }

  CKorvanav* plugin_ = nullptr;  // deleted by its Close
};

// Where the editor opens: offscreen on the stopped clock, or on the X display in a plain window
// made as a host makes one, on the real clock. JUCE runs on this thread with a scripted UI service
// and a data folder of the benchmark's own.
class Host {
 public:
  // Null with `error` set when a window is asked for and there is no display.
  static std::unique_ptr<Host> open(bool window, std::string& error) {
    std::unique_ptr<X11Session> x11;
    if (window && (x11 = X11Session::open(error)) == nullptr) return nullptr;
    return std::unique_ptr<Host>(new Host(std::move(x11)));
  }
  ~Host() {
    editor_.reset();
    GuiLayer::stopDesktop();
    if (x11_ != nullptr) x11_->destroyWindow(window_);
  }

  OpenEditor& openEditor(int inputs, int page) {
    editor_.emplace(inputs, page, x11_ != nullptr ? reinterpret_cast<void*>(window_) : nullptr);
    return *editor_;
  }
  // Time passes: the stopped clock moves on, or this thread sleeps as a host's GUI thread waits for
  // its next idle (whose JUCE messages paint the window).
  void pass(int64_t millis) {
    if (clock_) clock_->advance(millis);
    if (x11_ != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
  }

 private:
  explicit Host(std::unique_ptr<X11Session> x11) : x11_(std::move(x11)) {
    if (x11_ == nullptr) {
      clock_.emplace(1000000);
    } else {
      window_ = x11_->createWindow(0, 0, KorvanavEditor::kWidth, kTallest, "korvana-bench");
    }
  }

  std::unique_ptr<X11Session> x11_;
  unsigned long window_ = 0;
  juce::ScopedJuceInitialiser_GUI juce_;
  ScratchData data_;
  ScriptedUiService ui_;
  UiService::Installed installed_{ui_};
  std::optional<KitClock::Manual> clock_;
  std::optional<OpenEditor> editor_;
};

void reportCore(benchmark::State& state) {
  // The CPU time of one idle, times 30 idles a second.
  state.counters["cpu_per_second"] = benchmark::Counter(
      1.0 / kIdlesPerSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Idles until every cable rests (at most a minute of the clock).
bool settle(Host& host, OpenEditor& open) {
  for (int idles = 0; idles < 60 * kIdlesPerSecond; ++idles) {
    host.pass(kEditorIdleMillis);
    open.idle();
    if (idles > kIdlesPerSecond && open.resting()) return true;
  }
  return false;
}

std::unique_ptr<Host> hostFor(benchmark::State& state, bool window) {
  std::string error;
  std::unique_ptr<Host> host = Host::open(window, error);
  if (host == nullptr) state.SkipWithError(error.c_str());
  return host;
}

// Arguments: the inputs fed, and 1 for a window.
void BM_SettledEditor(benchmark::State& state) {
  const std::unique_ptr<Host> host = hostFor(state, state.range(1) != 0);
  if (host == nullptr) return;
  OpenEditor& open = host->openEditor(static_cast<int>(state.range(0)), kPageAll);
  if (!settle(*host, open)) state.SkipWithError("the cables did not come to rest");
  for (auto _ : state) {
    host->pass(kEditorIdleMillis);
    open.idle();
  }
  state.counters["cables"] = open.cables();
  reportCore(state);
}

// Arguments: the inputs fed, and 1 for a window. Every cable swings by 4 pixels a frame, down for 10
// frames and up for 10, as a view moving 16 pixels a frame swings them.
void BM_SwingingEditor(benchmark::State& state) {
  const std::unique_ptr<Host> host = hostFor(state, state.range(1) != 0);
  if (host == nullptr) return;
  OpenEditor& open = host->openEditor(static_cast<int>(state.range(0)), kPageAll);
  settle(*host, open);
  CableSetView& cables = open.editor()->getRootPanel()->getCableSet();
  int frame = 0;
  for (auto _ : state) {
    cables.moveCables(0, frame++ % 20 < 10 ? 4 : -4);
    host->pass(kEditorIdleMillis);
    open.idle();
  }
  state.counters["cables"] = open.cables();
  reportCore(state);
}

void BM_EditorFullRepaint(benchmark::State& state) {
  const std::unique_ptr<Host> host = hostFor(state, false);
  OpenEditor& open = host->openEditor(44, kPageAll);
  settle(*host, open);
  int skin = 0;
  for (auto _ : state) {
    skin = 1 - skin;
    open.plugin().setParameter(KorvanaPanel::kSkinId, static_cast<float>(skin));
    host->pass(kEditorIdleMillis * 2);  // past the editor's 50 ms between work passes
    open.idle();
  }
}

void BM_EditorPageFlip(benchmark::State& state) {
  const std::unique_ptr<Host> host = hostFor(state, true);
  if (host == nullptr) return;
  OpenEditor& open = host->openEditor(0, kPageTop);
  settle(*host, open);
  int page = kPageTop;
  for (auto _ : state) {
    page = page == kPageTop ? kPageBottom : kPageTop;
    open.editor()->setPage(page, false);
    // The first idle draws the page, the next paints the window.
    for (int idle = 0; idle < 2; ++idle) {
      open.idle();
      host->pass(kEditorIdleMillis);
    }
  }
}

// CPU time of the process or of the calling thread.
double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

namespace fs = std::filesystem;

// Where this program's build tree keeps the built modules and the factory bank.
// Empty when the link cannot be read: the files are then not found.
fs::path buildTree() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
}

// HOME and the XDG folders in a scratch folder of their own for as long as it lives: a peer
// plug-in writes its settings and presets there, not into the user's.
class ScratchHome {
 public:
  ScratchHome() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    std::error_code ignored;
    const fs::path temporary = fs::temp_directory_path(ignored);
    std::string pattern = (temporary / "korvana-bench-home-XXXXXX").string();
    if (temporary.empty() || mkdtemp(pattern.data()) == nullptr) return;
    home_ = pattern;
    fs::create_directories(home_ / ".config", ignored);
    fs::create_directories(home_ / ".local/share", ignored);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / ".local/share").c_str(), 1);
  }
  ~ScratchHome() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
    std::error_code ignored;
    if (!home_.empty()) fs::remove_all(home_, ignored);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  // False when no scratch folder could be made: the variables are then the user's.
  bool made() const { return !home_.empty(); }

 private:
  static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  std::vector<std::optional<std::string>> saved_;
  fs::path home_;
};

// A built module's editor opened as a third-party host opens it: the instance at 44.1 kHz and
// running, its editor in a plain window of the host's as large as the editor says, idled at 30 a
// second on this thread.
class HostedEditor {
 public:
  // Null with `error` set when there is no display, no module or no editor.
  static std::unique_ptr<HostedEditor> open(const fs::path& module, std::string& error) {
    std::unique_ptr<X11Session> x11 = X11Session::open(error);
    if (x11 == nullptr) return nullptr;
    std::unique_ptr<PluginModule> plugin = PluginModule::load(module.string(), error);
    if (plugin == nullptr) return nullptr;
    plugin->dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin->dispatch(EffectOpcode::SetBlockSize, 0, 512);
    plugin->dispatch(EffectOpcode::MainsChanged, 0, 1);
    ERect* rect = nullptr;
    plugin->dispatch(EffectOpcode::EditGetRect, 0, 0, &rect);
    const int width = rect != nullptr ? rect->right - rect->left : kFallbackWidth;
    const int height = rect != nullptr ? rect->bottom - rect->top : kFallbackHeight;
    const unsigned long window = x11->createWindow(0, 0, width, height, "korvana-bench: hosted editor");
    if (plugin->dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(window)) == 0) {
      x11->destroyWindow(window);
      error = module.string() + ": the editor did not open";
      return nullptr;
    }
    auto hosted = std::unique_ptr<HostedEditor>(new HostedEditor(std::move(x11), std::move(plugin), window));
    if (!hosted->showWithin(kLongestWaitForWindow)) {
      error = module.string() + ": the editor's window never showed";
      return nullptr;
    }
    return hosted;
  }
  ~HostedEditor() {
    plugin_->dispatch(EffectOpcode::EditClose);
    plugin_->unload();
    x11_->destroyWindow(window_);
  }
  HostedEditor(const HostedEditor&) = delete;
  HostedEditor& operator=(const HostedEditor&) = delete;

  // Idles for `seconds`, kIdlesPerSecond a second, paced as a host's timer paces them; the CPU time
  // that the idle calls took on this thread, in seconds.
  double idleFor(int seconds) {
    const auto period = std::chrono::milliseconds(kEditorIdleMillis);
    auto next = std::chrono::steady_clock::now();
    double inIdles = 0.0;
    for (int i = 0; i < seconds * kIdlesPerSecond; ++i) {
      next += period;
      std::this_thread::sleep_until(next);
      const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      plugin_->dispatch(EffectOpcode::EditIdle);
      inIdles += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }
    return inIdles;
  }

 private:
  static constexpr int kFallbackWidth = 640;
  static constexpr int kFallbackHeight = 480;
  static constexpr int kLongestWaitForWindow = 10;

  HostedEditor(std::unique_ptr<X11Session> x11, std::unique_ptr<PluginModule> plugin, unsigned long window)
      : x11_(std::move(x11)), plugin_(std::move(plugin)), window_(window) {}
  bool showWithin(int seconds) {
    for (int second = 0; second < seconds && !x11_->hasViewableChild(window_); ++second) idleFor(1);
    return x11_->hasViewableChild(window_);
  }

  std::unique_ptr<X11Session> x11_;
  std::unique_ptr<PluginModule> plugin_;
  unsigned long window_;
};

// Long enough for ours to bring the start preset's cables to rest and let go of the window's picture.
constexpr int kSecondsToRest = 8;

// Argument: 0 for our instrument, 1 for the peer.
void BM_HostedEditorAtRest(benchmark::State& state) {
  const bool peer = state.range(0) != 0;
  const ScratchData data;
  const ScratchHome home;
  if (!home.made()) {
    state.SkipWithError("cannot make a scratch home folder under TMPDIR");
    return;
  }
  const fs::path bank = buildTree() / "share/korvanav2/Factory.korbank2";
  std::error_code ignored;
  if (!peer && fs::exists(bank, ignored)) {
    fs::create_directories(DataFolder::path() / "autoload", ignored);
    fs::copy_file(bank, DataFolder::path() / "autoload/Factory.korbank2", ignored);
  }
  const fs::path module = peer ? fs::path("/usr/lib/vst/amsynth_vst.so") : buildTree() / "lib/Korvanav2.so";
  std::string error;
  std::unique_ptr<HostedEditor> editor = HostedEditor::open(module, error);
  if (editor == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  editor->idleFor(kSecondsToRest);
  double cpu = 0.0;
  double inIdles = 0.0;
  long replies = 0;
  for (auto _ : state) {
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const long repliesBefore = gXReplies;
    inIdles += editor->idleFor(1);
    cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    replies += gXReplies - repliesBefore;
  }
  const auto seconds = static_cast<double>(state.iterations());
  state.counters["cpu_per_second"] = cpu / seconds;
  state.counters["idle_us"] = 1e6 * inIdles / (seconds * kIdlesPerSecond);
  state.counters["x_round_trips_per_second"] = static_cast<double>(replies) / seconds;
}

BENCHMARK(BM_SettledEditor)->ArgNames({"inputs", "window"})->Args({44, 0})->Args({73, 0})->Args({44, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwingingEditor)->ArgNames({"inputs", "window"})->Args({40, 0})->Args({40, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPageFlip)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_HostedEditorAtRest)->ArgName("peer")->Arg(0)->Arg(1)->Iterations(10)->UseRealTime()
    ->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
