/*
 * Drives the toolbar's handling of the sound map window through a full life: show, hide, remove
 * and destroy. The same call shows and hides the window, and hiding keeps the browser object with
 * all its state. Preset reports and removals are only noted when they arrive and take effect in
 * idleSoundMap, so the tests call it wherever they need the result. Presets are compared by their
 * entry addresses in the browser's own cache, which is why the helpers need a window to exist.
 */
#include "soundmap/SMToolbarSupport.h"

#include <gtest/gtest.h>

#include "tests/soundmap/BrowserFixture.h"

namespace sm_toolbar_support_test {

class Toolbar : public SMToolbarSupport {
 public:
  void processWindowVisibilityChanged(juce::DocumentWindow* window) override { hidden.push_back(window); }
  std::vector<juce::DocumentWindow*> hidden;
};

class SMToolbarSupportTest : public BrowserFixture {
 protected:
  SMToolbarSupportTest() {
    makeLibrary(row(6));
    toolbar = std::make_unique<Toolbar>();
  }
  CPresetBrowserWindow* window() const { return toolbar->getPresetBrowserWindow(); }
  CPresetBrowser& browser() const { return window()->browser(); }
  const CPresetCacheEntry* entry(int id) const { return browser().mapView().getPresetCache().lookupEntry(id); }
  // Gives -1 while nothing is selected, so a failed selection shows up as a wrong id and not as a
  // null access.
  int currentId() const { return browser().currentEntry() != nullptr ? browser().currentEntry()->id : -1; }

  // Being a member of the derived fixture, it is destroyed before the BrowserFixture base that
  // holds the instrument its windows were shown with.
  std::unique_ptr<Toolbar> toolbar;
};

TEST_F(SMToolbarSupportTest, HidingAndShowingKeepsHistorySnapshotsViewAndZoom) {
  toolbar->showPresetBrowser(&instrument);
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(window()->isVisible());
  EXPECT_EQ(window()->getName(), "Sound MAP");
  EXPECT_EQ(browser().getWidth(), 640);
  EXPECT_EQ(browser().getHeight(), 542);
  CPresetBrowser* const first = &browser();
  browser().selectPreset(entry(1001001));
  browser().actionListenerCallback("fn");
  browser().selectPreset(entry(1001002));
  browser().actionListenerCallback("fs");
  browser().actionListenerCallback("ZI");
  const float zoomed = browser().mapView().getZoomFactor();
  browser().actionListenerCallback("SMo");

  // A call while the window is visible hides it. The hook has then been told of one window, so the
  // earlier showing was not reported to it.
  toolbar->showPresetBrowser(&instrument);
  EXPECT_FALSE(window()->isVisible());
  EXPECT_EQ(toolbar->hidden, std::vector<juce::DocumentWindow*>{window()});
  toolbar->idleSoundMap();
  toolbar->showPresetBrowser(&instrument);
  ASSERT_TRUE(window()->isVisible());
  EXPECT_EQ(&browser(), first);
  EXPECT_EQ(currentId(), 1001002);
  // Only a preset that is left enters the history: choosing 1001001 with nothing selected added no
  // entry, choosing 1001002 added 1001001.
  EXPECT_EQ(browser().backHistory(), std::vector<const CPresetCacheEntry*>{entry(1001001)});
  EXPECT_EQ(browser().snapshots()[CPresetBrowser::kNorth], entry(1001001));
  EXPECT_EQ(browser().snapshots()[CPresetBrowser::kSouth], entry(1001002));
  EXPECT_EQ(browser().getView(), CPresetBrowser::kMorphView);
  EXPECT_FLOAT_EQ(browser().mapView().getZoomFactor(), zoomed);
  // The window's own close button only hides it too.
  window()->closeButtonPressed();
  EXPECT_FALSE(window()->isVisible());
  EXPECT_EQ(&browser(), first);
}

TEST_F(SMToolbarSupportTest, AHiddenBrowserFollowsOnlyTheLastPresetReportedOnceShown) {
  // Reported before any window exists, so the toolbar itself has to hold the id until the first
  // idle after showing.
  toolbar->presetChangedSoundMap(1001001);
  toolbar->showPresetBrowser(&instrument);
  toolbar->idleSoundMap();
  EXPECT_EQ(currentId(), 1001001);

  toolbar->showPresetBrowser(&instrument);
  // Each report replaces the one before. The history checked below holds 1001001 alone, which
  // proves that 1001002 and 1001003 were never selected on the way to 1001004.
  for (int id : {1001002, 1001003, 1001004}) toolbar->presetChangedSoundMap(id);
  toolbar->idleSoundMap();
  EXPECT_EQ(currentId(), 1001001);
  toolbar->showPresetBrowser(&instrument);
  toolbar->idleSoundMap();
  EXPECT_EQ(currentId(), 1001004);
  EXPECT_EQ(browser().backHistory(), std::vector<const CPresetCacheEntry*>{entry(1001001)});
  // Followed, never loaded: the instrument made those changes itself.
  EXPECT_TRUE(instrument.loaded.empty());
  // A report is taken once: a later choice in the browser stays.
  browser().selectPreset(entry(1001005));
  toolbar->idleSoundMap();
  EXPECT_EQ(currentId(), 1001005);
}

TEST_F(SMToolbarSupportTest, ARemovalAskedFromTheBrowsersOwnHandlerDeletesTheWindowAtTheNextIdle) {
  toolbar->showPresetBrowser(&instrument);
  // A SafePointer turns null when its component is deleted, which lets the test see the moment of
  // deletion without touching a dead object.
  juce::Component::SafePointer<CPresetBrowserWindow> shown(window());
  bool aliveDuringHandler = false;
  // This runs inside a call on the browser itself. Deleting the window here would destroy the
  // object whose method is still on the stack, so the removal must only hide it and leave the
  // deletion to the next idle.
  instrument.onCloseSoundMap = [&] {
    toolbar->removePresetBrowser();
    aliveDuringHandler = shown != nullptr && !shown->isVisible();
  };
  // The browser's handler asks the editor to close the sound map.
  browser().forceReloading();
  EXPECT_TRUE(aliveDuringHandler);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->isVisible());
  // The toolbar lets go of the window at once, although the object lives until idle.
  EXPECT_EQ(window(), nullptr);
  toolbar->idleSoundMap();
  EXPECT_EQ(shown, nullptr);
  // The next click makes a new one.
  toolbar->showPresetBrowser(&instrument);
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(window()->isVisible());
}

TEST_F(SMToolbarSupportTest, TheToolbarsDestructionDeletesEveryWindowLeft) {
  toolbar->showPresetBrowser(&instrument);
  juce::Component::SafePointer<CPresetBrowserWindow> removed(window());
  // No idle follows, so the first window still awaits its deletion when the second is made, and
  // the destructor has to delete both.
  toolbar->removePresetBrowser();
  toolbar->showPresetBrowser(&instrument);
  juce::Component::SafePointer<CPresetBrowserWindow> open(window());
  ASSERT_NE(removed, nullptr);
  ASSERT_NE(open, nullptr);
  toolbar.reset();
  EXPECT_EQ(removed, nullptr);
  EXPECT_EQ(open, nullptr);
  EXPECT_TRUE(ui.windows().empty());
}

}  // namespace sm_toolbar_support_test
