/*
 * Checks the choice box, its option menu, the text display and the toolbar text field in two ways.
 * Some tests paint a widget into a recording context and look through the texts and frames it
 * drew. Others send mouse and key events through a real editor frame and compare what the
 * listeners were told. A menu gets its answer from ui_, which must be given that answer before the
 * press that opens the menu.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AChoice.h"
#include "gui/toolkit/AChoiceListener.h"
#include "gui/toolkit/AChoiceStyle.h"
#include "gui/toolkit/ADisplay.h"
#include "gui/toolkit/ADisplayStyle.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AOptionMenu.h"
#include "gui/toolkit/ToolbarTextEdit.h"
#include "platform/gui/CFrame.h"
#include "tests/gui/toolkit/WidgetFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"

namespace a_choice_test {

using Lines = std::vector<std::string>;

class ChoiceListener : public AChoiceListener {
 public:
  void choiceChanged(AChoice* choice, int index) override { log.push_back("chose " + std::to_string(index)); }
  Lines log;
};

class ChoiceTest : public WidgetFixture {
 protected:
  ChoiceTest() : style({"Alpha", "Beta", "Gamma"}, kNormalFont, 10, kNormalFace, kWhiteCColor, kBlackCColor, nullptr) {}

  // The texts and frames of one paint of `component` at (5, 5) of a recording context.
  static std::vector<RecordingDrawContext::Drawn> painted(AComponent& component) {
    RecordingDrawContext context(300, 100);
    component.paint(&context, 5, 5);
    return context.drawn();
  }
  static std::string textOf(const std::vector<RecordingDrawContext::Drawn>& drawn) {
    for (const auto& d : drawn) {
      if (d.what == "text") return d.text;
    }
    return "<none>";
  }

  AChoiceStyle style;
  ChoiceListener listener;
};

TEST_F(ChoiceTest, ShowsTheLabelOfItsIndexLimitedToTheListWithoutTellingTheListener) {
  AChoice choice(&style, &listener);
  choice.setBounds(0, 0, 91, 21);
  EXPECT_EQ(textOf(painted(choice)), "Alpha");
  // The style has three labels, so 7 is pulled back to the last index, 2.
  choice.setValue(7);
  EXPECT_EQ(choice.getValue(), 2);
  EXPECT_EQ(textOf(painted(choice)), "Gamma");
  choice.setValue(0);
  EXPECT_STREQ(choice.getStringValue(), "Alpha");
  // The value 1.7 is cut down to index 1; rounding would give 2, "Gamma".
  choice.setParameter(99, 1.7f);
  EXPECT_STREQ(choice.getStringValue(), "Beta");
  EXPECT_TRUE(listener.log.empty());

  // Without a picture and without a container it frames its label in black.
  const auto drawn = painted(choice);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front().what, "frame");
  // The 91 x 21 choice at (5, 5) covers columns 5 to 95 and rows 5 to 25; the frame rectangle
  // names those last pixels, not the edge beyond them.
  EXPECT_EQ(drawn.front().rect, CRect(5, 5, 95, 25));
  EXPECT_TRUE(drawn.front().color.sameRgb(kBlackCColor));
  // A disabled choice shows its label in the disabled colour.
  choice.setEnabled(false);
  for (const auto& d : painted(choice)) {
    if (d.what == "text") {
      EXPECT_TRUE(d.color.sameRgb(kBlackCColor));
    }
  }
}

TEST_F(ChoiceTest, APressPopsTheMenuUpAtTheChoiceAndAPickTellsTheListener) {
  CFrame* editor = new CFrame(CRect(0, 0, 920, 527), nullptr, nullptr);
  auto* frame = new AFrame(CRect(0, 27, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), editor, nullptr, nullptr);
  editor->addView(frame);
  auto* panel = new APanel(&instrument, &gui);
  panel->setBounds(0, 0, 920, 1093);
  frame->setContentPanel(panel);
  frame->enableScroll(true);
  frame->setScrollOffset(100);
  auto* choice = new AChoice(&style, &listener);
  choice->setBounds(40, 300, 91, 21);
  panel->addComponent(choice);

  ui_.answerMenu({"Gamma"});
  // Editor coordinates: the frame starts at row 27 and is scrolled by 100, so the choice's top at
  // panel row 300 appears at 227, and the press at 232 is 5 rows into it.
  CPoint where(60, 27 + 300 - 100 + 5);
  editor->onMouseDown(where, kLButton);
  editor->onMouseUp(where, kLButton);
  ASSERT_NE(ui_.lastMenu(), nullptr);
  EXPECT_EQ(ui_.lastMenu()->menu.target.getTopLeft(), CPoint(40, 227));
  EXPECT_EQ(ui_.lastMenu()->menu.itemsPerColumn, 24);
  EXPECT_EQ(listener.log, Lines{"chose 2"});
  EXPECT_EQ(choice->getValue(), 2);
  EXPECT_EQ(choice->getMenu()->getParentView(), nullptr);

  // A cancelled menu changes nothing and is taken back all the same.
  ui_.answerMenuCancel();
  editor->onMouseDown(where, kLButton);
  editor->onMouseUp(where, kLButton);
  EXPECT_EQ(listener.log, Lines{"chose 2"});
  EXPECT_EQ(choice->getMenu()->getParentView(), nullptr);

  // A disabled choice swallows the press.
  const size_t menus = ui_.records().size();
  choice->setEnabled(false);
  // This press goes straight to the panel, so neither the 27 nor the scroll offset applies: (50,
  // 305) is inside the choice at (40, 300). True means the press was taken, though no menu opens.
  EXPECT_TRUE(panel->mousePressed(50, 305, kLButton));
  EXPECT_EQ(ui_.records().size(), menus);

  // The choice may go while the frame lives on.
  panel->removeComponent(choice);
  // Removal has to come first, or the panel would be left with a pointer to a deleted choice.
  delete choice;
  editor->forget();
}

TEST_F(ChoiceTest, AnOptionMenuCarriesAValueForEachOfItsFirst256Entries) {
  auto* menu = new AOptionMenu(CRect(0, 0, 0, 0), 3, nullptr);
  EXPECT_EQ(menu->getTag(), 3);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(menu->addParamEntry(("Entry " + std::to_string(i)).c_str(), 1000 + i));
  // The 257th entry is still added and its text can be read back, but false says that its value 5
  // was not kept, so getParameter(256) gives -1 as it does for index -1.
  EXPECT_FALSE(menu->addParamEntry("Entry 256", 5));
  EXPECT_EQ(menu->getNbEntries(), 257);
  EXPECT_EQ(menu->getEntry(256), "Entry 256");
  EXPECT_EQ(menu->getParameter(0), 1000);
  EXPECT_EQ(menu->getParameter(255), 1255);
  EXPECT_EQ(menu->getParameter(256), -1);
  EXPECT_EQ(menu->getParameter(-1), -1);
  menu->forget();
}

TEST_F(ChoiceTest, ADisplayShowsAtMost255CharactersOfItsTextAsItsStyleAligns) {
  ADisplayStyle white(nullptr, 100, 20, 10, kWhiteCColor, kLeftText, kNormalFace);
  ADisplayStyle grey(nullptr, 100, 20, 10, kGreyCColor, kRightText, kBoldFace);
  // The temporary string is gone after this statement, so the display has to keep its own copy,
  // here cut from 300 to 255 characters.
  auto* display = new ADisplay(&white, std::string(300, 'x').c_str(), false);
  EXPECT_EQ(std::string(display->getText()), std::string(255, 'x'));
  EXPECT_EQ(display->getRect(), CRect(0, 0, 100, 20));
  display->setLocation(50, 60);
  root.addComponent(display);
  display->setText("ASSIGNED");
  RecordingDrawContext context(kPanelWidth, kPanelHeight);
  root.paint(&context, 0, 0);
  // Set by hand so that the check below shows setStyle() itself clearing the flag.
  display->setUpToDate(true);
  display->setStyle(&grey);
  EXPECT_FALSE(display->isUpToDate());
  EXPECT_EQ(display->getRect(), CRect(50, 60, 150, 80));
  // Painting again into the same context adds to its record, so the first text belongs to the
  // white style and the second to the grey one.
  root.paint(&context, 0, 0);
  std::vector<RecordingDrawContext::Drawn> texts;
  for (const auto& d : context.drawn()) {
    if (d.what == "text") texts.push_back(d);
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "ASSIGNED");
  EXPECT_EQ(texts[0].rect, CRect(50, 60, 150, 80));
  EXPECT_TRUE(texts[0].color.sameRgb(kWhiteCColor));
  EXPECT_TRUE(texts[1].color.sameRgb(kGreyCColor));
  // Right-aligned over the panel's background: the left end shows the background only.
  EXPECT_TRUE(pixel(context.getSurface(), 52, 70).sameRgb(kBackground));
}

class EditListener : public CControlListener {
 public:
  void valueChanged(CControl* control) override {
    // The cast relies on this listener being given only to ToolbarTextEdit fields. Focus is read
    // during the callback because it is already false again when the test checks afterwards.
    focusedAtEnd = static_cast<ToolbarTextEdit*>(control)->hasFocus();
    text = static_cast<ToolbarTextEdit*>(control)->getText();
  }
  bool focusedAtEnd = false;
  std::string text;
};

TEST_F(ChoiceTest, AToolbarTextEditKnowsWhileItIsBeingEdited) {
  CFrame* editor = new CFrame(CRect(0, 0, 400, 30), nullptr, nullptr);
  EditListener edits;
  auto* field = new ToolbarTextEdit(CRect(10, 3, 90, 20), &edits, 5001, "Bank");
  editor->addView(field);
  EXPECT_FALSE(field->hasFocus());
  CPoint where(20, 10);
  editor->onMouseDown(where, kLButton);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_TRUE(field->isEditing());
  VstKeyCode key{'Z', 0, 0};
  // The typed key replaces the whole initial "Bank", so the reported text is "Z" alone.
  editor->onKeyDown(key);
  editor->setFocusView(nullptr);
  EXPECT_FALSE(field->hasFocus());
  // The field's own handling reported the edit while the flag was still set.
  EXPECT_EQ(edits.text, "Z");
  EXPECT_TRUE(edits.focusedAtEnd);
  editor->forget();
}

}  // namespace a_choice_test
