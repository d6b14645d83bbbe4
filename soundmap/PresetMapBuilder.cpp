/*
 * Runs the rebuild job through the UI service and reports how it ended. If the user declines the
 * question, nothing is built and the browser stays open.
 */
#include "soundmap/PresetMapBuilder.h"

#include <string>

#include "platform/gui/UiService.h"

bool PresetMapBuilder::runThread() {
  UiService::ProgressTask task;
  task.title = kWindowTitle;
  task.cancelButton = kCancelButton;
  // The task uses this builder's job, so the builder has to live until runWithProgress() returns.
  task.work = [this](UiService::Progress& progress) { job_.run(progress); };
  return UiService::current().runWithProgress(task);
}

void PresetMapBuilder::rebuild(ISoundMapSupport* support, IPresetSelector* selector) {
  UiService& ui = UiService::current();
  if (!ui.askTwoButtons(UiService::Icon::Question, kConfirmTitle, kConfirmText, "OK", "Cancel")) return;
  PresetMapBuilder builder(support);
  const bool finished = builder.runThread();
  const std::vector<std::string>& unwritten = builder.job().unwrittenFiles();
  // Failed files are reported first, even after a cancel, and take the place of the completion
  // message.
  if (!unwritten.empty()) {
    std::string message = "The preset map could not be written to";
    for (const std::string& file : unwritten) message += "\n" + file;
    message += "\nThe previous file is kept. Check that the folder can be written and rebuild the map.";
    ui.showMessage(UiService::Icon::Warning, kUnwrittenTitle, message);
  } else if (finished) {
    ui.showMessage(UiService::Icon::Info, kCompleteTitle, kCompleteText);
  }
  // This also follows a cancel, since the cache file may already have been rewritten by then.
  selector->forceReloading();
}
