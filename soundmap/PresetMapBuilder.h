#pragma once
// A map rebuild behind a modal progress window ("busy...", with a "Cancel" button): the job runs
// on a worker thread while the GUI thread shows its progress. The window waits for the worker
// however long its current step takes; the worker is never killed.
//
// rebuild() is the whole flow the map's menu starts: the confirmation, the rebuild, the report,
// and the browser closed so that its next opening reads the new files.

#include "soundmap/ISoundMapSupport.h"
#include "soundmap/IPresetSelector.h"
#include "soundmap/MapBuilderJob.h"

class PresetMapBuilder {
 public:
  static constexpr const char* kWindowTitle = "busy...";
  static constexpr const char* kCancelButton = "Cancel";
  static constexpr const char* kConfirmTitle = "Rebuild Preset Map";
  static constexpr const char* kConfirmText =
      "This will recalculate the preset locations on the map, and is the only way to see recently added "
      "preset.This operation may take a long time (10-30 min.), are you sure you want to proceed now ?";
  static constexpr const char* kCompleteTitle = "Rebuild complete";
  static constexpr const char* kCompleteText =
      "The Preset Map window will close now, and the updated map will be available next time you open the "
      "Preset Map.";
  static constexpr const char* kUnwrittenTitle = "Unable to write the map";

  explicit PresetMapBuilder(ISoundMapSupport* support) : job_(*support) {}

  // Through the process's UI service, on the GUI thread. True when the job ended by itself, false
  // when the user cancelled it.
  bool runThread();
  const MapBuilderJob& job() const { return job_; }

  // On the GUI thread.
  static void rebuild(ISoundMapSupport* support, IPresetSelector* selector);

 private:
  MapBuilderJob job_;
};
