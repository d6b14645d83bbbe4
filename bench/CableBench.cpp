// The patch cables' share of an editor frame: the simulation steps of 50 cables on the
// 920 × 1093 cable panel while the view scrolls up and down (every cable swings) and the pointer
// sweeps across the panel. One iteration is one editor idle pass, 50 ms of real time apart:
// 5 steps per cable. The time per iteration is the cost of a frame; the goal for a whole frame
// (physics and redraw) is 5 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/Physics.h"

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

void BM_CableFrame(benchmark::State& state) {
  Physics physics;
  physics.setPers(0.001);
  physics.setPersX(500);
  physics.setPersY(300);
  std::vector<std::unique_ptr<Cable>> cables;
  JackPlaces places;
  for (int i = 0; i < kCables; ++i) {
    cables.push_back(std::make_unique<Cable>(places.x(), places.y(), places.x(), places.y(), &physics, nullptr));
    cables.back()->setFlavor(1 + i % 5);
  }
  int64_t now = 1000000;
  for (auto& cable : cables) cable->idle(now);  // the first 100 steps, as a new cable takes them

  int64_t frame = 0;
  for (auto _ : state) {
    now += kIdleMillis;
    ++frame;
    // The view scrolls 16 pixels a frame, down for 10 frames and back up for 10: a swing of 4.
    const double swing = (frame / 10) % 2 == 0 ? 4.0 : -4.0;
    physics.setFingerX(static_cast<double>((frame * 37) % kPanelWidth));
    physics.setFingerY(static_cast<double>((frame * 53) % kPanelHeight));
    for (auto& cable : cables) {
      cable->move(0.0, swing);
      cable->idle(now);
    }
    benchmark::DoNotOptimize(cables.front()->getNode(Cable::kNodeCount / 2).getY());
  }
}

BENCHMARK(BM_CableFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
