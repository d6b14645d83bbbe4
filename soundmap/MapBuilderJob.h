#pragma once
// The work of a map rebuild, in four steps: analyse every preset (read it from the library, take
// its feature vector), place the presets on the map and write the cache file, draw and write the
// background picture, and finish. A stop asked for is honoured between steps: a step that has
// started runs to its end, so a file being written is always closed.
//
// The job runs on whatever thread calls run(): a worker behind a progress window
// (PresetMapBuilder), or a tool's or a test's own thread. It reports through the progress
// interface of the UI service, which also carries the stop request.

#include <array>
#include <string>
#include <vector>

#include "platform/gui/UiService.h"
#include "soundmap/CPresetCache.h"
#include "soundmap/ISoundMapSupport.h"

class MapBuilderJob {
 public:
  struct Step {
    double progress;
    const char* status;
  };
  static constexpr std::array<Step, 4> kSteps = {{
      {0.0, "Analysing all presets (1-2 min.)..."},
      {0.25, "Placing presets on map (~10 min.)..."},
      {0.5, "Computing map background (~5 min.)..."},
      {0.75, "Completed !"},
  }};

  explicit MapBuilderJob(ISoundMapSupport& support) : support_(support) {}

  void run(UiService::Progress& progress);

  // The entries as far as the job got: built by the analysis, placed by the scaling.
  const CPresetCache& cache() const { return cache_; }
  // The files (relative to the data folder) that could not be written, in the order tried.
  const std::vector<std::string>& unwrittenFiles() const { return unwrittenFiles_; }

 private:
  // False when a stop was asked for; otherwise shows the step's progress and text.
  static bool startNewStep(int step, UiService::Progress& progress);

  ISoundMapSupport& support_;
  CPresetCache cache_;
  std::vector<std::string> unwrittenFiles_;
};
