// The patch cables' share of an editor frame on the 920 × 1093 cable panel, with 50 cables all
// swinging while the view scrolls up and down and the pointer sweeps across the panel. One
// iteration is one editor idle pass, 50 ms of real time apart: 5 simulation steps per cable.
// BM_CableFrame times the simulation alone; BM_CableFrameDraw adds the redraw of the cables'
// change range through the kit, the way the cable panel does it: the range copied from the
// panel's buffer, then every cable that crosses it drawn over the copy. The goal for a whole
// frame is 5 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/Physics.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/Surface.h"

namespace {

constexpr int kCables = 50;
constexpr int kPanelWidth = 920;
constexpr int kPanelHeight = 1093;
constexpr int64_t kIdleMillis = 50;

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
    now_ += kIdleMillis;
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

BENCHMARK(BM_CableFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CableFrameDraw)->ArgName("quality")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
