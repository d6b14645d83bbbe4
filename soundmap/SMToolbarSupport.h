#pragma once
// The toolbar's part that owns the "Sound MAP" window: its sound-map button shows and hides the
// window (made on the first click), every preset the toolbar shows is reported here, and the
// toolbar's idle lets a visible browser follow the last one reported.
//
// A window is never deleted inside one of its own handlers: its removal hides it at once and
// deletes it at the next idleSoundMap, after the handler that asked for it has returned; the
// destructor deletes what is left after the windowing has finished with it.
//
// The preset reports may come from any thread: the id is stored before the pending flag is raised
// (release), and the idle takes the flag (acquire) before it reads the id, so the newest id always
// wins and never pairs with an old flag.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

#include "soundmap/CPresetBrowserWindow.h"

class CControl;

class SMToolbarSupport : public juce::ComponentListener {
 public:
  static constexpr int kWindowX = 20;
  static constexpr int kWindowY = 50;

  SMToolbarSupport();
  ~SMToolbarSupport() override;
  SMToolbarSupport(const SMToolbarSupport&) = delete;
  SMToolbarSupport& operator=(const SMToolbarSupport&) = delete;

  void componentVisibilityChanged(juce::Component& component) override;
  // The window was hidden; the toolbar may ask for its removal.
  virtual void processWindowVisibilityChanged(juce::DocumentWindow* window) = 0;
  // Hides the window at once and deletes it at the next idleSoundMap.
  virtual void removePresetBrowser();

  // Makes the window on first use, toggles its visibility afterwards.
  void showPresetBrowser(ISoundMapSupport* support);
  // The instrument's current preset, as the toolbar shows it.
  void presetChangedSoundMap(int presetId);
  // The toolbar's idle: a visible browser follows the last preset reported; removed windows go.
  void idleSoundMap();

  // The toolbar's on/off control, showing whether the window is visible; null while the toolbar
  // has no controls.
  void setSoundMapButton(CControl* button) { soundMapButton_ = button; }
  CPresetBrowserWindow* getPresetBrowserWindow() const { return window_.get(); }

 private:
  void showButton(bool on);
  void deleteSoundMapComponents();
  void deleteWindow(std::unique_ptr<CPresetBrowserWindow> window);

  std::unique_ptr<CPresetBrowserWindow> window_;
  CControl* soundMapButton_ = nullptr;
  std::atomic<bool> pending_{false};
  std::atomic<int> pendingId_{-1};
  // Removed windows, deleted at the next idle.
  std::vector<std::unique_ptr<CPresetBrowserWindow>> removed_;
};
