// The cost of one zoom of the sound map holding a thousand presets: every marker moved and sized,
// the map resized, as the zoom slider's drag asks many times a second. One iteration is one zoom
// step between 0.5 and 5.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

#include "plugin/CKorvanavTestHost.h"
#include "soundmap/CPresetCache.h"
#include "soundmap/CPresetMapComponent.h"
#include "soundmap/FakeInstrument.h"

namespace {

constexpr int kPresets = 1000;

void BM_MapZoom(benchmark::State& state) {
  const juce::ScopedJuceInitialiser_GUI juce;
  const TemporaryDataFolder data;
  FakeInstrument instrument;
  CPresetCache cache;
  for (int i = 0; i < kPresets; ++i) {
    CPresetCacheEntry entry;
    entry.id = 1001001 + i;
    entry.instrument = i % kInstrumentTypeCount;
    entry.x = static_cast<float>((i * 37) % 1024);
    entry.y = static_cast<float>((i * 91) % 1024);
    std::snprintf(entry.name, CPresetCacheEntry::kNameSize, "P%d", i);
    cache.entries().push_back(entry);
  }
  if (!cache.saveCache(instrument.getDefPresetCacheFName().c_str(), nullptr)) {
    state.SkipWithError("the cache file could not be written");
    return;
  }
  CPresetMapComponent map(&instrument);
  float zoom = 0.5f;
  for (auto _ : state) {
    zoom = zoom >= 5.0f ? 0.5f : zoom + 0.25f;
    map.setZoomFactor(zoom);
    benchmark::DoNotOptimize(map.getWidth());
  }
}

}  // namespace

BENCHMARK(BM_MapZoom)->Unit(benchmark::kMicrosecond);
