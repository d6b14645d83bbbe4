// What the plug-in's editor costs while it is open, on the real plug-in object opened as a host
// opens it (a data folder of its own under TMPDIR), page all at its full height, every cable input
// up to a count fed by an output, offscreen on a stopped clock or in a window on the X display.
// One iteration is one host idle, 33 ms apart as at 30 idles a second; `cpu_per_second` is the CPU
// time that 30 such idles take, in a window with JUCE's painting of it (the X server's work is
// not counted): the share of a core that the editor takes.
//
// BM_SettledEditor: the cables at rest and nothing changing (the goal: 2% of a core at most).
// BM_SwingingEditor: every cable swinging (8% at most for 40 cables).
// BM_EditorFullRepaint: a skin switch, which draws the whole panel again, offscreen (5 ms at most).
// BM_EditorPageFlip: the top and bottom pages in turn in a real window on the X display (8 ms at
// most), the time taken by the editor's idle and JUCE's painting of the window; skipped without a
// display.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

// The instrument with its editor open in `parentWindow` (null: offscreen), `cables` inputs fed.
class OpenEditor {
 public:
  OpenEditor(int cables, int page, void* parentWindow) {
    plugin_ = new CKorvanav(&hostCallback, BuildIdentity{0x4b4f5256, true, "Korvanav2"});
    dispatch(EffectOpcode::Open);
    dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(EffectOpcode::SetBlockSize, 0, 512);
    dispatch(EffectOpcode::MainsChanged, 0, 1);
    dispatch(EffectOpcode::EditOpen, 0, 0, parentWindow);
    editor()->increasePrefSizeHeight(kTallest - editor()->getPreferredHeight());
    editor()->setPage(page, false);
    int fed = 0;
    for (int input = kFirstInput; input <= kLastInput && fed < cables; ++input) {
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

  OpenEditor& openEditor(int cables, int page) {
    editor_.emplace(cables, page, x11_ != nullptr ? reinterpret_cast<void*>(window_) : nullptr);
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

// Arguments: the cables, and 1 for a window.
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

// Arguments: the cables, and 1 for a window. Every cable swings by 4 pixels a frame, down for 10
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

BENCHMARK(BM_SettledEditor)->ArgNames({"cables", "window"})->Args({44, 0})->Args({73, 0})->Args({44, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwingingEditor)->ArgNames({"cables", "window"})->Args({40, 0})->Args({40, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPageFlip)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
