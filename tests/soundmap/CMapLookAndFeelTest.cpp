/*
 * Checks the look and feel by drawing single widgets into transparent images and reading the
 * pixels back. `drawn` supplies the image, and the helpers beside it answer where ink lies and how
 * strong it is, so positions can be tested without a window or a stored picture. Other tests look
 * up the colour table, the shared default instance with its typefaces, and the number text of the
 * zoom slider.
 */
#include "soundmap/CMapLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/gui/KitFonts.h"
#include "soundmap/SliderExt.h"
#include "tests/soundmap/DecimalCommaLocale.h"

namespace c_map_look_and_feel_test {

class CMapLookAndFeelTest : public ::testing::Test {
 protected:
  // A transparent picture of the size given, drawn into by `paint`.
  static juce::Image drawn(int width, int height, const std::function<void(juce::Graphics&)>& paint) {
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    paint(g);
    return image;
  }
  static bool inked(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y).getAlpha() > 0; }
  // The leftmost inked column at or right of `from`, -1 when none.
  static int firstInkedColumn(const juce::Image& image, int from) {
    for (int x = from; x < image.getWidth(); ++x) {
      for (int y = 0; y < image.getHeight(); ++y) {
        if (inked(image, x, y)) return x;
      }
    }
    return -1;
  }
  // Starting at a column right of the box leaves the text as the one source of ink, which is how
  // the text's strength is measured.
  static int strongestAlpha(const juce::Image& image, int fromColumn) {
    int strongest = 0;
    for (int x = fromColumn; x < image.getWidth(); ++x)
      for (int y = 0; y < image.getHeight(); ++y) strongest = std::max(strongest, int{image.getPixelAt(x, y).getAlpha()});
    return strongest;
  }

  // Calls the drawing method on `look` directly, so the button needs neither a parent nor a
  // window. The two false arguments stand for not highlighted and not pressed.
  juce::Image toggle(juce::ToggleButton& button, int height) {
    button.setBounds(0, 0, 160, height);
    button.setColour(juce::ToggleButton::textColourId, juce::Colours::white);
    return drawn(160, height, [&](juce::Graphics& g) { look.drawToggleButton(g, button, false, false); });
  }

  // Declared before `look` so that JUCE is initialised before the look is built and shut down
  // after it is destroyed.
  juce::ScopedJuceInitialiser_GUI juce_;
  CMapLookAndFeel look;
};

TEST_F(CMapLookAndFeelTest, SetsTheDarkColoursOfTheBrowser) {
  const juce::Colour back(41, 43, 42);
  const juce::Colour fore(220, 224, 223);
  EXPECT_EQ(CMapLookAndFeel::kBackColor.getARGB(), 0xFF292B2Au);
  EXPECT_EQ(CMapLookAndFeel::kForeColor.getARGB(), 0xFFDCE0DFu);
  // The ids are given as plain numbers, so the table also pins the numeric values and not just the
  // names of the constants. A failing row prints its id in hexadecimal, as written here.
  const struct {
    int id;
    juce::Colour colour;
  } table[] = {
      {0x1000100, juce::Colours::transparentBlack},
      {0x1000101, back.brighter(0.4f)},
      {0x1000103, fore.brighter(0.4f)},
      {0x1000102, fore},
      {0x1000202, back.brighter(0.4f)},
      {0x1001B00, juce::Colour(119, 119, 121)},
      {0x1001C00, fore},
      {0x1000400, fore},
      {0x1000300, back},
      {0x1000B00, back},
      {0x1000C00, fore},
      {0x1000D00, fore},
      {0x1000A00, fore},
      {0x1002800, back},
      {0x1002810, fore},
      {0x1002820, fore},
      {0x1000600, fore},
      {0x1000700, back},
      {0x1000800, fore},
      {0x1000900, back.brighter(0.4f)},
      {0x1001800, back},
      {0x1001810, fore},
      {0x1001820, fore},
      {0x1001310, juce::Colour(128, 128, 128)},
  };
  for (const auto& row : table) {
    EXPECT_EQ(look.findColour(row.id).getARGB(), row.colour.getARGB()) << std::hex << row.id;
  }
  EXPECT_EQ(look.getDefaultScrollbarWidth(), 14);
}

TEST_F(CMapLookAndFeelTest, AToggleButtonDrawsItsBoxAndTextWhereTheHeightSays) {
  // The box is centred vertically: (24 - 12) / 2 = 6, and (40 - 15) / 2 = 12 once the half is
  // dropped.
  struct Case {
    int height;
    int box;
    int boxTop;
  };
  for (const Case c : {Case{24, 12, 6}, Case{40, 15, 12}}) {
    juce::ToggleButton button("Lead");
    button.setToggleState(true, juce::dontSendNotification);
    const juce::Image image = toggle(button, c.height);
    // `right` and `bottom` are the last pixels inside the box. At height 24 it covers columns 4 to
    // 15 and rows 6 to 17, so ink in column 3 or 16 would mean a shifted or oversized box.
    const int left = 4, top = c.boxTop, right = 4 + c.box - 1, bottom = c.boxTop + c.box - 1;
    EXPECT_TRUE(inked(image, left, top) && inked(image, right, bottom)) << c.height;
    EXPECT_FALSE(inked(image, left - 1, top) || inked(image, left, top - 1)) << c.height;
    EXPECT_FALSE(inked(image, right + 1, bottom) || inked(image, right, bottom + 1)) << c.height;
    // Between the outline and the tick's square, three pixels in.
    EXPECT_FALSE(inked(image, left + 2, top + 2)) << c.height;
    EXPECT_TRUE(inked(image, left + 4, top + 4)) << c.height;
    // The text's area starts 9 pixels right of the box; the first glyph's own margin is a pixel or two.
    const int textStart = firstInkedColumn(image, right + 1);
    // The first inked column must be 21 to 23 beside the box of 12, and 24 to 26 beside the box of
    // 15.
    EXPECT_GE(textStart, c.box + 9) << c.height;
    EXPECT_LE(textStart, c.box + 11) << c.height;
  }
}

TEST_F(CMapLookAndFeelTest, AnUntickedBoxIsAnOutlineAndADisabledButtonsTextIsHalfStrong) {
  juce::ToggleButton button("Pads");
  const juce::Image enabled = toggle(button, 24);
  // This pixel lies inside the box, five in from its left and top edges, where a ticked box would
  // have its square.
  EXPECT_FALSE(inked(enabled, 9, 11));
  button.setEnabled(false);
  const juce::Image disabled = toggle(button, 24);
  const int full = strongestAlpha(enabled, 21);
  const int half = strongestAlpha(disabled, 21);
  // Without this floor two blank images would pass the next check, as 0 is near 0. The tolerance
  // of 3 leaves room for rounding: a full 255 allows 124 to 130.
  EXPECT_GT(full, 200);
  EXPECT_NEAR(half, full / 2, 3);
}

TEST_F(CMapLookAndFeelTest, ASortedHeaderColumnShowsItsArrowAndTheTitleStopsBeforeIt) {
  juce::TableHeaderComponent header;
  const int width = 100, height = 20;
  // The arrow spans x 83.5 to 93.5; its rows at y 8 and 12.
  const auto arrowRowWidth = [](const juce::Image& image, int y) {
    int count = 0;
    // Pixels at a quarter of full strength or less are skipped, so faint edge smoothing doesn't
    // widen a row.
    for (int x = 80; x < 100; ++x) count += image.getPixelAt(x, y).getAlpha() > 64 ? 1 : 0;
    return count;
  };
  for (const int flags : {int{juce::TableHeaderComponent::sortedForwards}, int{juce::TableHeaderComponent::sortedBackwards}}) {
    const juce::Image image = drawn(width, height, [&](juce::Graphics& g) {
      look.drawTableHeaderColumn(g, header, "A column title far too long to fit", 1, width, height, false, false, flags);
    });
    const bool forwards = flags == juce::TableHeaderComponent::sortedForwards;
    if (forwards) {
      // A narrow row above a wide one means that the arrow points up; sorting backwards turns it
      // over.
      EXPECT_LT(arrowRowWidth(image, 8), arrowRowWidth(image, 12));
    } else {
      EXPECT_GT(arrowRowWidth(image, 8), arrowRowWidth(image, 12));
    }
    int rightmostTitle = -1;
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        const juce::Colour pixel = image.getPixelAt(x, y);
        // The brightness limit picks out the light title and leaves out the arrow, which reaches x
        // 93 and would otherwise break the bound of 84 below.
        if (pixel.getAlpha() > 64 && pixel.getBrightness() > 0.5f) rightmostTitle = std::max(rightmostTitle, x);
      }
    }
    // Shows that the title was drawn and fills much of the column, so the upper bound is tested by
    // text that had to be cut short.
    EXPECT_GT(rightmostTitle, 40);
    EXPECT_LT(rightmostTitle, 84);
  }
}

TEST_F(CMapLookAndFeelTest, TheDefaultLookIsOneInstanceWithTheEmbeddedFaces) {
  CMapLookAndFeel::makeDefault();
  juce::LookAndFeel* first = &juce::LookAndFeel::getDefaultLookAndFeel();
  CMapLookAndFeel::makeDefault();
  // Addresses are compared, so a second call that installed an equal but new object would fail.
  EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), first);
  EXPECT_NE(dynamic_cast<CMapLookAndFeel*>(first), nullptr);
  EXPECT_EQ(look.getTypefaceForFont(juce::Font(12.0f, juce::Font::bold)), korvana::kit::boldTypeface());
  EXPECT_EQ(look.getTypefaceForFont(juce::Font(12.0f)), korvana::kit::regularTypeface());
}

TEST_F(CMapLookAndFeelTest, TheZoomSliderShowsTwoDecimalsWithAPointInAnyLocale) {
  SliderExt slider;
  EXPECT_EQ(slider.getTextFromValue(1.0), "1.00");
  EXPECT_EQ(slider.getTextFromValue(0.5), "0.50");
  // The two checks above run under the locale the process started with, and still count when the
  // rest is skipped. From here a locale-dependent conversion would give 2,25.
  DecimalCommaLocale comma;
  if (!comma.available()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
  EXPECT_EQ(slider.getTextFromValue(2.25), "2.25");
}

}  // namespace c_map_look_and_feel_test
