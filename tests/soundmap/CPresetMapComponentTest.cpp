#include "soundmap/CPresetMapComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/os/DiagnosticLog.h"
#include "tests/soundmap/BrowserFixture.h"
#include "tests/support/PngSamples.h"
#include "tools/support/ComponentPointer.h"

namespace c_preset_map_component_test {

namespace fs = std::filesystem;

const juce::Colour kGround(218, 218, 225);

struct CountingSelector : IPresetSelector {
  void selectPreset(const CPresetCacheEntry* entry) override { selected.push_back(entry); }
  void forceReloading() override { ++reloads; }
  std::vector<const CPresetCacheEntry*> selected;
  int reloads = 0;
};

class CPresetMapComponentTest : public BrowserFixture {
 protected:
  CPresetMapComponent& makeMap(const std::vector<Place>& places) {
    makeLibrary(places);
    map = std::make_unique<CPresetMapComponent>(&instrument);
    map->setPresetSelector(&selector);
    // Shown, as in its viewport: the pointer finds only what is visible.
    map->setVisible(true);
    return *map;
  }
  const PresetMapButton& marker(size_t i) const { return *map->markers()[i]; }
  // The map's own drawing at a pixel, markers left out.
  juce::Colour drawnAt(int x, int y) const {
    juce::Image shot(juce::Image::RGB, CPresetMapComponent::kMapSize, CPresetMapComponent::kMapSize, true);
    juce::Graphics g(shot);
    map->paint(g);
    return shot.getPixelAt(x, y);
  }

  std::unique_ptr<CPresetMapComponent> map;
  CountingSelector selector;
};

// Markers around a click at map units (108, 108): marker i's top-left corner lies at
// (100 + dx, 100 + dy), so its centre (8 units further) lies (dx, dy) from the click.
struct Offset {
  int dx;
  int dy;
  int type = 0;
};

struct NearestCase {
  const char* what;
  std::vector<Offset> markers;
  int mask;
  float zoom;
  std::vector<int> slots;  // the marker in each slot, -1 for an empty one
};

// The map of a six-preset library whose cache lists 50,000 presets, most of them of a bank the
// library does not have and the rest over and over: one marker for each preset of the library.
TEST_F(CPresetMapComponentTest, AStaleCacheGivesOneMarkerPerPresetOfTheLibrary) {
  makeLibrary(row(6));
  CPresetCache stale;
  for (int line = 0; line < 50000; ++line) {
    CPresetCacheEntry entry;
    entry.id = line % 1000 == 999 ? 1001001 + line / 1000 % 6 : 9001001 + line % 998;
    entry.x = static_cast<float>(line % 1000);
    stale.entries().push_back(entry);
  }
  ASSERT_TRUE(stale.saveCache(instrument.getDefPresetCacheFName().c_str(), nullptr));
  map = std::make_unique<CPresetMapComponent>(&instrument);
  ASSERT_EQ(map->markers().size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(marker(k).entry()->id, 1001001 + static_cast<int>(k));
    EXPECT_EQ(marker(k).entry()->x, 999.0f);
  }
}

TEST_F(CPresetMapComponentTest, FindsTheFourNearestVisibleMarkers) {
  const std::vector<NearestCase> cases = {
      {"five at squared distances 9, 1, 16, 4, 2: the fifth replaces the farthest",
       {{3, 0}, {1, 0}, {4, 0}, {2, 0}, {1, 1}}, 0xfff, 1.0f, {0, 1, 4, 3}},
      {"the first four fill the slots whatever their distance", {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {5, 0}},
       0xfff, 1.0f, {0, 1, 2, 4}},
      {"of equal farthest slots the lowest is replaced", {{3, 0}, {0, 3}, {1, 0}, {0, 1}, {2, 0}}, 0xfff, 1.0f,
       {4, 1, 2, 3}},
      {"a marker no nearer than every slot stays out", {{1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}}, 0xfff, 1.0f,
       {0, 1, 2, 3}},
      {"hidden markers are skipped and slots stay empty",
       {{0, 0, 1}, {5, 0, 2}, {6, 0, 2}, {1, 0, 1}}, 1 << 2, 1.0f, {1, 2, -1, -1}},
      {"at zoom 2 the click is measured in map units", {{3, 0}, {1, 0}, {4, 0}, {2, 0}, {1, 1}}, 0xfff, 2.0f,
       {0, 1, 4, 3}},
  };
  for (const NearestCase& c : cases) {
    std::vector<Place> places;
    for (size_t i = 0; i < c.markers.size(); ++i) {
      places.push_back({1001001 + static_cast<int>(i), c.markers[i].type, 100.0f + static_cast<float>(c.markers[i].dx),
                        100.0f + static_cast<float>(c.markers[i].dy), "P" + std::to_string(i)});
    }
    makeMap(places);
    map->setZoomFactor(c.zoom);
    map->updateInstVisibility(c.mask);
    std::array<const CPresetCacheEntry*, 4> entries{};
    std::array<juce::Point<float>, 4> points{};
    const int click = static_cast<int>(108 * c.zoom);
    map->findNearestPresets(click, click, entries, points);
    for (size_t slot = 0; slot < 4; ++slot) {
      const int expected = c.slots[slot];
      if (expected < 0) {
        EXPECT_EQ(entries[slot], nullptr) << c.what << ", slot " << slot;
        continue;
      }
      const PresetMapButton& m = marker(static_cast<size_t>(expected));
      EXPECT_EQ(entries[slot], m.entry()) << c.what << ", slot " << slot;
      const float half = static_cast<float>(m.getWidth() / 2);
      EXPECT_EQ(points[slot], juce::Point<float>(static_cast<float>(m.getX()) + half, static_cast<float>(m.getY()) + half))
          << c.what << ", slot " << slot;
    }
  }
}

// A marker whose place lies within its size of the far edges is drawn that much further in, where
// it lies whole on the map at every zoom (1008 = 1024 - 16).
TEST_F(CPresetMapComponentTest, ZoomPlacesEachMarkersCornerOnItsPresetsPlaceOrWhollyOnTheMap) {
  struct Case {
    float zoom;
    int size;
    int mapSize;
    std::array<juce::Point<int>, 4> corners;
  };
  makeMap({{1001001, 0, 1023.0f, 1023.0f, "Far"},
           {1001002, 1, 0.0f, 0.0f, "Near"},
           {1001003, 2, 511.5f, 3.0f, "Top"},
           {1001004, 3, 1008.0f, 1010.0f, "Edge"}});
  for (const Case& c : {Case{1.0f, 16, 1024, {{{1008, 1008}, {0, 0}, {511, 3}, {1008, 1000}}}},
                        Case{2.0f, 32, 2048, {{{2016, 2016}, {0, 0}, {1023, 6}, {2016, 2000}}}},
                        Case{0.5f, 8, 512, {{{504, 504}, {0, 0}, {255, 1}, {504, 500}}}},
                        Case{5.0f, 32, 5120, {{{5040, 5040}, {0, 0}, {2557, 15}, {5040, 5000}}}}}) {
    map->setZoomFactor(c.zoom);
    EXPECT_EQ(map->getWidth(), c.mapSize) << c.zoom;
    EXPECT_EQ(map->getHeight(), c.mapSize) << c.zoom;
    for (size_t i = 0; i < c.corners.size(); ++i) {
      EXPECT_EQ(marker(i).getBounds(), juce::Rectangle<int>(c.corners[i].x, c.corners[i].y, c.size, c.size))
          << "zoom " << c.zoom << ", marker " << i;
      EXPECT_EQ(marker(i).zoomFactor(), c.zoom);
    }
  }
}

// Markers whose places nearly coincide are drawn apart: the first at its place, each later one at
// the nearest place half a marker (8 units) or more from every earlier one on one axis at least, so
// that no marker covers another whole at any zoom. The presets' places stay what the map says.
TEST_F(CPresetMapComponentTest, MarkersAtNearlyOnePlaceAreDrawnApartSoThatNoneCoversAnother) {
  struct Case {
    const char* what;
    std::vector<juce::Point<float>> places;
  };
  const Case cases[] = {
      {"five at one place", {{500, 500}, {500, 500}, {500, 500}, {500, 500}, {500, 500}}},
      {"two less than a unit apart", {{1003.62f, 196.18f}, {1003.29f, 196.96f}}},
      {"three in the far corner", {{1023, 1023}, {1020, 1023}, {1023, 1018}}},
      {"two apart on one axis only", {{100, 100}, {108, 101}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Place> places;
    for (size_t i = 0; i < c.places.size(); ++i) {
      places.push_back({1001001 + static_cast<int>(i), 1, c.places[i].x, c.places[i].y, "P" + std::to_string(i)});
    }
    makeMap(places);
    for (size_t i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(juce::Point<float>(marker(i).entry()->x, marker(i).entry()->y), c.places[i]) << i;
      const juce::Point<float> drawn = map->drawnPlace(i);
      const juce::Point<float> kept(std::min(c.places[i].x, CPresetMapComponent::kLastPlace),
                                    std::min(c.places[i].y, CPresetMapComponent::kLastPlace));
      if (i == 0) {
        EXPECT_EQ(drawn, kept);
      }
      EXPECT_LE(std::max(std::abs(drawn.x - kept.x), std::abs(drawn.y - kept.y)), 2 * CPresetMapComponent::kSpread)
          << i;
      for (size_t j = 0; j < i; ++j) {
        const juce::Point<float> earlier = map->drawnPlace(j);
        EXPECT_GE(std::max(std::abs(drawn.x - earlier.x), std::abs(drawn.y - earlier.y)), CPresetMapComponent::kSpread)
            << i << " and " << j;
      }
    }
    for (const float zoom : {0.5f, 1.0f, 5.0f}) {
      map->setZoomFactor(zoom);
      for (size_t i = 0; i < c.places.size(); ++i) {
        EXPECT_TRUE(map->getLocalBounds().contains(marker(i).getBounds())) << "zoom " << zoom << ", marker " << i;
        for (size_t j = 0; j < i; ++j) {
          EXPECT_FALSE(marker(i).getBounds().contains(marker(j).getBounds()) ||
                       marker(j).getBounds().contains(marker(i).getBounds()))
              << "zoom " << zoom << ", markers " << j << " and " << i;
        }
      }
    }
  }
}

// The browser opens on the largest zoom, in hundredths, at which every marker lies whole in its
// view, centred on them; a map spread from edge to edge opens whole.
TEST_F(CPresetMapComponentTest, TheFittingViewIsTheLargestZoomThatShowsEveryMarkerCentredOnThem) {
  constexpr int kView = 512;
  constexpr int kScrollBar = 12;
  const auto shownAt = [](float zoom) {
    return static_cast<int>(CPresetMapComponent::kMapSize * zoom) > kView ? kView - kScrollBar : kView;
  };
  const auto allMarkers = [&] {
    juce::Rectangle<int> all = marker(0).getBounds();
    for (size_t i = 1; i < map->markers().size(); ++i) all = all.getUnion(marker(i).getBounds());
    return all;
  };
  struct Case {
    const char* what;
    std::vector<Place> places;
    float zoom;  // 0: whichever the property below holds for
    juce::Point<int> position;
  };
  const Case cases[] = {
      {"edge to edge",
       {{1001001, 1, 0, 0, "A"}, {1001002, 2, 1023, 1023, "B"}, {1001003, 3, 0, 1023, "C"}},
       0.5f,
       {0, 0}},
      {"one marker", {{1001001, 1, 500, 500, "A"}}, 5.0f, {2500 + 16 - 250, 2500 + 16 - 250}},
      {"a cluster", {{1001001, 1, 100, 100, "A"}, {1001002, 2, 200, 150, "B"}, {1001003, 3, 130, 300, "C"}}, 0, {}},
      {"a row across the top", row(12), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeMap(c.places);
    const CPresetMapComponent::View view = map->fittingView(0.5, 5.0, kView, kScrollBar);
    if (c.zoom > 0) {
      EXPECT_FLOAT_EQ(view.zoom, c.zoom);
      EXPECT_EQ(view.position, c.position);
    }
    map->setZoomFactor(view.zoom);
    const int shown = shownAt(view.zoom);
    const juce::Rectangle<int> area(view.position.x, view.position.y, shown, shown);
    const juce::Rectangle<int> all = allMarkers();
    EXPECT_TRUE(area.contains(all)) << area.toString() << " " << all.toString();
    // Centred, unless the map's edge stops the view.
    if (view.position.x > 0) {
      EXPECT_NEAR(all.getX() - area.getX(), area.getRight() - all.getRight(), 1);
    }
    if (view.position.y > 0) {
      EXPECT_NEAR(all.getY() - area.getY(), area.getBottom() - all.getBottom(), 1);
    }
    // A hundredth more would not show them all.
    if (view.zoom < 5.0f) {
      const float closer = static_cast<float>(std::lround(view.zoom * 100.0f) + 1) / 100.0f;
      map->setZoomFactor(closer);
      const juce::Rectangle<int> larger = allMarkers();
      EXPECT_TRUE(larger.getWidth() > shownAt(closer) || larger.getHeight() > shownAt(closer)) << closer;
    }
  }
  makeMap({});
  const CPresetMapComponent::View empty = map->fittingView(0.5, 5.0, kView, kScrollBar);
  EXPECT_EQ(empty.zoom, 1.0f);
  EXPECT_EQ(empty.position, juce::Point<int>(0, 0));
}

TEST_F(CPresetMapComponentTest, TheFilterHidesMarkersAndAHighlightedPresetShowsThroughIt) {
  makeMap({{1001001, 1, 10.0f, 10.0f, "PadA"}, {1001002, 2, 50.0f, 10.0f, "BassA"}, {1001003, 1, 90.0f, 10.0f, "PadB"},
           {1001004, 2, 130.0f, 10.0f, "BassB"}});
  map->updateInstVisibility(1 << 1);
  EXPECT_TRUE(marker(0).isVisible() && marker(2).isVisible());
  EXPECT_FALSE(marker(1).isVisible() || marker(3).isVisible());

  map->highlightPreset(marker(3).entry());
  EXPECT_TRUE(marker(3).isVisible());
  EXPECT_TRUE(marker(3).getToggleState());
  EXPECT_FALSE(marker(1).isVisible());
  for (size_t i : {0u, 1u, 2u}) EXPECT_FALSE(marker(i).getToggleState()) << i;

  // A click near the hidden marker ignores it: only the pads are corners.
  std::array<const CPresetCacheEntry*, 4> entries{};
  std::array<juce::Point<float>, 4> points{};
  map->setZoomFactor(1.0f);
  map->updateInstVisibility(1 << 1);
  map->findNearestPresets(58, 18, entries, points);
  EXPECT_EQ(entries[0], marker(0).entry());
  EXPECT_EQ(entries[1], marker(2).entry());
  EXPECT_EQ(entries[2], nullptr);
}

TEST_F(CPresetMapComponentTest, AHighlightedMarkerIsOutlinedInRed) {
  struct Case {
    bool toggled;
    juce::Colour outline;
  };
  for (const Case c : {Case{false, juce::Colour(76, 76, 76)}, Case{true, juce::Colours::red}}) {
    PresetMapButton square(nullptr, 1);
    square.setSize(16, 16);
    square.setToggleState(c.toggled, juce::dontSendNotification);
    juce::Image image(juce::Image::ARGB, 16, 16, true);
    juce::Graphics g(image);
    square.paintButton(g, false, false);
    // The outline, 2 pixels wide, runs along x = 1 over the fill.
    EXPECT_EQ(image.getPixelAt(1, 8).getARGB(), c.outline.getARGB()) << c.toggled;
    // Inside, the type's colour shows through the gradient: a green pad.
    const juce::Colour inside = image.getPixelAt(8, 8);
    EXPECT_GT(inside.getGreen(), inside.getRed()) << c.toggled;
  }
}

TEST_F(CPresetMapComponentTest, APressOnTheEmptyMapLoadsTheFourNearestAndMorphsBetweenThem) {
  makeMap(row(6));
  map->setZoomFactor(1.0f);
  ComponentPointer pointer(*map);
  // Between P1 (40, 100) and P2 (80, 100): nearest P1, P2, P0, P3.
  pointer.press({68, 108}, juce::ModifierKeys::leftButtonModifier);
  EXPECT_EQ(instrument.loaded, (std::vector<int>{1001001, 1001002, 1001003, 1001004}));
  for (int corner = 0; corner < 4; ++corner) {
    ASSERT_NE(map->corner(corner), nullptr);
    const size_t index = static_cast<size_t>(map->corner(corner)->id - 1001001);
    EXPECT_EQ(FakeInstrument::get(map->cornerProgramme(corner), kMarkParameter), markOf(index)) << corner;
  }
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(marker(i).getToggleState(), i < 4) << i;
  // The whole mix became the instrument's programme once, under the process lock.
  EXPECT_EQ(instrument.locksSeenBySetChunk, std::vector<int>{1});
  EXPECT_EQ(instrument.getProcessLock()->load(), 0);
  const float mixed = FakeInstrument::get(instrument.current, kMarkParameter);
  EXPECT_GT(mixed, markOf(0));
  EXPECT_LT(mixed, markOf(3));
  EXPECT_TRUE(map->isMorphing());
  pointer.release({68, 108});
  EXPECT_TRUE(map->isTrailShown());
  // The browser's next highlight takes the trail away.
  map->highlightPreset(map->corner(0));
  EXPECT_FALSE(map->isTrailShown());
}

TEST_F(CPresetMapComponentTest, WithFewerThanTwoVisibleMarkersAPressDoesNothing) {
  makeMap({{1001001, 1, 10.0f, 10.0f, "Pad"}, {1001002, 2, 50.0f, 10.0f, "Bass"}});
  map->updateInstVisibility(1 << 1);
  ComponentPointer pointer(*map);
  pointer.press({300, 300}, juce::ModifierKeys::leftButtonModifier);
  pointer.release({300, 300});
  EXPECT_TRUE(instrument.loaded.empty());
  EXPECT_TRUE(instrument.locksSeenBySetChunk.empty());
  EXPECT_FALSE(map->isTrailShown());
}

TEST_F(CPresetMapComponentTest, AClickOnAMarkerSelectsItsPreset) {
  makeMap(row(3));
  map->setZoomFactor(1.0f);
  ComponentPointer pointer(*map);
  pointer.press({88, 108}, juce::ModifierKeys::leftButtonModifier);
  pointer.release({88, 108});
  ASSERT_EQ(selector.selected.size(), 1u);
  EXPECT_EQ(selector.selected[0], marker(2).entry());
  EXPECT_TRUE(instrument.loaded.empty());
}

TEST_F(CPresetMapComponentTest, ThePopupMenuOffersTheRebuild) {
  makeMap(row(3));
  ComponentPointer pointer(*map);
  ui.answerMenu({"Rebuild map..."});
  ui.answerDialog("Cancel");
  pointer.press({300, 300}, juce::ModifierKeys::rightButtonModifier);
  pointer.release({300, 300});
  ASSERT_NE(ui.lastMenu(), nullptr);
  ASSERT_EQ(ui.lastMenu()->menu.items.size(), 1u);
  EXPECT_EQ(ui.lastMenu()->menu.items[0].title, "Rebuild map...");
  ASSERT_EQ(ui.records().size(), 2u);
  EXPECT_EQ(ui.records()[1].title, "Rebuild Preset Map");
  EXPECT_EQ(ui.records()[1].owner, map.get()) << "the rebuild's box opens over the map's window";
  EXPECT_EQ(selector.reloads, 0);
  EXPECT_TRUE(instrument.loaded.empty());
  EXPECT_TRUE(ui.takeFailures().empty());
}

// The picture of the last rebuild under the markers; without one that can be read, the plain
// ground.
TEST_F(CPresetMapComponentTest, ABackgroundThatCannotBeReadLeavesThePlainGround) {
  const fs::path file = data.path() / "save/mapBackground.png";
  PngSamples::write(file, PngSamples::picture(1024, 1024));
  makeMap(row(2));
  EXPECT_TRUE(map->hasBackground());
  EXPECT_EQ(drawnAt(700, 600), juce::Colour(700 % 256, 600 % 256, 90));
  for (const PngSamples::Damage& damage : PngSamples::damagedPictures()) {
    PngSamples::write(file, damage.bytes);
    makeMap(row(2));
    EXPECT_FALSE(map->hasBackground()) << damage.name;
    EXPECT_EQ(drawnAt(700, 600), kGround) << damage.name;
  }
}

// The builder's picture is the map's size. A valid picture of 8192 x 8192 pixels in a file of a
// few kilobytes would take hundreds of megabytes decoded: it is refused from its header, which the
// developers' log says, and the map shows its plain ground.
TEST_F(CPresetMapComponentTest, ABackgroundLargerThanTheMapIsRefusedBeforeItIsDecoded) {
  PngSamples::write(data.path() / "save/mapBackground.png", PngSamples::blank(8192, 8192));
  DiagnosticLog::showOnStandardError(true);
  testing::internal::CaptureStderr();
  makeMap(row(2));
  const std::string log = testing::internal::GetCapturedStderr();
  DiagnosticLog::showOnStandardError(false);
  EXPECT_FALSE(map->hasBackground());
  EXPECT_NE(log.find("mapBackground.png not shown (8192 x 8192 pixels, more than 1024 x 1024)"), std::string::npos)
      << log;
  EXPECT_EQ(drawnAt(700, 600), kGround);
}

}  // namespace c_preset_map_component_test
