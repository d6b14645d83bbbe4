/*
 * Checks how a bitmap loaded by id reaches a drawing context: plain copy, copy with a transparent
 * colour, alpha blend, and an id that has no picture. The fixture registers a small strip whose
 * colours encode their position, and check compares the whole context with a function giving the
 * expected colour of each pixel. A shift by a single pixel therefore shows up as a wrong colour.
 */
#include "platform/gui/CBitmap.h"

#include <gtest/gtest.h>

#include "platform/gui/COffscreenContext.h"
#include "platform/os/DiagnosticLog.h"
#include "tests/support/KitFixture.h"

namespace c_bitmap_test {

class CBitmapTest : public KitFixture {
 protected:
  static constexpr long kStrip = 91001;
  static constexpr CColor kKey{0, 255, 0, 255};
  static constexpr CColor kBackground{50, 50, 50, 255};

  // A 6 × 8 strip of two rows of 4: pixel (x, y) is (40x, 30y, 200), with pure green at
  // (1, 1) and (4, 6).
  static CColor stripColour(int x, int y) {
    // One key pixel lies in each row of the strip, as the second row starts at y 4.
    if ((x == 1 && y == 1) || (x == 4 && y == 6)) return kKey;
    // The largest values are 40 * 5 = 200 and 30 * 7 = 210, so nothing wraps in a byte. The
    // constant blue of 200 keeps these pixels apart from both the key and the background.
    return CColor{uint8_t(40 * x), uint8_t(30 * y), 200, 255};
  }

  void SetUp() override {
    juce::Image strip(juce::Image::ARGB, 6, 8, true);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 6; ++x) {
        const CColor c = stripColour(x, y);
        strip.setPixelAt(x, y, juce::Colour(c.red, c.green, c.blue));
      }
    }
    addPicture(kStrip, strip);
  }

  // Draws with `draw` on a 12 × 10 background and compares every pixel with `expected`.
  template <typename Draw, typename Expected>
  void check(Draw draw, Expected expected) {
    auto* bitmap = new CBitmap(kStrip);
    bitmap->setTransparentColor(kKey);
    COffscreenContext context(12, 10, kBackground);
    draw(*bitmap, context);
    // The bitmap can go before the comparison, since the context holds the drawn pixels.
    bitmap->forget();
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) {
        const CColor want = expected(x, y);
        const CColor got = context.getSurface().pixel(x, y);
        // One step of tolerance per channel allows for different rounding in the blend.
        ASSERT_TRUE(std::abs(got.red - want.red) <= 1 && std::abs(got.green - want.green) <= 1 &&
                    std::abs(got.blue - want.blue) <= 1)
            << "pixel " << x << "," << y;
      }
    }
  }
};

TEST_F(CBitmapTest, PicturesAreCopiedPixelForPixelAtTheirOwnSize) {
  auto* bitmap = new CBitmap(kStrip);
  EXPECT_TRUE(bitmap->isLoaded());
  EXPECT_EQ(bitmap->getWidth(), 6);
  EXPECT_EQ(bitmap->getHeight(), 8);
  bitmap->forget();
  // The second row of the strip into (2, 3)..(8, 7); the key colour is drawn by draw.
  check([](CBitmap& b, CDrawContext& c) { b.draw(&c, {2, 3, 8, 7}, {0, 4}); },
        [](int x, int y) {
          // Pixel (2, 3) shows strip pixel (0, 4), and the key pixel (4, 6) arrives as green at
          // (6, 5).
          return CRect(2, 3, 8, 7).pointInside({x, y}) ? stripColour(x - 2, y - 3 + 4) : kBackground;
        });
  // A rectangle larger than the picture leaves what lies beyond it alone.
  check([](CBitmap& b, CDrawContext& c) { b.draw(&c, {7, 5, 12, 10}, {3, 5}); },
        [](int x, int y) {
          // From (3, 5) the strip has 3 columns and 3 rows left, so the 5 by 5 rectangle is filled
          // only up to (10, 8).
          return CRect(7, 5, 10, 8).pointInside({x, y}) ? stripColour(x - 7 + 3, y - 5 + 5) : kBackground;
        });
}

TEST_F(CBitmapTest, TheTransparentColourIsSkippedAndAlphaBlendMixes) {
  check([](CBitmap& b, CDrawContext& c) { b.drawTransparent(&c, {0, 0, 6, 8}); },
        [](int x, int y) {
          const bool inside = CRect(0, 0, 6, 8).pointInside({x, y});
          return inside && stripColour(x, y) != kKey ? stripColour(x, y) : kBackground;
        });
  check([](CBitmap& b, CDrawContext& c) { b.drawAlphaBlend(&c, {0, 0, 6, 8}, {0, 0}, 128); },
        [](int x, int y) {
          if (!CRect(0, 0, 6, 8).pointInside({x, y}) || stripColour(x, y) == kKey) return kBackground;
          const CColor s = stripColour(x, y);
          // Weights of 128 and 127 add up to 255. For red at x 5 this gives (200 * 128 + 50 * 127)
          // / 255 = 125, with the fraction cut off.
          const auto mix = [](int a, int b) { return uint8_t((a * 128 + b * 127) / 255); };
          return CColor{mix(s.red, kBackground.red), mix(s.green, kBackground.green), mix(s.blue, kBackground.blue), 255};
        });
}

TEST_F(CBitmapTest, AMissingPictureIsReportedOnceInTheDevelopersLogAndDrawsNothing) {
  constexpr long kNowhere = 91999;
  struct ShownLog {
    // Undone by the destructor, so the setting ends with this test however it is left.
    ShownLog() { DiagnosticLog::showOnStandardError(true); }
    ~ShownLog() { DiagnosticLog::showOnStandardError(false); }
  } shown;
  testing::internal::CaptureStderr();
  auto* first = new CBitmap(kNowhere);
  auto* second = new CBitmap(kNowhere);
  const std::string reported = testing::internal::GetCapturedStderr();
  expectMissing();
  EXPECT_NE(reported.find("bmp91999.png"), std::string::npos) << reported;
  // The first and the last occurrence coincide only if the name was printed once, although two
  // bitmaps asked for it.
  EXPECT_EQ(reported.find("bmp91999.png"), reported.rfind("bmp91999.png"));
  const std::vector<long> missing = CBitmap::missingIds();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), kNowhere), 1);
  EXPECT_FALSE(first->isLoaded());
  EXPECT_EQ(first->getWidth(), 0);
  COffscreenContext context(4, 4, kBackground);
  first->draw(&context, {0, 0, 4, 4});
  second->drawTransparent(&context, {0, 0, 4, 4});
  EXPECT_TRUE(context.getSurface().pixel(2, 2).sameRgb(kBackground));
  first->forget();
  second->forget();
}

}  // namespace c_bitmap_test
