/*
 * Checks the style tables of the editor's GUI object and the way it passes on parameter echoes,
 * the modified mark and notes. Each style is fetched by its index and compared with a row of
 * expected picture ids and sizes, and the index one past the end must give null. An echo takes one
 * of two roads: setParameter marks the preset and reaches the receptors within the call, while an
 * echo from another thread marks at once and waits in PendingEchoes until deliver runs.
 * presetClean clears the mark through the same listener, and a later delivery must not set it
 * again.
 */
#include "gui/editor/KorvanaGuiInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/AKnobStyle.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/PendingEchoes.h"
#include "platform/gui/CBitmap.h"
#include "support/KitFixture.h"

namespace korvana_gui_interface_test {

// A missing picture reads as 0, so a 0 in the tables below means that the style must have no such
// picture.
long idOf(const CBitmap* bitmap) { return bitmap == nullptr ? 0 : bitmap->getResourceId(); }

// The editor's pictures come from the embedded artwork; the fixture's folder stays empty.
class KorvanaStylesTest : public KitFixture {
 protected:
  KorvanaStylesTest() { BitmapManager::regist(); }
  ~KorvanaStylesTest() override { BitmapManager::unregist(); }

  KorvanaGuiInterface gui;
};

// One expected style. The rows are filled by position, so the order of these fields is the order
// of the table's columns.
struct KnobRow {
  int strip, overlay, width, height, frames;
  bool springBack, circular, reverse, stepOnClick;
};

TEST_F(KorvanaStylesTest, KnobStylesAreTheInstrumentsEight) {
  // A row's place is the style's index. Style 4, for instance, is the only one that springs back,
  // and style 7 has 2 frames and steps on a click.
  const KnobRow rows[] = {
      {3001, 3010, 47, 38, 64, false, true, false, false}, {3002, 3011, 27, 24, 64, false, true, false, false},
      {3003, 3012, 24, 23, 64, false, true, false, false}, {3004, 3013, 22, 22, 64, false, true, false, false},
      {3007, 0, 46, 39, 64, true, true, false, false},     {3008, 0, 22, 40, 64, false, false, true, false},
      {3009, 0, 25, 59, 64, false, false, false, false},   {4014, 0, 16, 24, 2, false, false, false, true},
  };
  // Style 5 first: one lookup builds the whole table.
  ASSERT_NE(gui.GetKnobStyle(5), nullptr);
  for (int i = 0; i < 8; ++i) {
    // The same expectations run for each row, so the index is added to a failure's message to tell
    // which style is wrong.
    SCOPED_TRACE(i);
    const AKnobStyle* s = gui.GetKnobStyle(i);
    ASSERT_NE(s, nullptr);
    const KnobRow& r = rows[i];
    EXPECT_EQ(idOf(s->filmStrip), r.strip);
    EXPECT_EQ(idOf(s->overlay), r.overlay);
    EXPECT_EQ(s->frameWidth, r.width);
    EXPECT_EQ(s->frameHeight, r.height);
    EXPECT_EQ(s->frameCount, r.frames);
    EXPECT_TRUE(s->transparent);
    EXPECT_EQ(s->springBack, r.springBack);
    EXPECT_EQ(s->circularAllowed, r.circular);
    EXPECT_EQ(s->reverseFrames, r.reverse);
    EXPECT_EQ(s->stepOnClick, r.stepOnClick);
  }
  EXPECT_EQ(gui.GetKnobStyle(8), nullptr);
  // Two lookups must give the same object: a style is kept, not built anew for each call.
  EXPECT_EQ(gui.GetKnobStyle(3), gui.GetKnobStyle(3));
}

// One expected slider. Only x1 and y1 vary among the cursor fields; x2 and y2 are 0 in each row.
struct SliderRow {
  int cursor, overlay, width, height, x1, y1, x2, y2, travel, steps;
  bool horizontal, clickSteps;
};

TEST_F(KorvanaStylesTest, SliderStylesAreTheInstrumentsTwenty) {
  // In the first twelve rows the travel is the long side less the cursor field along it: row 0 has
  // 81 - 13 = 68, and the horizontal row 1 has 82 - 17 = 65. The stepped sliders from row 12 on
  // don't follow this, so their travel can't be worked out from the size. Row 14 has 5 steps and
  // yet no click steps.
  const SliderRow rows[] = {
      {2002, 2003, 17, 81, 17, 13, 0, 0, 68, 0, false, false}, {2004, 2005, 82, 21, 17, 21, 0, 0, 65, 0, true, false},
      {2004, 2005, 67, 21, 17, 21, 0, 0, 50, 0, true, false},  {2006, 2007, 18, 78, 18, 18, 0, 0, 60, 0, false, false},
      {2008, 2009, 16, 79, 16, 19, 0, 0, 60, 0, false, false}, {2010, 2011, 17, 78, 17, 18, 0, 0, 60, 0, false, false},
      {2022, 2023, 17, 86, 17, 18, 0, 0, 68, 0, false, false}, {2012, 2013, 17, 86, 17, 18, 0, 0, 68, 0, false, false},
      {2014, 2015, 17, 86, 17, 18, 0, 0, 68, 0, false, false}, {2016, 2017, 21, 86, 21, 18, 0, 0, 68, 0, false, false},
      {2018, 2019, 21, 86, 21, 18, 0, 0, 68, 0, false, false}, {2020, 2021, 12, 86, 12, 18, 0, 0, 68, 0, false, false},
      {2102, 2103, 14, 9, 11, 9, 0, 0, 4, 2, true, true},      {2100, 2101, 18, 14, 9, 11, 0, 0, 6, 2, false, true},
      {2100, 2101, 22, 40, 9, 11, 0, 0, 28, 5, false, false},  {2106, 2107, 14, 9, 11, 9, 0, 0, 4, 2, true, true},
      {2104, 2105, 18, 18, 9, 11, 0, 0, 6, 2, false, true},    {2104, 2105, 18, 36, 9, 11, 0, 0, 21, 3, false, true},
      {2104, 2105, 18, 38, 9, 11, 0, 0, 27, 3, false, true},   {2104, 2105, 15, 40, 9, 11, 0, 0, 28, 5, false, true},
  };
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const ASliderStyle* s = gui.GetSliderStyle(i);
    ASSERT_NE(s, nullptr);
    const SliderRow& r = rows[i];
    // The table has no column for the background because no style may have one.
    EXPECT_EQ(s->background, nullptr);
    EXPECT_EQ(idOf(s->cursor), r.cursor);
    EXPECT_EQ(idOf(s->overlay), r.overlay);
    EXPECT_EQ(s->width, r.width);
    EXPECT_EQ(s->height, r.height);
    EXPECT_EQ(s->cursorX1, r.x1);
    EXPECT_EQ(s->cursorY1, r.y1);
    EXPECT_EQ(s->cursorX2, r.x2);
    EXPECT_EQ(s->cursorY2, r.y2);
    EXPECT_EQ(s->travel, r.travel);
    EXPECT_EQ(s->steps, r.steps);
    EXPECT_EQ(s->horizontal, r.horizontal);
    EXPECT_EQ(s->clickSteps, r.clickSteps);
  }
  EXPECT_EQ(gui.GetSliderStyle(20), nullptr);
}

TEST_F(KorvanaStylesTest, SwitchStylesAreTheInstrumentsThirteen) {
  struct Row {
    int strip, overlay, width, height;
    bool reverse;
  };
  // Only style 0 has an overlay, and only styles 0 and 9 run their frames in reverse. Style 3
  // shares strip 4014 and its 16 by 24 size with knob style 7.
  const Row rows[] = {{4011, 4012, 24, 33, true}, {4100, 0, 11, 11, false}, {4101, 0, 11, 11, false},
                      {4014, 0, 16, 24, false},   {4018, 0, 12, 13, false}, {4019, 0, 12, 13, false},
                      {4020, 0, 12, 13, false},   {4021, 0, 12, 13, false}, {4022, 0, 21, 5, false},
                      {4023, 0, 13, 13, true},    {4024, 0, 17, 26, false}, {4025, 0, 17, 26, false},
                      {4026, 0, 17, 26, false}};
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const ASwitchStyle* s = gui.GetSwitchStyle(i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(idOf(s->filmStrip), rows[i].strip);
    EXPECT_EQ(idOf(s->overlay), rows[i].overlay);
    EXPECT_EQ(s->width, rows[i].width);
    EXPECT_EQ(s->height, rows[i].height);
    EXPECT_EQ(s->positions, 2);
    EXPECT_TRUE(s->transparent);
    EXPECT_EQ(s->reverse, rows[i].reverse);
  }
  EXPECT_EQ(gui.GetSwitchStyle(13), nullptr);
}

// The plain jack, the jack that shows a plug when its default connection is bypassed, and the
// modulation input's 64-frame ring.
TEST_F(KorvanaStylesTest, ConnectorStylesAreTheInstrumentsThree) {
  struct Row {
    int bitmap, plug, size, frames;
  };
  // The size column stands for both width and height. Row 0 has no picture at all and still
  // measures 19 by 19, so a connector's size can't depend on having one.
  const Row rows[] = {{0, 0, 19, 0}, {0, 9000, 19, 0}, {9002, 0, 20, 64}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ACableConnectorStyle* s = gui.GetConnectorStyle(i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(idOf(s->bitmap), rows[i].bitmap);
    EXPECT_EQ(idOf(s->plugBitmap), rows[i].plug);
    EXPECT_EQ(s->width, rows[i].size);
    EXPECT_EQ(s->height, rows[i].size);
    EXPECT_EQ(s->frameCount, rows[i].frames);
    EXPECT_TRUE(s->transparent);
  }
  EXPECT_EQ(gui.GetConnectorStyle(3), nullptr);
}

TEST_F(KorvanaStylesTest, ButtonStylesAreTheInstrumentsFourteen) {
  // Style 0 takes its size from its picture: its width and half its height.
  const AButtonStyle* first = gui.GetButtonStyle(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(idOf(first->bitmap), 4500);
  EXPECT_EQ(first->width, first->bitmap->getWidth());
  EXPECT_EQ(first->height, first->bitmap->getHeight() / 2);
  EXPECT_EQ(first->disabledBitmap, nullptr);
  for (int i = 1; i < 14; ++i) {
    SCOPED_TRACE(i);
    const AButtonStyle* s = gui.GetButtonStyle(i);
    ASSERT_NE(s, nullptr);
    // The ids run on from 4500 up to style 11, which is 4511. After that normal and disabled
    // pictures alternate: style 12 uses 4513 and 4514, style 13 uses 4515 and 4516.
    EXPECT_EQ(idOf(s->bitmap), i <= 11 ? 4500 + i : i == 12 ? 4513 : 4515);
    EXPECT_EQ(idOf(s->disabledBitmap), i <= 11 ? 0 : i == 12 ? 4514 : 4516);
    EXPECT_EQ(s->overlay, nullptr);
    EXPECT_EQ(s->width, 20);
    EXPECT_EQ(s->height, 20);
  }
  EXPECT_EQ(gui.GetButtonStyle(14), nullptr);
}

// ---- the modified mark and the notes ----

class Receptor : public AParameterReceptor {
 public:
  // Keeps the echoes in the order they arrive, so a test can check the values, the count and the
  // last one heard.
  void setParameter(int id, float value) override { heard.emplace_back(id, value); }
  void setHighlight(float) override {}
  std::vector<std::pair<int, float>> heard;
};

// The toolbar's part: one atomic flag, whatever thread calls.
class Mark : public KorvanaPresetModifListener {
 public:
  void presetModified() override { modified = true; }
  void presetClean() override { modified = false; }
  std::atomic<bool> modified{false};
};

class Keys : public KeybNoteListener {
 public:
  void noteOn(int note) override { heard.push_back(note); }
  // Note-offs go into the same list as note-ons, shifted to stay distinct: the release of note 60
  // is stored as -1060. One list then shows the order of both.
  void noteOff(int note) override { heard.push_back(-1000 - note); }
  std::vector<int> heard;
};

class KorvanaMarkTest : public ::testing::Test {
 protected:
  KorvanaMarkTest() {
    // The receptor hears just these five ids; an echo of another parameter would not show up in
    // its list.
    for (int id : {12, 114, 264, 265, 272}) gui.addParameterListener(id, &receptor);
    gui.setPresetModifListener(&mark);
  }
  // An echo made on another thread, as the editor routes it: the mark there, the fan-out queued.
  void echoFromAnotherThread(int id, float value) {
    // The thread is joined before the call returns, so the mark and the queued echo are complete
    // when the test looks at them, and the outcome doesn't depend on timing.
    std::thread([&] {
      echoes.post(id, value);
      gui.markModified(id);
    }).join();
  }

  KorvanaGuiInterface gui;
  Receptor receptor;
  Mark mark;
  PendingEchoes echoes{281};
};

TEST_F(KorvanaMarkTest, PresetParametersMarkTheEditorOnlyOnesAndPitchBendDoNot) {
  // Whether an id marks the preset isn't decided by a simple limit: 264 marks and its neighbour
  // 265 doesn't, but neither does 114, which lies between two that do. The receptor must hear the
  // value in each case.
  const struct {
    int id;
    bool marks;
  } cases[] = {{12, true}, {264, true}, {114, false}, {265, false}, {272, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The flag stays set until something clears it, so a case that marks would otherwise spoil the
    // next one that must not.
    mark.modified = false;
    receptor.heard.clear();
    gui.setParameter(c.id, 0.25f);
    EXPECT_EQ(receptor.heard, (std::vector<std::pair<int, float>>{{c.id, 0.25f}}));
    EXPECT_EQ(mark.modified, c.marks);
  }
}

TEST_F(KorvanaMarkTest, WithoutAListenerEchoesOnlyFanOut) {
  // A null listener is allowed: the echo still reaches the receptor, and neither setParameter nor
  // presetClean may call through the null pointer. The detached mark keeps its false.
  gui.setPresetModifListener(nullptr);
  gui.setParameter(12, 1.0f);
  gui.presetClean();
  EXPECT_EQ(receptor.heard.size(), 1u);
  EXPECT_FALSE(mark.modified);
}

TEST_F(KorvanaMarkTest, ALoadOnAnotherThreadEndsCleanAndTheDeliveryNeverMarksAgain) {
  // A preset load on the loader thread re-sends the values, then reports the load.
  std::thread([&] {
    for (int id : {12, 264, 114}) {
      echoes.post(id, 0.5f);
      gui.markModified(id);
    }
    // The clean report comes after the last mark, so the flag ends false although three values are
    // still queued.
    gui.presetClean();
  }).join();
  EXPECT_FALSE(mark.modified);
  EXPECT_TRUE(receptor.heard.empty());

  echoes.deliver(gui);  // the next idle
  EXPECT_EQ(receptor.heard.size(), 3u);
  EXPECT_FALSE(mark.modified);

  // Automation afterwards marks the preset at once, before its fan-out reaches the receptors.
  echoFromAnotherThread(12, 0.75f);
  EXPECT_TRUE(mark.modified);
  // The delivery brings the value only; the mark was already set on the thread that made the echo.
  echoes.deliver(gui);
  EXPECT_EQ(receptor.heard.back(), (std::pair<int, float>{12, 0.75f}));
}

TEST_F(KorvanaMarkTest, NotesReachTheKeyboardListenerWhenOneIsSet) {
  // A note sent without a listener is dropped rather than kept for later, which is why the list
  // below starts with a single 60.
  gui.sendNoteOn(60);  // nobody listens yet
  Keys keys;
  gui.setKeybNoteListener(&keys);
  gui.sendNoteOn(60);
  gui.sendNoteOff(60);
  // Nothing filters the note number: -1 passes through and is stored as -1000 + 1 = -999.
  gui.sendNoteOff(-1);
  EXPECT_EQ(keys.heard, (std::vector<int>{60, -1060, -999}));
}

}  // namespace korvana_gui_interface_test
