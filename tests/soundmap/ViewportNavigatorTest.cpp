#include "soundmap/ViewportNavigator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/gui/GuiLayer.h"
#include "tools/support/ComponentPointer.h"

namespace viewport_navigator_test {

// A 200 x 200 viewport without scroll bars on a 1000 x 800 component, and a 100 x 100 mini-map:
// the red rectangle is 20 x 25 pixels.
class ViewportNavigatorTest : public ::testing::Test {
 protected:
  ViewportNavigatorTest() {
    content.setSize(1000, 800);
    viewport.setScrollBarsShown(false, false);
    viewport.setViewedComponent(&content, false);
    viewport.setSize(200, 200);
    navigator.setSize(100, 100);
    navigator.setVisible(true);
  }

  juce::ScopedJuceInitialiser_GUI juce_;
  juce::Component content;
  ListenedViewport viewport{"viewport"};
  ViewportNavigator navigator{&viewport};
};

TEST_F(ViewportNavigatorTest, TheRectangleFollowsTheVisiblePart) {
  viewport.setViewPosition(250, 200);
  EXPECT_EQ(navigator.viewArea(), juce::Rectangle<float>(0.25f, 0.25f, 0.2f, 0.25f));
  // A new size of the viewed component moves it at once.
  content.setSize(2000, 1600);
  EXPECT_EQ(navigator.viewArea(), juce::Rectangle<float>(0.125f, 0.125f, 0.1f, 0.125f));
  struct Case {
    int x;
    int y;
    bool inside;
  };
  // The rectangle now spans 12.5 to 22.5 across and 12.5 to 25 down, its edges inside.
  for (const Case& c : {Case{13, 13, true}, Case{22, 25, true}, Case{12, 20, false}, Case{23, 20, false},
                        Case{20, 26, false}, Case{20, 12, false}}) {
    EXPECT_EQ(navigator.isPointInsideCurrentViewArea(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(ViewportNavigatorTest, DraggingTheRectangleScrollsTheViewportWithinTheComponent) {
  ComponentPointer pointer(navigator);
  struct Case {
    juce::Point<int> by;
    juce::Point<int> position;
  };
  // From (250, 200): a mini-map pixel is 10 pixels across and 8 down.
  for (const Case& c : {Case{{10, 5}, {350, 240}}, Case{{-3, -2}, {220, 184}}, Case{{90, 90}, {800, 600}},
                        Case{{-90, -90}, {0, 0}}}) {
    viewport.setViewPosition(250, 200);
    pointer.press({30, 30}, juce::ModifierKeys::leftButtonModifier);
    pointer.drag(juce::Point<int>(30, 30) + c.by);
    pointer.release(juce::Point<int>(30, 30) + c.by);
    EXPECT_EQ(viewport.getViewPosition(), c.position) << c.by.toString();
  }
  // A drag that starts outside the rectangle scrolls nothing.
  viewport.setViewPosition(250, 200);
  pointer.press({80, 80}, juce::ModifierKeys::leftButtonModifier);
  pointer.drag({60, 60});
  pointer.release({60, 60});
  EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(250, 200));
}

TEST_F(ViewportNavigatorTest, ThePictureIsTakenAfterTheDelayAtTheMiniMapsSize) {
  EXPECT_FALSE(navigator.snapshot().isValid());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!navigator.snapshot().isValid() && std::chrono::steady_clock::now() < deadline) {
    GuiLayer::runWaitingMessages();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  }
  ASSERT_TRUE(navigator.snapshot().isValid());
  // The whole component scaled to cover the mini-map: 1000 x 800 at 1/8.
  EXPECT_EQ(navigator.snapshot().getWidth(), 125);
  EXPECT_EQ(navigator.snapshot().getHeight(), 100);
}

}  // namespace viewport_navigator_test
