/*
 * Creates, toggles and retires the preset browser window, and hands it the latest reported preset
 * id at idle time. A visibility change comes back through componentVisibilityChanged, which
 * updates the button and lets the subclass react to a hidden window. Removal only parks the window
 * in a list, which the next idle or the destructor empties.
 */
#include "soundmap/SMToolbarSupport.h"

#include "platform/gui/CControl.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/UiService.h"

namespace {
// Before a window goes, the windowing finishes what it still does with it.
constexpr int kSettlingPasses = 50;
constexpr int kSettlingPassMs = 1;
}  // namespace

SMToolbarSupport::SMToolbarSupport() = default;

SMToolbarSupport::~SMToolbarSupport() { deleteSoundMapComponents(); }

void SMToolbarSupport::showButton(bool on) {
  if (soundMapButton_ != nullptr) soundMapButton_->setValue(on ? 1.0f : 0.0f);
}

void SMToolbarSupport::showPresetBrowser(ISoundMapSupport* support) {
  if (window_ == nullptr) {
    window_ = std::make_unique<CPresetBrowserWindow>(support);
    window_->addComponentListener(this);
    UiService::current().placeWindow(*window_, kWindowX, kWindowY);
    return;
  }
  window_->setVisible(!window_->isVisible());
}

void SMToolbarSupport::presetChangedSoundMap(int presetId) {
  pendingId_.store(presetId, std::memory_order_relaxed);
  pending_.store(true, std::memory_order_release);
}

void SMToolbarSupport::idleSoundMap() {
  if (!removed_.empty()) {
    std::vector<std::unique_ptr<CPresetBrowserWindow>> removed;
    // Swapped out first because deleteWindow runs the message loop, where a handler could add to
    // removed_ during this iteration.
    removed.swap(removed_);
    for (auto& window : removed) deleteWindow(std::move(window));
  }
  // Tested before the flag is taken, so a preset reported while the window is hidden stays pending
  // until it is shown again.
  if (window_ == nullptr || !window_->isVisible()) return;
  if (pending_.exchange(false, std::memory_order_acquire)) {
    window_->browser().externalLoadPreset(pendingId_.load(std::memory_order_relaxed));
  }
}

void SMToolbarSupport::componentVisibilityChanged(juce::Component&) {
  showButton(window_ != nullptr && window_->isVisible());
  if (window_ != nullptr && !window_->isVisible()) processWindowVisibilityChanged(window_.get());
}

void SMToolbarSupport::removePresetBrowser() {
  if (window_ == nullptr) return;
  std::unique_ptr<CPresetBrowserWindow> window = std::move(window_);
  // Detached before hiding, so that setVisible does not come back through
  // componentVisibilityChanged.
  window->removeComponentListener(this);
  window->setVisible(false);
  showButton(false);
  removed_.push_back(std::move(window));
}

void SMToolbarSupport::deleteWindow(std::unique_ptr<CPresetBrowserWindow> window) {
  window->removeComponentListener(this);
  UiService::current().removeWindow(*window);
  for (int pass = 0; pass < kSettlingPasses; ++pass) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kSettlingPassMs);
  }
  window.reset();
  GuiLayer::jucePostDeletePeerHandling();
}

void SMToolbarSupport::deleteSoundMapComponents() {
  std::vector<std::unique_ptr<CPresetBrowserWindow>> windows;
  windows.swap(removed_);
  if (window_ != nullptr) windows.push_back(std::move(window_));
  for (auto& window : windows) deleteWindow(std::move(window));
  // The loop moved the pointers out but the vector keeps its length, so this still tells whether
  // there were windows.
  if (!windows.empty()) showButton(false);
}
