/*
 * Chains the rebuild's stages: buildCache() fills the feature vectors, the scaler turns them into
 * points, and updateCache() puts the points into the cache before the background is drawn from it.
 */
#include "soundmap/MapBuilderJob.h"

#include "soundmap/CMDSScalerEngine.h"

bool MapBuilderJob::startNewStep(int step, UiService::Progress& progress) {
  if (progress.shouldStop()) return false;
  const Step& shown = kSteps[static_cast<size_t>(step)];
  progress.setProgress(shown.progress);
  progress.setStatus(shown.status);
  return true;
}

void MapBuilderJob::run(UiService::Progress& progress) {
  CMDSScalerEngine scaler;
  CBasicScalerEngine::Features features;
  std::vector<MapPoint> points;
  // Results of an earlier run are dropped, so the accessors describe this run only.
  cache_ = CPresetCache();
  unwrittenFiles_.clear();

  if (!startNewStep(0, progress)) return;
  cache_.buildCache(&support_, features);

  if (!startNewStep(1, progress)) return;
  scaler.scale(points, features);
  // A failed write is noted but does not end the job.
  if (!cache_.updateCache(&support_, points)) unwrittenFiles_.push_back(support_.getDefPresetCacheFName());

  if (!startNewStep(2, progress)) return;
  if (!cache_.computeBackImage(&support_)) unwrittenFiles_.push_back(support_.getDefMapImageFName(false));
  startNewStep(3, progress);
}
