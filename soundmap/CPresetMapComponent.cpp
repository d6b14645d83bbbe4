#include "soundmap/CPresetMapComponent.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/gui/PngReader.h"
#include "platform/gui/UiService.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiagnosticLog.h"
#include "soundmap/MapBackground.h"
#include "soundmap/PresetMapBuilder.h"

namespace {

const juce::Colour kMapGround(218, 218, 225);

// A missing picture is a map not built yet; a damaged one is reported, and the map shows its plain
// ground either way. The builder makes it the map's size, which zoom 1 shows: a larger one is none
// of ours and is refused from its header, before its pixels would cost seconds and many times the
// memory of ours.
juce::Image loadBackground(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return {};
  std::string error;
  juce::Image picture = korvana::kit::PngReader::readFile(path, error, MapBackground::kSize);
  if (!picture.isValid()) {
    DiagnosticLog::write("korvanav2: map background %s not shown (%s)\n", path.c_str(), error.c_str());
  }
  return picture;
}

}  // namespace

CPresetMapComponent::CPresetMapComponent(ISoundMapSupport* support) {
  cache_.loadCache(support);
  markers_.reserve(cache_.entries().size());
  for (const CPresetCacheEntry& entry : cache_.entries()) {
    auto marker = std::make_unique<PresetMapButton>(&entry, 0);
    marker->setTopLeftPosition(static_cast<int>(entry.x), static_cast<int>(entry.y));
    marker->addListener(this);
    addAndMakeVisible(*marker);
    markers_.push_back(std::move(marker));
  }
  morphingInit(this, support);
  setSize(kMapSize, kMapSize);
  background_ = loadBackground(support->getDefMapImageFName(true));
}

CPresetMapComponent::~CPresetMapComponent() {
  for (auto& marker : markers_) marker->removeListener(this);
}

void CPresetMapComponent::paint(juce::Graphics& g) {
  g.fillAll(kMapGround);
  if (background_.isValid()) g.drawImage(background_, getLocalBounds().toFloat());
  drawMorphBackground(g);
}

void CPresetMapComponent::setZoomFactor(float zoom) {
  // One repaint covers every marker's move: each move only adds a part of it.
  repaint();
  const int size = std::min(static_cast<int>(static_cast<float>(PresetMapButton::kSize) * zoom), kMostMarkerSize);
  for (auto& marker : markers_) {
    marker->setZoomFactor(zoom);
    const CPresetCacheEntry* entry = marker->entry();
    marker->setBoundsFast(static_cast<int>(zoom * entry->x), static_cast<int>(zoom * entry->y), size, size);
  }
  const int mapSize = static_cast<int>(static_cast<float>(kMapSize) * zoom);
  if (getWidth() != mapSize || getHeight() != mapSize) setSize(mapSize, mapSize);
  repaint();
  zoom_ = zoom;
}

void CPresetMapComponent::buttonClicked(juce::Button* button) {
  if (selector_ == nullptr) return;
  for (const auto& marker : markers_) {
    if (marker.get() == button) {
      selector_->selectPreset(marker->entry());
      return;
    }
  }
}

void CPresetMapComponent::updateInstVisibility(int mask) {
  for (auto& marker : markers_) marker->setVisible(maskShows(mask, marker->type()));
}

void CPresetMapComponent::highlightPresets(const CPresetCacheEntry* const* entries, int count, bool show) {
  for (auto& marker : markers_) {
    const bool on = std::find(entries, entries + count, marker->entry()) != entries + count;
    marker->setToggleState(on, juce::dontSendNotification);
    if (on && show) marker->setVisible(true);
  }
}

void CPresetMapComponent::highlightPreset(const CPresetCacheEntry* entry) {
  highlightPresets(&entry, 1, true);
  if (isTrailShown()) {
    hideTrail();
    repaint();
  }
}

void CPresetMapComponent::findNearestPresets(int x, int y, std::array<const CPresetCacheEntry*, kCorners>& entries,
                                             std::array<juce::Point<float>, kCorners>& points) const {
  entries.fill(nullptr);
  std::array<float, kCorners> distances;
  distances.fill(static_cast<float>(kNoCorner));
  const float clickX = static_cast<float>(x) / zoom_;
  const float clickY = static_cast<float>(y) / zoom_;
  int half = 0;
  float offset = 0.0f;
  size_t seen = 0;
  for (juce::Component* child : getChildren()) {
    const auto* marker = dynamic_cast<const PresetMapButton*>(child);
    if (marker == nullptr || !marker->isVisible() || marker->entry() == nullptr) continue;
    if (seen == 0) {
      half = std::max(1, marker->getWidth() / 2);
      offset = static_cast<float>(half) / zoom_;
    }
    const CPresetCacheEntry* entry = marker->entry();
    const float dx = entry->x + offset - clickX;
    const float dy = entry->y + offset - clickY;
    const float distance = dx * dx + dy * dy;
    size_t slot = seen;
    if (seen >= kCorners) {
      // The slot with the largest distance above this one; the lowest of equal ones.
      slot = kCorners;
      for (size_t i = 0; i < kCorners; ++i) {
        if (distances[i] > distance && (slot == kCorners || distances[i] > distances[slot])) slot = i;
      }
    }
    ++seen;
    if (slot == kCorners) continue;
    entries[slot] = entry;
    distances[slot] = distance;
    points[slot] = {static_cast<float>(marker->getX() + half), static_cast<float>(marker->getY() + half)};
  }
}

void CPresetMapComponent::mouseDown(const juce::MouseEvent& event) {
  if (event.mods.isPopupMenu()) {
    // The rebuild's boxes and progress window open over the browser's window.
    const UiService::AskingWindow asking(getTopLevelComponent());
    UiService::Menu menu;
    menu.items.resize(1);
    menu.items[0].title = kRebuildItem;
    const juce::Point<int> at = event.getScreenPosition();
    menu.target = CRect(at.x, at.y, at.x, at.y);
    // The rebuild ends by closing the browser, which removes this map at the next idle.
    if (UiService::current().showMenu(menu) == std::vector<int>{0} && selector_ != nullptr) {
      PresetMapBuilder::rebuild(support_, selector_);
    }
    return;
  }
  findNearestPresets(event.x, event.y, corners_, cornerPoints_);
  if (std::count(corners_.begin(), corners_.end(), nullptr) > kCorners - 2) return;
  for (size_t i = 0; i < corners_.size(); ++i) {
    if (corners_[i] == nullptr) continue;
    support_->loadPreset(corners_[i]->id);
    cornerProgrammes_[i] = support_->getCurrentChunk();
  }
  highlightPresets(corners_.data(), kCorners, true);
  morphingMouseDown(event);
}

void CPresetMapComponent::mouseDrag(const juce::MouseEvent& event) { morphingMouseDrag(event); }

void CPresetMapComponent::mouseUp(const juce::MouseEvent& event) { morphingMouseUp(event); }
