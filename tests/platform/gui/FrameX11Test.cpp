// With the X headers, for the windows' connection, which one test looks into.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <thread>

#include "platform/gui/FrameDisplay.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/Surface.h"
#include "tests/platform/gui/KitEditorHarness.h"
#include "tools/common/X11Session.h"

namespace frame_x11_test {

constexpr auto kDeadline = std::chrono::seconds(10);

// Host idles, as a host gives them, until `done` holds or the deadline passes.
template <typename Done>
bool idleUntil(ProbeEffect& effect, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    effect.dispatch(EffectOpcode::EditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The press events a view logged (hover moves left out: the window may see any number of them).
std::vector<std::string> pressEvents(const ProbeView& view) {
  std::vector<std::string> events;
  for (const std::string& event : view.log) {
    if (event.rfind("hover", 0) != 0) events.push_back(event);
  }
  return events;
}

TEST(FrameX11, AFrameInAHostWindowShowsTheOffscreenPixelsAndTakesInjectedClicks) {
  std::string error;
  std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) GTEST_SKIP() << error;
  juce::ScopedJuceInitialiser_GUI juce;
  const unsigned long parent = x11->createWindow(0, 0, 80, 60, "kit test");
  {
    ProbeEffect windowed;
    ProbeEffect offscreen;
    ASSERT_EQ(windowed.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    ASSERT_EQ(offscreen.dispatch(EffectOpcode::EditOpen), 1);
    ASSERT_TRUE(windowed.editor().getFrame()->hasWindow());
    offscreen.dispatch(EffectOpcode::EditIdle);

    const korvana::kit::Surface& expected = offscreen.editor().getFrame()->getSurface();
    int differing = -1;
    const auto shownDiffers = [&] {
      const std::vector<uint8_t> shown = x11->grab(0, 0, 80, 60);
      differing = shown.empty() ? -1 : 0;
      for (int y = 0; y < 60 && !shown.empty(); ++y) {
        for (int x = 0; x < 80; ++x) {
          const size_t i = (static_cast<size_t>(y) * 80 + static_cast<size_t>(x)) * 3;
          if (!expected.pixel(x, y).sameRgb(CColor{shown[i], shown[i + 1], shown[i + 2], 255})) ++differing;
        }
      }
      return differing == 0;
    };
    EXPECT_TRUE(idleUntil(windowed, shownDiffers)) << differing << " pixels differ";

    ProbeView& view = *windowed.editor().view;
    x11->moveMouse(20, 25);
    x11->button(1, true);
    EXPECT_TRUE(idleUntil(windowed, [&] { return !pressEvents(view).empty(); }));
    x11->moveMouse(60, 50);
    EXPECT_TRUE(idleUntil(windowed, [&] { return pressEvents(view).size() >= 2; }));
    x11->button(1, false);
    EXPECT_TRUE(idleUntil(windowed, [&] { return pressEvents(view).size() >= 3; }));
    EXPECT_EQ(pressEvents(view), (std::vector<std::string>{"down 20,25", "drag 60,50", "up 60,50"}));

    windowed.dispatch(EffectOpcode::EditClose);
    offscreen.dispatch(EffectOpcode::EditClose);
  }
  GuiLayer::stopDesktop();
  x11->destroyWindow(parent);
}

// Input that the windows' connection read into Xlib's queue during a request that waited for the
// server (a window's place, a sync) no longer wakes JUCE's loop: the next host idle handles it all
// the same, instead of the input after it.
TEST(FrameX11, InputAlreadyReadFromTheServerIsHandledAtTheNextIdle) {
  std::string error;
  std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) GTEST_SKIP() << error;
  juce::ScopedJuceInitialiser_GUI juce;
  const unsigned long parent = x11->createWindow(0, 0, 80, 60, "kit test");
  {
    ProbeEffect effect;
    ASSERT_EQ(effect.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    ASSERT_TRUE(idleUntil(effect, [&] { return x11->hasViewableChild(parent); }));
    ProbeView& view = *effect.editor().view;
    view.log.clear();

    x11->moveMouse(20, 25);
    x11->sync();
    // The server has sent the move; a request that waits for an answer reads it now.
    ::Display* display = korvana::kit::FrameDisplay::current();
    ASSERT_NE(display, nullptr);
    XSync(display, False);
    ASSERT_GT(XQLength(display), 0) << "the move waits in Xlib's queue";
    effect.dispatch(EffectOpcode::EditIdle);
    EXPECT_EQ(view.log, (std::vector<std::string>{"hover 20,25"}));

    effect.dispatch(EffectOpcode::EditClose);
  }
  GuiLayer::stopDesktop();
  x11->destroyWindow(parent);
}

// What a frame draws in a host's idle reaches the screen within that idle: JUCE would otherwise
// paint the window at its next screen refresh, a timer message that only the host's next idle runs.
TEST(FrameX11, AViewDrawnInAnIdleShowsOnTheScreenWithoutAnotherIdle) {
  std::string error;
  std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) GTEST_SKIP() << error;
  juce::ScopedJuceInitialiser_GUI juce;
  const unsigned long parent = x11->createWindow(0, 0, 80, 60, "kit test");
  {
    ProbeEffect effect;
    ASSERT_EQ(effect.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    const auto shows = [&](const CColor& colour) {
      const std::vector<uint8_t> shown = x11->grab(30, 25, 1, 1);
      return shown.size() == 3 && CColor{shown[0], shown[1], shown[2], 255}.sameRgb(colour);
    };
    ASSERT_TRUE(idleUntil(effect, [&] { return shows(kGreenCColor); }));
    // A few more idles: the server has taken every picture sent before.
    for (int idle = 0; idle < 5; ++idle) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      effect.dispatch(EffectOpcode::EditIdle);
    }

    ProbeView& view = *effect.editor().view;
    view.colour = kBlueCColor;
    view.setDirty();
    effect.dispatch(EffectOpcode::EditIdle);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!shows(kBlueCColor) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shows(kBlueCColor));

    effect.dispatch(EffectOpcode::EditClose);
  }
  GuiLayer::stopDesktop();
  x11->destroyWindow(parent);
}

}  // namespace frame_x11_test
