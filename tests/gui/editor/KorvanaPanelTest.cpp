/*
 * Checks the root panel inside a frame: how it stacks the three instrument panels, how it picks
 * and stores the skin, and what remains after it is deleted. A skin value goes in through the gui
 * interface and comes out in two places, the panel's own state and the stored preference. The
 * fixture wires instrument, connection manager and gui together before the panel is built, and
 * takes them apart in reverse. The pictures are compared pixel by pixel in offscreen contexts.
 */
#include "gui/editor/KorvanaPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaSequencerPanel.h"
#include "gui/editor/KorvanaSynthPanel.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/Surface.h"
#include "presets/KorvanavPrefs.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace korvana_panel_test {

using Prefs = juce_korPreferencesManagerImplementation;

// The root panel in a frame without editor window, on the real plug-in object (which binds the
// preferences to its fresh data folder) and the embedded artwork.
class RootPanelTest : public CKorvanavFixture {
 protected:
  // The order matters: the instrument interface takes the plug-in's pointer, the connection
  // manager takes the instrument's, and the panel is built last on all of them with the bitmaps
  // registered.
  void SetUp() override {
    CKorvanavFixture::SetUp();
    create();
    BitmapManager::regist();
    instrument = std::make_unique<KorvanaInterface>(plugin.get());
    connections = std::make_unique<KorvanaConnectionManager>(instrument.get(), &gui);
    instrument->setGuiInterface(&gui);
    instrument->setConnectionManager(connections.get());
    gui.setInstrumentInterface(instrument.get());
    frame = new AFrame(CRect(0, 27, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), nullptr, instrument.get(), &gui);
    panel = new KorvanaPanel(frame, instrument.get(), &gui, connections.get(), "");
  }
  // Frame and panel go first, while the objects they point to still exist. The gui then drops its
  // instrument pointer before that instrument is destroyed, and the connection manager goes before
  // the instrument it was built on.
  void TearDown() override {
    frame->forget();  // deletes the panel
    gui.setInstrumentInterface(nullptr);
    connections.reset();
    instrument.reset();
    BitmapManager::unregist();
    CKorvanavFixture::TearDown();
  }

  // The fallback of -1 is no valid skin, so a preference that was never written cannot pass for
  // skin 0.
  static int storedSkin() { return Prefs::getInstance()->getPrefIntValue(KorvanavPrefs::kKorPrefSking, -1); }

  KorvanaGuiInterface gui;
  std::unique_ptr<KorvanaInterface> instrument;
  std::unique_ptr<KorvanaConnectionManager> connections;
  AFrame* frame = nullptr;
  KorvanaPanel* panel = nullptr;
};

TEST_F(RootPanelTest, HoldsTheInstrumentPanelsOneAboveTheOther) {
  EXPECT_EQ(frame->getContentPanel(), panel);
  EXPECT_EQ(gui.getRootPanel(), panel);
  // The height is the sum of the parts: 53 free rows, then panels of 490, 280 and 270 rows, give
  // 1093.
  EXPECT_EQ(panel->getRect(), CRect(0, 0, 920, 1093));
  ASSERT_EQ(panel->getComponents().size(), 3u);
  EXPECT_EQ(panel->getComponents()[0], panel->getSynthPanel());
  EXPECT_EQ(panel->getComponents()[1], panel->getSequencerPanel());
  EXPECT_EQ(panel->getSynthPanel()->getRect(), CRect(0, 53, 920, 543));
  EXPECT_EQ(panel->getSequencerPanel()->getRect(), CRect(0, 543, 920, 823));
  // The keyboard panel ends on the root panel's last row.
  EXPECT_EQ(panel->getKeyboardPanel()->getRect(), CRect(0, 823, 920, 1093));
}

TEST_F(RootPanelTest, TheSkinParameterChoosesTheBackgroundAndIsStored) {
  // The range is tested on the float before the fraction is cut: 1.7 lies within 0 to 2 and
  // becomes 1, while 2.5 lies outside and falls back to 0 instead of becoming 2. NaN falls back to
  // 0 too.
  const struct {
    float value;
    int skin;
  } cases[] = {{1.7f, 1}, {2.0f, 2}, {2.5f, 0}, {-1.0f, 0}, {0.3f, 0}, {std::nanf(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    gui.setParameter(KorvanaPanel::kSkinId, c.value);
    EXPECT_EQ(panel->getSkin(), c.skin);
    EXPECT_EQ(storedSkin(), c.skin);
  }
}

// Rows above the synthesizer panel hold no child: they show the skin's picture 27 rows lower.
TEST_F(RootPanelTest, TheTopRowsShowTheSkinPicture27RowsLower) {
  for (int skin = 0; skin < 3; ++skin) {
    SCOPED_TRACE(skin);
    panel->setSkin(skin);
    COffscreenContext painted(920, 1093);
    panel->paint(&painted, 0, 0);
    COffscreenContext expected(920, 1093);
    // Skins 0, 1 and 2 use pictures 1000, 1100 and 1200. With the source point at row 27, painted
    // row 0 shows picture row 27 and row 52 shows row 79.
    BitmapManager::getBitmap(1000 + 100 * skin)->draw(&expected, CRect(0, 0, 920, 1093), CPoint(0, 27));
    int differing = 0;
    for (int y = 0; y < 53; ++y) {
      for (int x = 0; x < 920; ++x) differing += !(painted.getSurface().pixel(x, y) == expected.getSurface().pixel(x, y));
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(RootPanelTest, InitTakesTheStoredSkinAndAnOutOfRangeOneIsSkinZero) {
  // Preferences are written as text. Skin 2 comes first, so each later 0 has to come from init and
  // cannot be left over from the start.
  for (const auto& [stored, skin] : {std::pair{"2", 2}, std::pair{"5", 0}, std::pair{"-1", 0}}) {
    SCOPED_TRACE(stored);
    Prefs::getInstance()->setPrefValue(KorvanavPrefs::kKorPrefSking, stored);
    panel->init();
    EXPECT_EQ(panel->getSkin(), skin);
  }
}

TEST_F(RootPanelTest, ADeletedPanelNoLongerFollowsTheSkin) {
  gui.setParameter(KorvanaPanel::kSkinId, 2.0f);
  frame->setContentPanel(nullptr);  // deletes the panel
  // The gui keeps a plain pointer to the root panel, which must not outlive the deletion above.
  gui.setRootPanel(nullptr);
  gui.setParameter(KorvanaPanel::kSkinId, 1.0f);
  // The panel is what writes the preference, so a stored 2 after the change to 1 shows that the
  // deleted panel was no longer called.
  EXPECT_EQ(storedSkin(), 2);
}

}  // namespace korvana_panel_test
