#pragma once
// The "Sound MAP" window: a document window with a close button only, on the native title bar,
// holding the browser at its size. Closing it only hides it: the browser, its history and its
// memories stay for the next showing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "soundmap/CPresetBrowser.h"

class CPresetBrowserWindow : public juce::DocumentWindow {
 public:
  static constexpr const char* kTitle = "Sound MAP";

  explicit CPresetBrowserWindow(ISoundMapSupport* support);
  ~CPresetBrowserWindow() override;

  void closeButtonPressed() override;

  CPresetBrowser& browser() { return *browser_; }

 private:
  std::unique_ptr<CPresetBrowser> browser_;
};
