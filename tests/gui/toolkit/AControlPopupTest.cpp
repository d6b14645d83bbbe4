/*
 * Paints a parameter popup into a recording context and checks the texts, their rectangles and two
 * sampled pixels. The popup is built from the instrument and a parameter id, so names and values
 * are set on the plug-in, and a later change must show at the next paint.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/AControlPopup.h"
#include "tests/gui/toolkit/WidgetFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"

namespace a_control_popup_test {

class ControlPopupTest : public WidgetFixture {
 protected:
  // The texts of one paint of the popup at (10, 20), with the rectangles they went into.
  std::vector<RecordingDrawContext::Drawn> paintedTexts(AControlPopup& popup) {
    RecordingDrawContext context(400, 100);
    popup.paint(&context, 10, 20);
    std::vector<RecordingDrawContext::Drawn> texts;
    for (const auto& drawn : context.drawn()) {
      if (drawn.what == "text") texts.push_back(drawn);
    }
    paper = pixel(context.getSurface(), 100, 30);
    // The popup is 192 x 30, so offset (191, 29) is its last pixel, where the black border lies.
    corner = pixel(context.getSurface(), 10 + 191, 20 + 29);
    return texts;
  }

  CColor paper;
  CColor corner;
};

TEST_F(ControlPopupTest, ShowsTheNameAndTheValueTextOfTheMomentThoughThePlugInSharesOneBuffer) {
  plugin.setParamName(12, "Cutoff");
  plugin.setParameter(12, 0.25f);
  AControlPopup popup(&instrument, 12);
  EXPECT_EQ(popup.getRect(), CRect(0, 0, 192, 30));

  auto texts = paintedTexts(popup);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Cutoff");
  EXPECT_EQ(texts[0].rect, CRect(14, 22, 194, 35));
  // Name and value text share one buffer: fetching the value before the name was drawn or copied
  // would make both texts read "0.250".
  EXPECT_EQ(texts[1].text, "0.250");
  EXPECT_EQ(texts[1].rect, CRect(14, 35, 194, 48));
  EXPECT_TRUE(paper.sameRgb(MakeCColor(224, 208, 160)));
  EXPECT_TRUE(corner.sameRgb(kBlackCColor));

  // Read again at every paint.
  plugin.setParameter(12, 0.5f);
  texts = paintedTexts(popup);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "0.500");
}

TEST_F(ControlPopupTest, ShowsNoValueForAnIdWithoutValueTextAndCutsLongNames) {
  AControlPopup curve(&instrument, 260);
  auto texts = paintedTexts(curve);
  // Id 260 has no value text, so only the name is drawn, and here it is empty.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "");

  plugin.setParamName(3, std::string(600, 'n'));
  AControlPopup longName(&instrument, 3);
  texts = paintedTexts(longName);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, std::string(511, 'n'));
}

}  // namespace a_control_popup_test
