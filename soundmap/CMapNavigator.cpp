/*
 * Puts a preset marker on top of the inherited viewport overview, converting map units to this
 * component's current size.
 */
#include "soundmap/CMapNavigator.h"

#include "soundmap/CPresetMapComponent.h"

CMapNavigator::CMapNavigator(ListenedViewport* viewport)
    : ViewportNavigator(viewport), marker_(std::make_unique<PresetMapButton>(juce::String())) {
  marker_->setSize(kMarkerSize, kMarkerSize);
  marker_->setToggleState(true, juce::dontSendNotification);
  marker_->setVisible(false);
  addChildComponent(*marker_);
}

CMapNavigator::~CMapNavigator() {
  removeChildComponent(marker_.get());
  marker_.reset();
}

void CMapNavigator::highlightPreset(const CPresetCacheEntry* entry) {
  marker_->setVisible(entry != nullptr);
  if (entry == nullptr) return;
  marker_->setType(entry->instrument);
  const auto units = static_cast<float>(CPresetMapComponent::kMapSize);
  // An entry a quarter of the way across the map puts the marker's top-left corner a quarter of
  // the way across this component. Nothing here recomputes it after a resize.
  marker_->setTopLeftPosition(static_cast<int>(static_cast<float>(getWidth()) * entry->x / units),
                              static_cast<int>(static_cast<float>(getHeight()) * entry->y / units));
}
