/*
 * Opens the curve editing window on a root panel, drives it with mouse events and checks its
 * layout, button states, curves and drawn lines. The fixture joins a fake plug-in, its interface
 * and a GUI object, and a value the plug-in echoes comes back through the GUI's setParameter.
 * Clicks and strokes enter at the root panel in root coordinates, and the results are read from
 * the window or straight from the plug-in. The pictures must be registered before the window is
 * built and released only once it is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/editor/KORBigCurveEdit.h"
#include "gui/editor/KorCurveEditWindow.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonGroup.h"
#include "gui/toolkit/BitmapManager.h"
#include "tests/support/KitFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"
#include "tools/support/FakeKorvanaInterface.h"
#include "tools/support/LayoutButtonsGui.h"
#include "tools/support/TestWindow.h"

namespace kor_curve_edit_window_test {

constexpr int kPoints = 255;

// The editor's pictures are the embedded ones: the fixture's own folder stays empty.
class CurveEditWindowTest : public KitFixture {
 protected:
  CurveEditWindowTest() {
    BitmapManager::regist();
    instrument.setGuiInterface(&gui);
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
    std::vector<float> ramp(kPoints);
    // Dividing by kPoints - 1 puts both ends on the range: point 0 is -1, point 127 is 0 and point
    // 254 is +1.
    for (int j = 0; j < kPoints; ++j) ramp[static_cast<size_t>(j)] = -1.0f + 2.0f * static_cast<float>(j) / (kPoints - 1);
    for (int k = 0; k < 4; ++k) plugin.SetCurve(k, ramp.data());
    root.setBounds(0, 0, 920, 700);
    window = std::make_unique<KorCurveEditWindow>(&instrument, &gui, 0);
    window->setLocation(150, 150);
    root.showWindow(window.get());
  }
  ~CurveEditWindowTest() override {
    // Members outlive the destructor's body, so the window is destroyed by hand here; otherwise it
    // would still exist when the cache is released below.
    window.reset();
    // As the last editor does: the cache lets its pictures go.
    BitmapManager::unregist();
  }

  // A click on a child of the window, through the root panel.
  void click(const AComponent& child) {
    // A child's position is relative to the window, so the window's own is added. The close button
    // at 430, 6 and 11 pixels square is clicked at 150 + 430 + 5 = 585, 150 + 6 + 5 = 161.
    const int x = window->getX() + child.getX() + child.getWidth() / 2;
    const int y = window->getY() + child.getY() + child.getHeight() / 2;
    root.mousePressed(x, y, kLButton);
    root.mouseReleased(x, y);
  }
  // Draws from 100, 100 to 250, 40 inside the pane. Press, drag and release make one gesture,
  // which a single undo takes back.
  void stroke() {
    KORBigCurveEdit& pane = *window->getCurveEditor();
    const int x = window->getX() + pane.getX();
    const int y = window->getY() + pane.getY();
    root.mousePressed(x + 100, y + 100, kLButton);
    root.mouseDragged(x + 250, y + 40);
    root.mouseReleased(x + 250, y + 40);
  }
  std::vector<int> statuses(const AButtonGroup& group) const {
    std::vector<int> result;
    for (const AButton* button : group.getButtons()) result.push_back(button->getStatus());
    return result;
  }

  FakeVstInstrument plugin;
  FakeKorvanaInterface instrument{&plugin};
  LayoutButtonsGui gui;
  APanel root{&instrument, &gui};
  // Declared last, so it goes before the panel and the interfaces it was built on.
  std::unique_ptr<KorCurveEditWindow> window;
};

TEST_F(CurveEditWindowTest, TheWindowIsLaidOutByItsRowsWithUndoAndRedoDisabled) {
  EXPECT_EQ(window->getRect(), CRect(150, 150, 600, 450));
  EXPECT_EQ(window->getCurveEditor()->getRect(), CRect(39, 49, 440, 290));
  EXPECT_EQ(window->getCloseButton()->getRect(), CRect(430, 6, 441, 17));
  EXPECT_EQ(window->getUndoButton()->getRect(), CRect(40, 20, 60, 40));
  EXPECT_EQ(window->getRedoButton()->getRect(), CRect(65, 20, 85, 40));
  EXPECT_FALSE(window->getUndoButton()->isEnabled());
  EXPECT_FALSE(window->getRedoButton()->isEnabled());
  EXPECT_EQ(statuses(window->getToolGroup()), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  // No curve button is selected until a curve is chosen.
  EXPECT_EQ(statuses(window->getCurveGroup()), (std::vector<int>{0, 0, 0, 0}));
  window->setCurve(2);
  EXPECT_EQ(statuses(window->getCurveGroup()), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(window->getCurveEditor()->editedCurve(), 2);
  // The buttons stand 25 pixels apart: the last, i = 3, spans y from 125 to 145.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window->getCurveGroup().getButtons()[static_cast<size_t>(i)]->getRect(), CRect(10, 50 + 25 * i, 30, 70 + 25 * i));
}

TEST_F(CurveEditWindowTest, UndoAndRedoButtonsFollowTheStacksAndACurveButtonStartsAfresh) {
  // GetCurve gives a pointer to the points, so they are copied out before the stroke changes them.
  const std::vector<float> before(plugin.GetCurve(0), plugin.GetCurve(0) + kPoints);
  stroke();
  EXPECT_TRUE(window->getUndoButton()->isEnabled());
  EXPECT_FALSE(window->getRedoButton()->isEnabled());

  click(*window->getUndoButton());
  EXPECT_EQ(std::vector<float>(plugin.GetCurve(0), plugin.GetCurve(0) + kPoints), before);
  EXPECT_FALSE(window->getUndoButton()->isEnabled());
  EXPECT_TRUE(window->getRedoButton()->isEnabled());
  click(*window->getRedoButton());
  EXPECT_NE(std::vector<float>(plugin.GetCurve(0), plugin.GetCurve(0) + kPoints), before);
  // This undo leaves a redo waiting, which gives the choice of another curve something to clear.
  click(*window->getUndoButton());

  click(*window->getCurveGroup().getButtons()[3]);
  EXPECT_EQ(window->getCurveEditor()->editedCurve(), 3);
  EXPECT_EQ(statuses(window->getCurveGroup()), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_FALSE(window->getUndoButton()->isEnabled());
  EXPECT_FALSE(window->getRedoButton()->isEnabled());
}

TEST_F(CurveEditWindowTest, ToolButtonsChooseTheToolAndThePanesMenuDoesNot) {
  // kEraser is the button's index, 1, while the pane reports the tool as drawing mode 7: the two
  // numberings differ.
  click(*window->getToolGroup().getButtons()[ACurvePane::kEraser]);
  EXPECT_EQ(window->getCurveEditor()->drawingMode(), 7);
  EXPECT_EQ(statuses(window->getToolGroup()), (std::vector<int>{0, 1, 0, 0, 0, 0, 0}));
  window->getCurveEditor()->valueChanged(nullptr);
  EXPECT_EQ(window->getCurveEditor()->drawingMode(), 7);
  // A tool chosen on the pane selects its button.
  window->getCurveEditor()->selectTool(ACurvePane::kSquare);
  EXPECT_EQ(statuses(window->getToolGroup()), (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(CurveEditWindowTest, ValuePopupsAreRefusedWhileTheWindowIsOpenAndTheCloseAreaHidesIt) {
  TestWindow popup("popup", {0, 0, 100, 20}, kWhiteCColor, true);
  EXPECT_FALSE(root.showWindow(&popup));
  EXPECT_EQ(root.getWindow(), window.get());
  click(*window->getCloseButton());
  EXPECT_EQ(root.getWindow(), nullptr);
  EXPECT_TRUE(root.showWindow(&popup));
  // The popup is a local and the root panel outlives it, so it must be taken off the panel before
  // the test ends.
  root.hideWindow(&popup);
}

TEST_F(CurveEditWindowTest, OnCurveTwoTheEditedCurveIsBlueOverTheActiveTrackersOnly) {
  plugin.setTracking(0, true, 0.0f);
  plugin.setTracking(1, false, 0.0f);
  window->setCurve(2);
  RecordingDrawContext context(920, 700);
  window->paint(&context, window->getX(), window->getY());
  int blue = 0;
  int darkRed = 0;
  for (const auto& item : context.drawn()) {
    if (item.what != "line") continue;
    if (item.color == MakeCColor(0, 0, 255)) ++blue;
    if (item.color == MakeCColor(150, 0, 0)) ++darkRed;
    EXPECT_NE(item.color, MakeCColor(0, 100, 0)) << "the idle tracker 1 is drawn";
    EXPECT_NE(item.color, MakeCColor(60, 60, 60)) << "the idle tracker 3 is drawn";
  }
  // Exact counts notice a curve that is drawn twice or loses a segment: 256 blue lines for the
  // edited curve, 255 dark red for the active tracker's.
  EXPECT_EQ(blue, kPoints + 1);
  EXPECT_EQ(darkRed, kPoints);
}

}  // namespace kor_curve_edit_window_test
