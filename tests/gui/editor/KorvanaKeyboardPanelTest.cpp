/*
 * Builds the keyboard panel on an in-memory plug-in and checks its children, its logo and its path
 * from mouse to note. Jacks come from an optional factory, so the panel is built once with a
 * recording factory and otherwise with a null one. Clicks enter at the panel in panel coordinates,
 * and their effects are read back as calls on the plug-in or as recorded dialog boxes. The bitmaps
 * are registered before a panel is built and released after it is gone.
 */
#include "gui/editor/KorvanaKeyboardPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaPanelRows.h"
#include "gui/toolkit/BitmapManager.h"
#include "support/KitFixture.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"
#include "tools/support/TestComponent.h"

namespace L = EditorLayout;

namespace korvana_keyboard_panel_test {

// Stands for the cable layer: a plain rectangle per jack, placed where the row says.
class RecordingJacks : public KorvanaJackFactory {
 public:
  // Keeps the row's address and not a copy, so the row has to outlive this list.
  AComponent* makeJack(APanel&, const L::WidgetRow& row) override {
    made.push_back(&row);
    const L::Rect& b = row.bounds;
    return new TestComponent(row.name, CRect(b.x, b.y, b.right(), b.bottom()), kBlackCColor);
  }
  std::vector<const L::WidgetRow*> made;
};

class KeyboardPanelTest : public KitFixture {
 protected:
  KeyboardPanelTest() { BitmapManager::regist(); }
  ~KeyboardPanelTest() override { BitmapManager::unregist(); }

  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument{&plugin};
  KorvanaGuiInterface gui;
  RecordingJacks jacks;
};

TEST_F(KeyboardPanelTest, JacksComeFromTheCableLayerAndAreLeftOutWithoutIt) {
  {
    // The inner scope ends this panel before the next check: its keyboard must drop out as note
    // listener before a second panel puts its own there.
    KorvanaKeyboardPanel panel(&instrument, &gui, &jacks, "");
    EXPECT_EQ(panel.getComponents().size(), 15u);
    EXPECT_EQ(jacks.made.size(), 9u);
    EXPECT_EQ(gui.getKeybNoteListener(), panel.getKeyboard());
  }
  EXPECT_EQ(gui.getKeybNoteListener(), nullptr);
  KorvanaKeyboardPanel panel(&instrument, &gui, nullptr, "");
  // The nine jacks are the only children that need the factory; the other six are built without
  // it.
  EXPECT_EQ(panel.getComponents().size(), 15u - 9u);
}

TEST_F(KeyboardPanelTest, TheLogoShowsTheAboutBoxOfTheEdition) {
  for (const std::string suffix : {"", " EFX"}) {
    SCOPED_TRACE(suffix);
    KorvanaKeyboardPanel panel(&instrument, &gui, nullptr, suffix);
    // The answer is queued before the press, because the box is already among the records when the
    // press returns.
    ui_.answerDialog("OK");
    // The zone lies at (773, 10), 80 × 35, of the panel.
    ASSERT_TRUE(panel.mousePressed(773 + 40, 10 + 17, kLButton));
    ASSERT_FALSE(ui_.records().empty());
    const auto& box = ui_.records().back();
    EXPECT_EQ(box.kind, "box");
    EXPECT_EQ(box.title, "KORVANA V2" + suffix);
    EXPECT_EQ(box.choices, (std::vector<std::string>{"OK"}));
    // Version and word size, build tag, date and time in parentheses.
    const std::string& m = box.message;
    const size_t first = m.find('\n');
    const size_t second = m.find('\n', first + 1);
    // Also covers a message without a line break: first + 1 then wraps to 0 and the second search
    // finds nothing either.
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(m.find('\n', second + 1), std::string::npos);
    EXPECT_EQ(m.substr(0, first), "2.0.0   64-bit");
    EXPECT_FALSE(m.substr(first + 1, second - first - 1).empty());
    EXPECT_EQ(m[second + 1], '(');
    EXPECT_NE(m.find(" / ", second), std::string::npos);
    EXPECT_EQ(m.back(), ')');
  }
}

TEST_F(KeyboardPanelTest, AClickOnTheKeyboardPlaysThroughThePanel) {
  KorvanaKeyboardPanel panel(&instrument, &gui, nullptr, "");
  // The keyboard lies at (200, 57); its bottom-left key is note 36.
  panel.mousePressed(200, 57 + 125, kLButton);
  // Less the keyboard's origin, (200, 182) is its own point (0, 125), so a wrong offset in the
  // panel would give another note or none.
  panel.mouseReleased(200, 57 + 125);
  std::vector<std::string> lines;
  for (const auto& call : plugin.takeCalls()) lines.push_back(FakeVstInstrument::describe(call));
  EXPECT_EQ(lines, (std::vector<std::string>{"note 36 64", "note 36 0"}));
}

}  // namespace korvana_keyboard_panel_test
