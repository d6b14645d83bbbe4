#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/soundmap/SoundMapToolRun.h"
#include "tests/support/PngSamples.h"
#include "tools/common/X11Session.h"

namespace sound_map_window_x11_test {

// The share of pixels of two pictures of one size whose channels differ by more than a few steps.
double differingShare(const juce::Image& a, const juce::Image& b) {
  int differing = 0;
  for (int y = 0; y < a.getHeight(); ++y) {
    for (int x = 0; x < a.getWidth(); ++x) {
      const juce::Colour p = a.getPixelAt(x, y);
      const juce::Colour q = b.getPixelAt(x, y);
      const int d = std::abs(p.getRed() - q.getRed()) + std::abs(p.getGreen() - q.getGreen()) +
                    std::abs(p.getBlue() - q.getBlue());
      if (d > 12) ++differing;
    }
  }
  return static_cast<double>(differing) / (a.getWidth() * a.getHeight());
}

TEST(SoundMapWindowX11, TheWindowShowsTheBrowserAsItIsDrawnOffscreen) {
  std::string error;
  // Opened first: its handler takes the X errors of everything the test shows.
  const std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) GTEST_SKIP() << error;

  TemporaryDataFolder data;
  const std::string folder = data.path().string();
  ASSERT_TRUE(makeFixtureLibrary(folder, 24));
  ASSERT_EQ(runSoundMapTool({"build", "--data", folder}).exit, 0);

  const std::string shot = (data.path() / "window.png").string();
  const SoundMapToolRun window =
      runSoundMapTool({"window", "--data", folder, "--seconds", "1", "--screenshot", shot});
  ASSERT_EQ(window.exit, 0) << window.err;
  const std::string drawn = (data.path() / "offscreen.png").string();
  const SoundMapToolRun render = runSoundMapTool({"render", "--data", folder, "--view", "map", "--out", drawn});
  ASSERT_EQ(render.exit, 0) << render.err;

  const juce::Image onScreen = PngSamples::read(shot);
  const juce::Image offscreen = PngSamples::read(drawn);
  ASSERT_EQ(onScreen.getWidth(), 640);
  ASSERT_EQ(onScreen.getHeight(), 542);
  ASSERT_EQ(offscreen.getBounds(), onScreen.getBounds());
  EXPECT_LT(differingShare(onScreen, offscreen), 0.01);
  // And what they show is the browser, not an empty window: the map's background varies.
  juce::Image flat(juce::Image::RGB, 640, 542, false);
  flat.clear(flat.getBounds(), onScreen.getPixelAt(256, 286));
  EXPECT_GT(differingShare(onScreen, flat), 0.5);
}

}  // namespace sound_map_window_x11_test
