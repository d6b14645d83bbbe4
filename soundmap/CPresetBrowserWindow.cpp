/*
 * Creates the browser, lends it to the window as content, and detaches it again before destroying
 * it.
 */
#include "soundmap/CPresetBrowserWindow.h"

CPresetBrowserWindow::CPresetBrowserWindow(ISoundMapSupport* support)
    : juce::DocumentWindow(kTitle, juce::Colours::white, juce::DocumentWindow::closeButton, false) {
  setUsingNativeTitleBar(true);
  browser_ = std::make_unique<CPresetBrowser>(support);
  // True makes the window take its size from the browser.
  setContentNonOwned(browser_.get(), true);
  setResizable(false, false);
}

CPresetBrowserWindow::~CPresetBrowserWindow() {
  clearContentComponent();
  browser_.reset();
}

void CPresetBrowserWindow::closeButtonPressed() { setVisible(false); }
