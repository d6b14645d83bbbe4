// The instrument panels hold the children of their layout rows, in row order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanelRows.h"
#include "gui/editor/KorvanaSequencerPanel.h"
#include "gui/toolkit/AHitZone.h"
#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/AKnobStyle.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/BitmapManager.h"
#include "support/KitFixture.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"
#include "tools/support/TestComponent.h"

namespace L = EditorLayout;

namespace korvana_panel_rows_test {

// Stands for the cable layer: a plain rectangle per jack, where the row places it.
class RecordingJacks : public KorvanaJackFactory {
 public:
  // The order of the calls is kept in made, which lets a test pair the n-th jack child with the
  // n-th row asked for.
  AComponent* makeJack(APanel&, const L::WidgetRow& row) override {
    made.push_back(&row);
    const L::Rect& b = row.bounds;
    return new TestComponent(row.name, CRect(b.x, b.y, b.right(), b.bottom()), kBlackCColor);
  }
  std::vector<const L::WidgetRow*> made;
};

// Gives failure messages a readable kind. Kinds without a case share "other", so two of them
// compare equal by name.
const char* kindName(L::Kind kind) {
  switch (kind) {
    case L::Kind::Knob: return "knob";
    case L::Kind::Slider: return "slider";
    case L::Kind::KickButton: return "kick";
    case L::Kind::Lamp: return "lamp";
    case L::Kind::Input: return "input";
    case L::Kind::ModulationInput: return "modulation";
    case L::Kind::Output: return "output";
    case L::Kind::KeyboardView: return "keyboard";
    case L::Kind::HitZone: return "zone";
    default: return "other";
  }
}

// Builds either instrument panel on the same fake instrument and recording jack factory. The
// instrument takes the plug-in's address, so plugin is declared first and destroyed last of the
// two. Panels belong to the test body and are gone before the bitmaps are released.
class PanelRowsTest : public KitFixture {
 protected:
  PanelRowsTest() { BitmapManager::regist(); }
  ~PanelRowsTest() override { BitmapManager::unregist(); }

  // Any id but Keyboard gives the sequencer panel, so a further panel needs its own branch here.
  std::unique_ptr<APanel> build(L::PanelId id) {
    if (id == L::PanelId::Keyboard) return std::make_unique<KorvanaKeyboardPanel>(&instrument, &gui, &jacks, "");
    return std::make_unique<KorvanaSequencerPanel>(&instrument, &gui, &jacks);
  }

  // The child against its row: kind, style (through the size it gives), id, position.
  void expectChildOfRow(const AComponent* child, const L::WidgetRow& row, size_t& jackCount) {
    // The position is compared for each kind; the size only where the kind has a source for it,
    // either a style or the row's bounds.
    EXPECT_EQ(child->getX(), row.bounds.x);
    EXPECT_EQ(child->getY(), row.bounds.y);
    switch (row.kind) {
      case L::Kind::Knob: {
        const auto* knob = dynamic_cast<const AKnob*>(child);
        // A failed ASSERT leaves this helper only. The caller's loop goes on with the next child,
        // so one wrong type does not hide later mismatches.
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getParameterId(), row.id);
        EXPECT_EQ(knob->getWidth(), gui.GetKnobStyle(row.style)->frameWidth);
        break;
      }
      case L::Kind::Slider: {
        const auto* slider = dynamic_cast<const ASlider*>(child);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getParameterId(), row.id);
        EXPECT_EQ(slider->getHeight(), gui.GetSliderStyle(row.style)->height);
        break;
      }
      case L::Kind::KickButton: {
        const auto* kick = dynamic_cast<const AKickButton*>(child);
        ASSERT_NE(kick, nullptr);
        EXPECT_EQ(kick->getParameterId(), row.id);
        EXPECT_EQ(kick->getWidth(), gui.GetSwitchStyle(row.style)->width);
        break;
      }
      case L::Kind::Lamp: {
        const auto* lamp = dynamic_cast<const ALamp*>(child);
        ASSERT_NE(lamp, nullptr);
        // A lamp's row id is the number of its LED, not a parameter id as for the knobs, sliders
        // and kick buttons above.
        EXPECT_EQ(lamp->getLedNumber(), row.id);
        EXPECT_EQ(lamp->getWidth(), gui.GetSwitchStyle(row.style)->width);
        break;
      }
      case L::Kind::Input:
      case L::Kind::ModulationInput:
      case L::Kind::Output:
        ASSERT_LT(jackCount, jacks.made.size());
        // Rows are compared by address, which holds because panelRows hands the panel and the test
        // the same table. jackCount runs on over the whole panel, so a jack built out of order
        // fails here even if its position is right.
        EXPECT_EQ(jacks.made[jackCount++], &row);
        break;
      case L::Kind::KeyboardView:
      case L::Kind::HitZone:
        EXPECT_EQ(child->getWidth(), row.bounds.width);
        EXPECT_EQ(child->getHeight(), row.bounds.height);
        // Compares two truth values: a HitZone row must give an AHitZone, and a KeyboardView row
        // must not.
        EXPECT_EQ(dynamic_cast<const AHitZone*>(child) != nullptr, row.kind == L::Kind::HitZone);
        break;
      default: ADD_FAILURE() << "unexpected kind " << kindName(row.kind);
    }
  }

  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument{&plugin};
  KorvanaGuiInterface gui;
  RecordingJacks jacks;
};

TEST_F(PanelRowsTest, EveryChildIsItsRowInRowOrder) {
  const struct {
    L::PanelId panel;
    size_t children, jacks;
  } panels[] = {{L::PanelId::Keyboard, 15, 9}, {L::PanelId::Sequencer, 97, 26}};
  for (const auto& p : panels) {
    SCOPED_TRACE(static_cast<int>(p.panel));
    // Both panels record into the same factory. Without this the sequencer's first jack would be
    // looked up at index 0 and find the keyboard panel's first row.
    jacks.made.clear();
    const auto panel = build(p.panel);
    const auto rows = L::panelRows(p.panel);
    const auto& children = panel->getComponents();
    ASSERT_EQ(rows.size(), p.children);
    // Both sizes are asserted before the loop, since it indexes children and rows with the same i.
    ASSERT_EQ(children.size(), p.children);
    size_t jackCount = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      expectChildOfRow(children[i], rows[i], jackCount);
    }
    // A final count below the expected one means that rows of a jack kind are missing from the
    // table: 9 of 15 children are jacks on the keyboard panel and 26 of 97 on the sequencer.
    EXPECT_EQ(jackCount, p.jacks);
  }
}

// Samples of the panels' tables as the instrument defines them, against the rows.
TEST_F(PanelRowsTest, RowsHoldTheInstrumentsPanels) {
  // A style of -1 stands for a row whose style is not checked. Within a group the id runs along
  // with the index: the lamps at 56 and 72 are 16 rows apart and so are their LEDs 4 and 20, so a
  // row lost between two samples shifts the later one.
  const struct {
    L::PanelId panel;
    size_t index;
    L::Kind kind;
    int style, id, x, y;
  } samples[] = {
      {L::PanelId::Keyboard, 0, L::Kind::Knob, 4, 114, 48, 89},
      {L::PanelId::Keyboard, 3, L::Kind::Knob, 7, 174, 126, 103},
      {L::PanelId::Keyboard, 10, L::Kind::Input, 0, 251, 43, 146},
      {L::PanelId::Keyboard, 11, L::Kind::Output, 0, 62, 95, 146},
      {L::PanelId::Keyboard, 13, L::Kind::KeyboardView, -1, -1, 200, 57},
      {L::PanelId::Keyboard, 14, L::Kind::HitZone, -1, 0, 773, 10},
      {L::PanelId::Sequencer, 0, L::Kind::Knob, 1, 117, 38, 47},
      {L::PanelId::Sequencer, 11, L::Kind::ModulationInput, 2, 240, 155, 225},
      {L::PanelId::Sequencer, 12, L::Kind::Input, 1, 239, 156, 70},
      {L::PanelId::Sequencer, 13, L::Kind::Output, 0, 39, 156, 92},
      {L::PanelId::Sequencer, 24, L::Kind::Slider, 18, 154, 355, 58},  // bus switch of step 8
      {L::PanelId::Sequencer, 25, L::Kind::Slider, 18, 155, 397, 58},  // step 9, after the wider gap
      {L::PanelId::Sequencer, 35, L::Kind::Slider, 7, 94, 246, 130},   // step value 3
      {L::PanelId::Sequencer, 41, L::Kind::Slider, 10, 100, 394, 130}, // step value 9
      {L::PanelId::Sequencer, 53, L::Kind::KickButton, 0, 166, 591, 123},
      {L::PanelId::Sequencer, 56, L::Kind::Lamp, 2, 4, 208, 224},
      {L::PanelId::Sequencer, 72, L::Kind::Lamp, 2, 20, 677, 98},
      {L::PanelId::Sequencer, 79, L::Kind::ModulationInput, 2, 243, 728, 220},
      {L::PanelId::Sequencer, 96, L::Kind::Output, 0, 53, 841, 219},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(std::to_string(static_cast<int>(s.panel)) + ":" + std::to_string(s.index));
    const auto rows = L::panelRows(s.panel);
    // Stops before the index is used, so a shortened table fails the test instead of reading past
    // its end.
    ASSERT_LT(s.index, rows.size());
    const L::WidgetRow& row = rows[s.index];
    // Compared by name so that a failure prints words; none of the sampled kinds falls under
    // "other".
    EXPECT_STREQ(kindName(row.kind), kindName(s.kind));
    if (s.style >= 0) {
      EXPECT_EQ(row.style, s.style);
    }
    EXPECT_EQ(row.id, s.id);
    EXPECT_EQ(row.bounds.x, s.x);
    EXPECT_EQ(row.bounds.y, s.y);
  }
  // Looks the row up by kind and id instead of index. Input 243 is the sample at index 79 and 240
  // the one at index 11, and amount is the id of the parameter that sets the depth of each.
  EXPECT_EQ(L::findRow(L::PanelId::Sequencer, L::Kind::ModulationInput, 243)->amount, 110);
  EXPECT_EQ(L::findRow(L::PanelId::Sequencer, L::Kind::ModulationInput, 240)->amount, 85);
}

}  // namespace korvana_panel_rows_test
