/*
 * Turns mouse positions over a host into weighted mixes of the corner programmes. Press and drag
 * both compute into result_; the press then sends it whole and the drag sends only the automated
 * parameters. morphingInit must run before any of this, as it supplies the host, the support and
 * the arrows.
 */
#include "soundmap/CMorpherUtil.h"

#include <algorithm>
#include <cmath>

#include "soundmap/BrowserPictures.h"
#include "soundmap/ProcessLockGuard.h"

namespace {
constexpr float kTrailThickness = 3.0f;
}  // namespace

CMorpherUtil::CMorpherUtil() = default;

CMorpherUtil::~CMorpherUtil() = default;

void CMorpherUtil::morphingInit(juce::Component* host, ISoundMapSupport* support) {
  host_ = host;
  support_ = support;
  engine_.setSupport(support);
  arrows_ = std::make_unique<CMorpherArrowsComponent>();
  // The arrows receive the address of cornerPoints_, so points changed later are seen without
  // another call.
  arrows_->init(host, cornerPoints_.data());
  corners_.fill(nullptr);
  // Until a corner is filled its programme is the default one, carrying no name and no map.
  ParamProgramme empty = support->getDefaultChunk();
  empty.idControlMap = 0;
  empty.nom[0] = '\0';
  empty.chemin[0] = '\0';
  cornerProgrammes_.fill(empty);
  result_.nom[0] = '\0';
  result_.chemin[0] = '\0';
  const juce::Image cursor = BrowserPictures::get(arrowMorph_png);
  if (cursor.isValid()) host->setMouseCursor(juce::MouseCursor(cursor, kCursorHotSpot, kCursorHotSpot));
}

int CMorpherUtil::getPointMask() const {
  int mask = 0;
  for (int i = 0; i < kCorners; ++i) {
    if (corners_[static_cast<size_t>(i)] != nullptr) mask |= 1 << i;
  }
  return mask;
}

std::array<float, CMorpherUtil::kCorners> CMorpherUtil::weightsAt(float x, float y) const {
  std::array<float, kCorners> weights{};
  for (size_t i = 0; i < weights.size(); ++i) {
    if (corners_[i] == nullptr) continue;
    const float dx = x - cornerPoints_[i].x;
    const float dy = y - cornerPoints_[i].y;
    // Distances of 100 and 300 give weights of 0.01 and about 0.0033, so the nearer corner counts
    // three times as much. The lower bound prevents a division by zero on the point itself.
    weights[i] = 1.0f / std::max(kNearest, std::sqrt(dx * dx + dy * dy));
  }
  return weights;
}

void CMorpherUtil::doMorphing(int x, int y) {
  const std::array<float, kCorners> weights = weightsAt(static_cast<float>(x), static_cast<float>(y));
  const auto firstInUse = std::find_if(corners_.begin(), corners_.end(), [](auto* c) { return c != nullptr; });
  // The copy supplies what the engine does not walk. With no corner in use result_ keeps its
  // content, and the engine returns early on the zero weights.
  if (firstInUse != corners_.end()) result_ = cornerProgrammes_[static_cast<size_t>(firstInUse - corners_.begin())];
  std::array<ParamProgramme*, kCorners> programmes{};
  for (size_t i = 0; i < programmes.size(); ++i) programmes[i] = &cornerProgrammes_[i];
  engine_.morph(&result_, programmes.data(), weights.data(), kCorners);
}

void CMorpherUtil::loadFullPreset() {
  const ProcessLockGuard processLock(*support_->getProcessLock());
  support_->setChunk(&result_);
}

void CMorpherUtil::updatePreset() {
  for (int id = support_->getNextParameterID(ISoundMapSupport::kStartOfWalk); id >= 0; id = support_->getNextParameterID(id)) {
    // Parameters that are not automated are left out of the drag and keep what the press loaded.
    if (support_->isParameterAutomated(id)) support_->setParameterValue(id, nullptr, support_->getParameterValue(id, &result_));
  }
}

juce::Point<float> CMorpherUtil::trailPoint(const juce::MouseEvent& event) const {
  // Stored as a fraction of the host, so the trail still fits after a resize: x = 128 in a width
  // of 512 becomes 0.25.
  return {static_cast<float>(event.x) / static_cast<float>(host_->getWidth()),
          static_cast<float>(event.y) / static_cast<float>(host_->getHeight())};
}

void CMorpherUtil::morphingMouseDown(const juce::MouseEvent& event) {
  trailShown_ = false;
  morphing_ = true;
  // The mix has to be ready before loadFullPreset, which sends whatever result_ holds.
  doMorphing(event.x, event.y);
  loadFullPreset();
  arrows_->start(event.position, getPointMask());
  trailStart_ = trailEnd_ = trailPoint(event);
}

void CMorpherUtil::morphingMouseDrag(const juce::MouseEvent& event) {
  if (!morphing_) return;
  doMorphing(event.x, event.y);
  updatePreset();
  arrows_->update(event.position);
  trailEnd_ = trailPoint(event);
}

// A release that ends no morph (a press that found too few corners) leaves no trail: the last
// morph's would be drawn again.
void CMorpherUtil::morphingMouseUp(const juce::MouseEvent&) {
  if (!morphing_) return;
  // Hiding the overlay makes JUCE repaint the area it covered, and that later paint finds
  // trailShown_ set, so no separate repaint is needed.
  arrows_->stop();
  morphing_ = false;
  trailShown_ = true;
}

void CMorpherUtil::drawMorphBackground(juce::Graphics& g) {
  if (!trailShown_) return;
  const auto w = static_cast<float>(host_->getWidth());
  const auto h = static_cast<float>(host_->getHeight());
  const juce::Graphics::ScopedSaveState state(g);
  g.setColour(juce::Colours::cyan);
  CMorpherArrowsComponent::drawArrow(g, w * trailStart_.x, h * trailStart_.y, w * trailEnd_.x, h * trailEnd_.y,
                                     kTrailThickness);
}
