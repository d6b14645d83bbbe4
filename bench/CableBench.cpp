// The patch cables' share of an editor frame on the 920 × 1093 cable panel, with 50 cables all
// swinging while the view scrolls up and down and the pointer sweeps across the panel. One
// iteration is one editor idle pass, 50 ms of real time apart: 5 simulation steps per cable.
// BM_CableFrame times the simulation alone; BM_CableFrameDraw adds the redraw of the cables'
// change range through the kit, the way the cable panel does it: the range copied from the
// panel's buffer, then every cable that crosses it drawn over the copy. BM_CablePanelFrame is the
// same frame on a cable panel itself, in high quality (the highlight line on). The goal for a
// whole frame is 5 ms, so that the quality switch (ten changed frames within a second) keeps the
// highlight line. BM_CableRebuild is the rebuild of the cables from the connection parameters,
// every one of the 72 input jacks of the synthesizer, sequencer and keyboard panels connected, the
// cables found again as the editor finds them every 500 ms.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/ACablePanel.h"
#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaJackFactory.h"
#include "gui/editor/Physics.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/Surface.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace {

namespace L = EditorLayout;

constexpr int kCables = 50;
constexpr int kPanelWidth = L::kRootPanelSize.width;
constexpr int kPanelHeight = L::kRootPanelSize.height;
constexpr int64_t kCableIdleMillis = 50;
constexpr int64_t kClockStart = 1000000;
// The panel's view scrolls this many pixels a frame, down for 10 frames and back up for 10: a swing
// of 4.
constexpr int kScrollPerFrame = 16;

// Jack centres spread over the panel the same way on every run.
class JackPlaces {
 public:
  int x() { return 30 + static_cast<int>(next() % (kPanelWidth - 60)); }
  int y() { return 30 + static_cast<int>(next() % (kPanelHeight - 60)); }

 private:
  uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  uint32_t state_ = 12345;
};

class SwingingCables {
 public:
  SwingingCables() {
    physics_.setPers(0.001);
    physics_.setPersX(500);
    physics_.setPersY(300);
    JackPlaces places;
    for (int i = 0; i < kCables; ++i) {
      cables_.push_back(std::make_unique<Cable>(places.x(), places.y(), places.x(), places.y(), &physics_, nullptr));
      cables_.back()->setFlavor(1 + i % 5);
    }
    for (auto& cable : cables_) cable->idle(now_);  // the first 100 steps, as a new cable takes them
  }

  Physics& physics() { return physics_; }
  const std::vector<std::unique_ptr<Cable>>& cables() const { return cables_; }

  // The simulation steps of one idle pass.
  void step() {
    now_ += kCableIdleMillis;
    ++frame_;
    // The view scrolls 16 pixels a frame, down for 10 frames and back up for 10: a swing of 4.
    const double swing = (frame_ / 10) % 2 == 0 ? 4.0 : -4.0;
    physics_.setFingerX(static_cast<double>((frame_ * 37) % kPanelWidth));
    physics_.setFingerY(static_cast<double>((frame_ * 53) % kPanelHeight));
    for (auto& cable : cables_) {
      cable->move(0.0, swing);
      cable->idle(now_);
    }
  }

  // The union of the ranges of the cables that moved since their last draw, cut to the panel.
  CRect changeRange() const {
    CRect range;
    for (const auto& cable : cables_) {
      if (!cable->hasChanged()) continue;
      CRect own;
      cable->getRange(own);
      range = range.isEmpty() ? own
                              : CRect(std::min(range.left, own.left), std::min(range.top, own.top),
                                      std::max(range.right, own.right), std::max(range.bottom, own.bottom));
    }
    return range.bound({0, 0, kPanelWidth, kPanelHeight});
  }

 private:
  Physics physics_;
  std::vector<std::unique_ptr<Cable>> cables_;
  int64_t now_ = 1000000;
  int64_t frame_ = 0;
};

void BM_CableFrame(benchmark::State& state) {
  SwingingCables set;
  for (auto _ : state) {
    set.step();
    benchmark::DoNotOptimize(set.cables().front()->getNode(Cable::kNodeCount / 2).getY());
  }
}

// Argument: the rendering quality (1 draws the lit top line segment by segment).
void BM_CableFrameDraw(benchmark::State& state) {
  SwingingCables set;
  set.physics().setRenderingQuality(state.range(0) != 0);
  COffscreenContext buffer(kPanelWidth, kPanelHeight, kGreyCColor);
  COffscreenContext screen(kPanelWidth, kPanelHeight, kBlackCColor);
  for (auto _ : state) {
    set.step();
    const CRect range = set.changeRange();
    buffer.copyFrom(&screen, range, range.getTopLeft());
    for (const auto& cable : set.cables()) cable->draw(&screen, range);
    benchmark::DoNotOptimize(screen.getSurface().pixel(kPanelWidth / 2, kPanelHeight / 2));
  }
}

// 50 cables on a cable panel of its own, the frame's picture to draw on, and the clock.
class PanelFrame {
 public:
  PanelFrame() {
    panel_.setBounds(0, 0, kPanelWidth, kPanelHeight);
    JackPlaces places;
    for (int i = 0; i < kCables; ++i) {
      Cable* cable = panel_.getCableSet().addCable(places.x(), places.y(), places.x(), places.y(), nullptr);
      cable->setFlavor(1 + i % 5);
    }
    panel_.currentPositionChanged(0, 0);
    // The first 100 steps, as a new cable takes them, and a first whole drawing.
    panel_.idle();
    draw();
  }

  // The next frame: the view scrolls, the pointer moves, the cables step.
  void step() {
    clock_.advance(kCableIdleMillis);
    ++frame_;
    scroll_ += (frame_ / 10) % 2 == 0 ? kScrollPerFrame : -kScrollPerFrame;
    panel_.currentPositionChanged(0, -scroll_);
    panel_.mouseMoved(static_cast<int>((frame_ * 37) % kPanelWidth), static_cast<int>((frame_ * 53) % kPanelHeight));
    panel_.idle();
  }
  void draw() {
    CRect painted(-1, -1, -1, -1);
    panel_.update(&picture_, 0, 0, painted);
    picture_.resetClipRect();
  }

 private:
  KitClock::Manual clock_{kClockStart};
  ACablePanel panel_{nullptr, nullptr, nullptr};
  COffscreenContext picture_{kPanelWidth, kPanelHeight};
  int64_t frame_ = 0;
  int scroll_ = 0;
};

void BM_CablePanelFrame(benchmark::State& state) {
  const juce::ScopedJuceInitialiser_GUI juce;
  PanelFrame frame;
  for (auto _ : state) {
    frame.step();
    frame.draw();
  }
}

// The editor's three panels holding every jack of the layout, each input fed by an output.
class Patchbay {
 public:
  Patchbay() {
    BitmapManager::regist();
    instrument_.setGuiInterface(&gui_);
    gui_.setInstrumentInterface(&instrument_);
    instrument_.setConnectionManager(&manager_);
    root_.setBounds(0, 0, kPanelWidth, kPanelHeight);
    gui_.setRootPanel(&root_);
    for (L::PanelId id : {L::PanelId::Synthesizer, L::PanelId::Sequencer, L::PanelId::Keyboard}) {
      const L::Rect bounds = L::panelBounds(id);
      auto* panel = new APanel(&instrument_, &gui_);
      panel->setBounds(bounds.x, bounds.y, bounds.width, bounds.height);
      root_.addComponent(panel);
      for (const L::WidgetRow& row : L::panelRows(id)) {
        if (AComponent* jack = jacks_.makeJack(*panel, row)) panel->addComponent(jack);
      }
    }
    std::vector<int> outputs;
    for (const auto& [id, output] : manager_.getAudioOutputs()) outputs.push_back(id);
    size_t next = 0;
    for (const auto& [id, input] : manager_.getAudioInputs()) {
      plugin_.setParameter(id, static_cast<float>(outputs[next++ % outputs.size()]));
    }
  }
  ~Patchbay() {
    root_.removeDeleteAllComponents();
    BitmapManager::unregist();
  }

  void rebuild() { manager_.buildCables(&root_.getCableSet()); }
  int inputs() const { return static_cast<int>(manager_.getAudioInputs().size()); }
  int cables() { return root_.getCableSet().getCount(); }

 private:
  FakeVstInstrument plugin_;
  FakeInstrumentInterface instrument_{&plugin_};
  KorvanaGuiInterface gui_;
  KorvanaConnectionManager manager_{&instrument_, &gui_};
  ACablePanel root_{&instrument_, &gui_, &manager_};
  KorvanaJackFactory jacks_;
};

void BM_CableRebuild(benchmark::State& state) {
  const juce::ScopedJuceInitialiser_GUI juce;
  Patchbay patchbay;
  patchbay.rebuild();
  for (auto _ : state) patchbay.rebuild();
  if (patchbay.inputs() != 72 || patchbay.cables() != 72) state.SkipWithError("not every input jack has a cable");
  state.counters["cables"] = patchbay.cables();
}

BENCHMARK(BM_CableFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CableFrameDraw)->ArgName("quality")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CablePanelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CableRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
