/*
 * Checks that the panel's create calls pick the style of the given index, place the widget and add
 * it to the panel. The style interface registers two styles per kind that differ by one pixel in
 * width, so a widget's rectangle tells which style it got. A parameter change and clicks in
 * learning mode then show that the widgets are bound to their ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/AKnobStyle.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/ASwitch.h"
#include "gui/toolkit/ASwitchStyle.h"
#include "tests/gui/toolkit/WidgetFixture.h"

namespace widget_factories_test {

using Lines = std::vector<std::string>;

// Two styles of each kind the factories use; index 1 is the one the test asks for.
class TwoStyles : public GuiInterface {
 public:
  explicit TwoStyles(CBitmap* picture) : picture_(picture) {}
  void CreateKnobStyles() override {
    // Index 1 gives a width of 21, so the knob placed at x 10 must end at 31; style 0 would end at
    // 30.
    for (int i = 0; i < 2; ++i) knobStyles().emplace(picture_, 20 + i, 30, 4, true, nullptr);
  }
  void CreateSliderStyles() override {
    for (int i = 0; i < 2; ++i) sliderStyles().emplace(nullptr, picture_, 17 + i, 80, 10, 6, 0, 0, 60, 0, nullptr);
  }
  void CreateSwitchStyles() override {
    for (int i = 0; i < 2; ++i) switchStyles().emplace(picture_, 12 + i, 13, 2, true, nullptr);
  }
  void CreateButtonStyles() override {
    for (int i = 0; i < 2; ++i) buttonStyles().emplace(picture_, 20 + i, 20, nullptr, nullptr);
  }

 private:
  CBitmap* picture_;
};

class WidgetFactoriesTest : public WidgetFixture {
 protected:
  WidgetFactoriesTest() : styles(strip(3001, 30, 30, 4)) {
    // The base fixture has already connected its own interface. These calls put the styled one in
    // its place, so that echoed writes reach the widgets of this test's panel.
    instrument.setGuiInterface(&styles);
    styles.setInstrumentInterface(&instrument);
    plugin.setEchoTarget([this](int id, float value) { styles.setParameter(id, value); });
  }
  // The body runs before the members and the base are torn down, so the widgets go while the
  // panel, the styles and the pictures still exist.
  ~WidgetFactoriesTest() override { panel.removeDeleteAllComponents(); }

  TwoStyles styles;
  APanel panel{&instrument, &styles};
};

TEST_F(WidgetFactoriesTest, MakeEachWidgetWithItsStyleAtItsPlaceInThePanel) {
  AKnob* knob = panel.CreateKnob(1, 4, 10, 20);
  ASlider* slider = panel.CreateSlider(1, 24, 40, 20);
  ASwitch* toggle = panel.CreateSwitch(1, 44, 70, 20);
  AKickButton* kick = panel.CreateKickButton(1, 45, 90, 20);
  // The 2 is the lamp's LED number, not a parameter id. Switch, kick button and lamp share the
  // switch styles, hence three rectangles of 13 by 13.
  ALamp* lamp = panel.CreateLamp(1, 2, 110, 20);
  AButton* button = panel.CreateButton(1, 130, 20);

  EXPECT_EQ(knob->getRect(), CRect(10, 20, 31, 50));
  EXPECT_EQ(slider->getRect(), CRect(40, 20, 58, 100));
  EXPECT_EQ(toggle->getRect(), CRect(70, 20, 83, 33));
  EXPECT_EQ(kick->getRect(), CRect(90, 20, 103, 33));
  EXPECT_EQ(lamp->getRect(), CRect(110, 20, 123, 33));
  EXPECT_EQ(button->getRect(), CRect(130, 20, 151, 40));
  EXPECT_EQ(panel.getComponents().size(), 6u);
  EXPECT_EQ(lamp->getLedNumber(), 2);

  // Bound to their parameters and assignable.
  styles.setParameter(4, 1.0f);
  // Full value selects the last of the four frames, index 3.
  EXPECT_EQ(knob->getFrameIndex(), 3);
  instrument.learning = true;
  for (AComponent* widget : std::vector<AComponent*>{knob, slider, toggle, kick}) {
    panel.mousePressed(widget->getX() + 1, widget->getY() + 1, kLButton);
    panel.mouseReleased(widget->getX() + 1, widget->getY() + 1);
  }
  EXPECT_EQ(instrument.learnLog,
            (Lines{"open 4", "learn 4", "open 24", "learn 24", "open 44", "learn 44", "open 45", "learn 45"}));
}

}  // namespace widget_factories_test
