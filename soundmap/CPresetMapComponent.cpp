#include "soundmap/CPresetMapComponent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gui/PngReader.h"
#include "platform/gui/UiService.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiagnosticLog.h"
#include "soundmap/MapBackground.h"
#include "soundmap/PresetMapBuilder.h"

namespace {

const juce::Colour kMapGround(218, 218, 225);

using MapView = CPresetMapComponent;

// The places the markers are drawn at, taken one marker after another: the entry's place kept
// where a whole marker fits, then the nearest place to it, in whole half-markers, that lies
// kSpread or more from every place taken before on one axis at least (the place alone when the map
// has none left). Places are filed by cells of kSpread square: a place nearer than that to another
// on both axes lies in the same cell or one of the eight around it.
class DrawnPlaces {
 public:
  DrawnPlaces() : cells_(static_cast<size_t>(kCells * kCells)) {}

  juce::Point<float> take(const CPresetCacheEntry& entry) {
    const juce::Point<float> wanted(std::clamp(entry.x, 0.0f, MapView::kLastPlace),
                                    std::clamp(entry.y, 0.0f, MapView::kLastPlace));
    const juce::Point<float> taken = nearestFree(wanted).value_or(wanted);
    cells_[static_cast<size_t>(cellOf(taken.y) * kCells + cellOf(taken.x))].push_back(taken);
    return taken;
  }

 private:
  static constexpr int kCells = static_cast<int>(MapView::kLastPlace / MapView::kSpread) + 1;
  static int cellOf(float v) { return std::clamp(static_cast<int>(v / MapView::kSpread), 0, kCells - 1); }

  // Ring by ring of whole half-markers around `wanted`, the nearer places of a ring first.
  std::optional<juce::Point<float>> nearestFree(juce::Point<float> wanted) {
    for (int ring = 0; ring < kCells; ++ring) {
      for (const juce::Point<int> step : steps(ring)) {
        const juce::Point<float> place = wanted + step.toFloat() * MapView::kSpread;
        const bool onMap =
            place.x >= 0.0f && place.x <= MapView::kLastPlace && place.y >= 0.0f && place.y <= MapView::kLastPlace;
        if (onMap && isFree(place)) return place;
      }
    }
    return std::nullopt;
  }
  bool isFree(juce::Point<float> place) const {
    const int column = cellOf(place.x);
    const int row = cellOf(place.y);
    for (int y = std::max(row - 1, 0); y <= std::min(row + 1, kCells - 1); ++y) {
      for (int x = std::max(column - 1, 0); x <= std::min(column + 1, kCells - 1); ++x) {
        for (const juce::Point<float>& other : cells_[static_cast<size_t>(y * kCells + x)]) {
          const juce::Point<float> apart = other - place;
          if (std::abs(apart.x) < MapView::kSpread && std::abs(apart.y) < MapView::kSpread) return false;
        }
      }
    }
    return true;
  }
  // The steps of the ring `ring` half-markers away on the farther axis, the shorter first; each
  // ring is made once.
  const std::vector<juce::Point<int>>& steps(int ring) {
    while (static_cast<int>(rings_.size()) <= ring) {
      const int r = static_cast<int>(rings_.size());
      std::vector<juce::Point<int>>& added = rings_.emplace_back();
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) == r) added.emplace_back(dx, dy);
        }
      }
      std::stable_sort(added.begin(), added.end(), [](juce::Point<int> a, juce::Point<int> b) {
        return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
      });
    }
    return rings_[static_cast<size_t>(ring)];
  }

  std::vector<std::vector<juce::Point<float>>> cells_;
  std::vector<std::vector<juce::Point<int>>> rings_;
};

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
  drawnPlaces_.reserve(cache_.entries().size());
  DrawnPlaces places;
  for (const CPresetCacheEntry& entry : cache_.entries()) {
    const juce::Point<float> place = places.take(entry);
    drawnPlaces_.push_back(place);
    auto marker = std::make_unique<PresetMapButton>(&entry, 0);
    marker->setTopLeftPosition(static_cast<int>(place.x), static_cast<int>(place.y));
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
  for (size_t k = 0; k < markers_.size(); ++k) {
    markers_[k]->setZoomFactor(zoom);
    const juce::Rectangle<int> bounds = markerBounds(k, zoom);
    markers_[k]->setBoundsFast(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
  }
  const int mapSize = static_cast<int>(static_cast<float>(kMapSize) * zoom);
  if (getWidth() != mapSize || getHeight() != mapSize) setSize(mapSize, mapSize);
  repaint();
  zoom_ = zoom;
}

juce::Rectangle<int> CPresetMapComponent::markerBounds(size_t k, float zoom) const {
  const int size = std::min(static_cast<int>(static_cast<float>(PresetMapButton::kSize) * zoom), kMostMarkerSize);
  return {static_cast<int>(zoom * drawnPlaces_[k].x), static_cast<int>(zoom * drawnPlaces_[k].y), size, size};
}

CPresetMapComponent::View CPresetMapComponent::fittingView(double smallest, double largest, int viewSize,
                                                           int scrollBarThickness) const {
  if (markers_.empty()) return {1.0f, {0, 0}};
  const int least = static_cast<int>(std::lround(smallest * 100.0));
  for (int hundredths = static_cast<int>(std::lround(largest * 100.0)); hundredths >= least; --hundredths) {
    const float zoom = static_cast<float>(hundredths) / 100.0f;
    const int mapSize = static_cast<int>(static_cast<float>(kMapSize) * zoom);
    const int shown = mapSize > viewSize ? viewSize - scrollBarThickness : viewSize;
    juce::Rectangle<int> all = markerBounds(0, zoom);
    for (size_t k = 1; k < markers_.size(); ++k) all = all.getUnion(markerBounds(k, zoom));
    if ((all.getWidth() > shown || all.getHeight() > shown) && hundredths > least) continue;
    const int limit = std::max(mapSize - shown, 0);
    return {zoom,
            {std::clamp(all.getCentreX() - shown / 2, 0, limit), std::clamp(all.getCentreY() - shown / 2, 0, limit)}};
  }
  return {1.0f, {0, 0}};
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
