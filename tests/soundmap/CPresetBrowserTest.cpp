/*
 * These tests drive CPresetBrowser from outside, through its command strings, zoom slider, buttons
 * and map presses, over a preset library made for each test. A test makes the library, builds and
 * shows the browser, runs the pending messages and only then acts. Results are read from two
 * sides: the browser's own state (zoom, view, memories, current entry, history) and what the
 * fixture's instrument recorded as loaded. The last test puts a toolbar between the two, so that a
 * load made by the map comes back to the browser as a reported change.
 */
#include "soundmap/CPresetBrowser.h"

#include <gtest/gtest.h>

#include "soundmap/SMToolbarSupport.h"
#include "tests/soundmap/BrowserFixture.h"
#include "tools/support/ComponentPointer.h"

namespace c_preset_browser_test {

class CPresetBrowserTest : public BrowserFixture {
 protected:
  // Call this before the other helpers, which dereference the browser without a check. The library
  // comes first so that the browser finds its presets when it is built, and the messages run last
  // so that work posted while opening is done before a test looks.
  CPresetBrowser& makeBrowser(const std::vector<Place>& places) {
    makeLibrary(places);
    browser = std::make_unique<CPresetBrowser>(&instrument);
    browser->setVisible(true);
    runMessages();
    return *browser;
  }
  double zoom() const { return browser->zoomSlider().getValue(); }
  // The synchronous notification makes the slider's listeners run before this returns, so a test
  // can check the map on its next line without running messages.
  void zoomTo(double z) { browser->zoomSlider().setValue(z, juce::sendNotificationSync); }
  // The map's point, in map units, under the centre of the visible part.
  juce::Point<double> centre() const {
    const juce::Rectangle<int> area = browser->mapViewport().getViewArea();
    const double z = browser->mapView().getZoomFactor();
    // Pixels divided by the zoom give map units, which lets centres taken at different zooms be
    // compared. An area 500 wide starting at x 200 under zoom 2 has its centre at (200 + 250) / 2
    // = 225.
    return {(area.getX() + area.getWidth() * 0.5) / z, (area.getY() + area.getHeight() * 0.5) / z};
  }

  // The browser keeps working with the fixture's instrument. As a member of the derived class it
  // is destroyed before the members of BrowserFixture, so it goes first.
  std::unique_ptr<CPresetBrowser> browser;
};

TEST_F(CPresetBrowserTest, ItOpensOnTheViewThatShowsEveryMarker) {
  makeBrowser({{1001001, 1, 300, 200, "A"}, {1001002, 2, 420, 260, "B"}, {1001003, 3, 350, 380, "C"}});
  ListenedViewport& viewport = browser->mapViewport();
  const CPresetMapComponent::View fit = browser->mapView().fittingView(
      CPresetBrowser::kMinimumZoom, CPresetBrowser::kMaximumZoom, 512, viewport.getScrollBarThickness());
  // At zoom 1 these markers, 120 by 180 units apart at most, fill well under half of a 512 pixel
  // view. A fit above 1 therefore shows that the checks below do not pass merely on a default zoom
  // of 1.
  EXPECT_GT(fit.zoom, 1.0f);
  EXPECT_DOUBLE_EQ(zoom(), static_cast<double>(fit.zoom));
  EXPECT_FLOAT_EQ(browser->mapView().getZoomFactor(), fit.zoom);
  EXPECT_EQ(viewport.getViewPosition(), fit.position);
  for (const auto& marker : browser->mapView().markers()) {
    EXPECT_TRUE(viewport.getViewArea().contains(marker->getBounds())) << marker->entry()->name;
  }
}

// The editor hears of the loads the browser makes; a change made elsewhere was told by whoever
// made it, and may have left the programme edited (a morph), which a second telling would hide.
TEST_F(CPresetBrowserTest, OnlyALoadOfItsOwnIsToldToTheEditor) {
  makeBrowser(row(3));
  browser->selectPreset(browser->mapView().getPresetCache().lookupEntry(1001001));
  EXPECT_EQ(instrument.loaded, std::vector<int>{1001001});
  EXPECT_EQ(instrument.programChanges, 1);
  // This path moves the current entry to the new preset but must leave both records of the
  // instrument as the first load left them.
  browser->externalLoadPreset(1001002);
  ASSERT_NE(browser->currentEntry(), nullptr);
  EXPECT_EQ(browser->currentEntry()->id, 1001002);
  EXPECT_EQ(instrument.loaded, std::vector<int>{1001001});
  EXPECT_EQ(instrument.programChanges, 1);
}

TEST_F(CPresetBrowserTest, ZoomCommandsStepAndStayWithinTheRange) {
  makeBrowser(row(3));
  struct Case {
    double from;
    const char* command;
    double to;
  };
  // A step is 1, cut to the range 0.5 to 5: 4.5 + 1 gives 5 rather than 5.5, and 1.2 - 1 gives 0.5
  // rather than 0.2. ZA goes to 1 from either side, and ZF to 0.5, where the 1024 unit map is 512
  // pixels wide.
  const Case cases[] = {
      {1.0, "ZI", 2.0}, {4.5, "ZI", 5.0}, {5.0, "ZI", 5.0}, {3.0, "ZO", 2.0},  {1.2, "ZO", 0.5},
      {0.5, "ZO", 0.5}, {3.0, "ZA", 1.0}, {3.0, "ZF", 0.5}, {0.5, "ZA", 1.0},
  };
  for (const Case& c : cases) {
    zoomTo(c.from);
    browser->actionListenerCallback(c.command);
    EXPECT_DOUBLE_EQ(zoom(), c.to) << c.from << " " << c.command;
    // The slider and the map hold the zoom separately, so both are checked; a command that moved
    // only the slider would fail here.
    EXPECT_FLOAT_EQ(browser->mapView().getZoomFactor(), static_cast<float>(c.to)) << c.from << " " << c.command;
    EXPECT_EQ(browser->mapView().getWidth(), static_cast<int>(1024 * c.to)) << c.from << " " << c.command;
  }
  // The buttons under the mini-map give the same commands.
  zoomTo(1.0);
  // The clicks run on from each other, 1 to 2 to 0.5 to 1, so each one has a zoom to change.
  ComponentPointer::click(browser->zoomInButton(), {});
  EXPECT_DOUBLE_EQ(zoom(), 2.0);
  ComponentPointer::click(browser->zoomFillButton(), {});
  EXPECT_DOUBLE_EQ(zoom(), 0.5);
  ComponentPointer::click(browser->zoomActualButton(), {});
  EXPECT_DOUBLE_EQ(zoom(), 1.0);
}

TEST_F(CPresetBrowserTest, ZoomingKeepsTheCentreOfTheViewUnlessTheMapEdgeStopsIt) {
  makeBrowser(row(3));
  ListenedViewport& viewport = browser->mapViewport();
  struct Case {
    double from;
    juce::Point<int> position;
    double to;
  };
  // The centre stays where the map is large enough on every side.
  for (const Case& c : {Case{1.0, {200, 100}, 2.0}, Case{2.0, {900, 700}, 3.0}, Case{3.0, {1500, 1200}, 2.0},
                        Case{5.0, {2000, 3000}, 4.0}}) {
    zoomTo(c.from);
    viewport.setViewPosition(c.position);
    // Taken after the position is set and before the zoom changes, since centre() reads the live
    // view.
    const juce::Point<double> before = centre();
    zoomTo(c.to);
    // View positions are whole pixels, so the centre can shift by a fraction of a unit; hence the
    // tolerance of one map unit.
    EXPECT_NEAR(centre().x, before.x, 1.0) << c.from << " to " << c.to;
    EXPECT_NEAR(centre().y, before.y, 1.0) << c.from << " to " << c.to;
  }
  // Near an edge the view stops at it.
  struct EdgeCase {
    double from;
    juce::Point<int> position;
    double to;
    juce::Point<int> expected;
  };
  // With 512 pixels visible, the third case has its centre at (1536 + 256) / 2 = 896 units.
  // Keeping it at zoom 1 would need x = 896 - 256 = 640, but a 1024 pixel map ends the view at
  // 1024 - 512 = 512. In the second case the whole map fits, which leaves only position 0.
  for (const EdgeCase& c : {EdgeCase{2.0, {0, 0}, 1.0, {0, 0}}, EdgeCase{1.0, {512, 512}, 0.5, {0, 0}},
                            EdgeCase{2.0, {1536, 0}, 1.0, {512, 0}}, EdgeCase{5.0, {4608, 4608}, 1.0, {512, 512}}}) {
    zoomTo(c.from);
    viewport.setViewPosition(c.position);
    zoomTo(c.to);
    EXPECT_EQ(viewport.getViewPosition(), c.expected) << c.from << " to " << c.to;
  }
}

TEST_F(CPresetBrowserTest, ViewsChangeByCommandAndTheMorphViewNeedsTwoSnapshots) {
  makeBrowser(row(3));
  browser->actionListenerCallback("SL");
  EXPECT_EQ(browser->getView(), CPresetBrowser::kListView);
  browser->actionListenerCallback("SMo");
  EXPECT_EQ(browser->getView(), CPresetBrowser::kListView);
  ASSERT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(ui.records()[0].title, "Not Enough Snapshots");
  EXPECT_EQ(ui.records()[0].owner, browser->getTopLevelComponent()) << "the box opens over the browser";
  // Each save command stores the preset that is current at that moment, so every selection has to
  // come before its save. Two filled memories are enough for the morph view.
  browser->selectPreset(browser->mapView().getPresetCache().lookupEntry(1001001));
  browser->actionListenerCallback("fn");
  browser->selectPreset(browser->mapView().getPresetCache().lookupEntry(1001002));
  browser->actionListenerCallback("fe");
  browser->actionListenerCallback("SMo");
  EXPECT_EQ(browser->getView(), CPresetBrowser::kMorphView);
  // Still the one record from the refused attempt: the second request opened no box.
  EXPECT_EQ(ui.records().size(), 1u);
  browser->actionListenerCallback("SM");
  EXPECT_EQ(browser->getView(), CPresetBrowser::kMapView);
}

TEST_F(CPresetBrowserTest, AMemoryButtonLoadsItsPresetOrTakesTheCurrentOneWhenEmpty) {
  makeBrowser(row(3));
  // Memories and the current entry are compared by address, so the expected entries must come from
  // the browser's own cache and not from a copy.
  const CPresetCache& cache = browser->mapView().getPresetCache();
  browser->selectPreset(cache.lookupEntry(1001001));
  // An empty memory takes the current preset.
  browser->actionListenerCallback("FN");
  EXPECT_EQ(browser->snapshots()[CPresetBrowser::kNorth], cache.lookupEntry(1001001));
  browser->selectPreset(cache.lookupEntry(1001002));
  // Forgets the loads made by the selections, so that the next check sees only what the button
  // loads.
  instrument.loaded.clear();
  // A filled one loads its preset, and keeps it.
  browser->actionListenerCallback("FN");
  EXPECT_EQ(instrument.loaded, std::vector<int>{1001001});
  EXPECT_EQ(browser->currentEntry(), cache.lookupEntry(1001001));
  // Saving replaces it.
  browser->selectPreset(cache.lookupEntry(1001003));
  browser->actionListenerCallback("fn");
  EXPECT_EQ(browser->snapshots()[CPresetBrowser::kNorth], cache.lookupEntry(1001003));
}

// Kept as it is: a press on the empty map loads the four nearest presets one after another, and
// each load reaches the editor, whose toolbar reports it; the browser then follows the last one
// as a change made elsewhere, without loading it again.
class Toolbar : public SMToolbarSupport {
 public:
  void processWindowVisibilityChanged(juce::DocumentWindow*) override {}
};

TEST_F(CPresetBrowserTest, APressOnTheEmptyMapEndsFollowingTheLastCornerLoaded) {
  makeLibrary(row(6));
  Toolbar toolbar;
  // Every load the instrument makes is reported to the toolbar, including those the map makes in
  // the middle of a press.
  instrument.onLoad = [&](int id) { toolbar.presetChangedSoundMap(id); };
  toolbar.showPresetBrowser(&instrument);
  CPresetBrowser& shown = toolbar.getPresetBrowserWindow()->browser();
  // Gives the browser a current preset outside the four that the press will load, so that the
  // history can show what was left behind.
  shown.selectPreset(shown.mapView().getPresetCache().lookupEntry(1001006));
  toolbar.idleSoundMap();
  instrument.loaded.clear();

  ComponentPointer pointer(shown.mapView());
  // The point is in the map's own pixels at the zoom the browser opened with. The four presets at
  // the start of the row are the nearest to it.
  pointer.press({68, 108}, juce::ModifierKeys::leftButtonModifier);
  pointer.release({68, 108});
  EXPECT_EQ(instrument.loaded, (std::vector<int>{1001001, 1001002, 1001003, 1001004}));
  // The browser catches up with the reported changes here, not during the press.
  toolbar.idleSoundMap();
  ASSERT_NE(shown.currentEntry(), nullptr);
  EXPECT_EQ(shown.currentEntry()->id, 1001004);
  // One step back leads to the preset from before the press. The first three corners were loaded
  // but never became history entries.
  ASSERT_EQ(shown.backHistory().size(), 1u);
  EXPECT_EQ(shown.backHistory()[0]->id, 1001006);
  EXPECT_EQ(instrument.loaded.size(), 4u);
}

}  // namespace c_preset_browser_test
