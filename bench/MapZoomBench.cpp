// The cost of one zoom of the sound map holding a thousand presets: every marker moved and sized,
// the map resized, as the zoom slider's drag asks many times a second. One iteration is one zoom
// step between 0.5 and 5.
//
// And the cost of opening the map of a six-preset library whose cache file lists 50,000 presets
// (one made for another library, or damaged): one iteration reads the file and makes the map.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

#include "soundmap/CPresetCache.h"
#include "soundmap/CPresetMapComponent.h"
#include "tools/support/CKorvanavTestHost.h"
#include "tools/support/FakeInstrument.h"
#include "tools/support/TemporaryDataFolder.h"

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
    instrument.presets.push_back({entry.id, kInstrumentPad, entry.name, "A", {}});
  }
  if (!cache.saveCache(instrument.getDefPresetCacheFName().c_str(), nullptr)) {
    state.SkipWithError("the cache file could not be written");
    return;
  }
  CPresetMapComponent map(&instrument);
  if (map.markers().size() != kPresets) {
    state.SkipWithError("the map does not hold every preset");
    return;
  }
  float zoom = 0.5f;
  for (auto _ : state) {
    zoom = zoom >= 5.0f ? 0.5f : zoom + 0.25f;
    map.setZoomFactor(zoom);
    benchmark::DoNotOptimize(map.getWidth());
  }
}

void BM_MapOpenStaleCache(benchmark::State& state) {
  constexpr int kLines = 50000;
  constexpr int kLibrary = 6;
  const juce::ScopedJuceInitialiser_GUI juce;
  const TemporaryDataFolder data;
  FakeInstrument instrument;
  for (int k = 0; k < kLibrary; ++k) instrument.presets.push_back({1001001 + k, kInstrumentPad, "P", "A", {}});
  CPresetCache cache;
  for (int line = 0; line < kLines; ++line) {
    CPresetCacheEntry entry;
    entry.id = line % 1000 == 999 ? 1001001 + line / 1000 % kLibrary : 9001001 + line % 998;
    cache.entries().push_back(entry);
  }
  if (!cache.saveCache(instrument.getDefPresetCacheFName().c_str(), nullptr)) {
    state.SkipWithError("the cache file could not be written");
    return;
  }
  for (auto _ : state) {
    const CPresetMapComponent map(&instrument);
    benchmark::DoNotOptimize(map.markers().size());
  }
}

}  // namespace

BENCHMARK(BM_MapZoom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapOpenStaleCache)->Unit(benchmark::kMillisecond);
