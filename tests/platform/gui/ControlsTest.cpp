/*
 * Tests buttons, a movie bitmap and a text edit inside a frame, through the clicks and keys a user
 * would give. What a control reports is collected by one recorder in order, and what it shows is
 * read back from the frame's surface. The picture strip gives each row its own red value, so a
 * single pixel tells which row a control drew. The last test measures how a long text is cut and
 * compares the field's pixels with a drawing made separately.
 */
#include <gtest/gtest.h>

#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/KitFonts.h"
#include "platform/gui/Surface.h"
#include "platform/os/Utf8Bytes.h"
#include "tests/support/KitFixture.h"

namespace controls_test {

// Records every value change as "tag value" (a text edit's as "tag text").
struct Recorder : CControlListener {
  void valueChanged(CControl* control) override {
    // The cast picks out text edits, whose content is the text; other controls report their value
    // cut to a whole number.
    if (auto* edit = dynamic_cast<CTextEdit*>(control)) {
      heard.push_back(std::to_string(control->getTag()) + " " + edit->getText());
    } else {
      heard.push_back(std::to_string(control->getTag()) + " " + std::to_string(static_cast<int>(control->getValue())));
    }
  }
  std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

class ControlsTest : public KitFixture {
 protected:
  static constexpr long kStrip = 92001;

  ControlsTest() : frame(new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr)) {}
  ~ControlsTest() override { frame->forget(); }

  // A strip of `rows` rows of 10 × 10, row r filled with (r * 60, 0, 0).
  void SetUp() override {
    juce::Image strip(juce::Image::ARGB, 10, 40, true);
    for (int row = 0; row < 4; ++row) strip.clear({0, row * 10, 10, 10}, juce::Colour(uint8_t(row * 60), 0, 0));
    // The picture has to be registered under its number before a CBitmap is made from that number.
    addPicture(kStrip, strip);
    bitmap = new CBitmap(kStrip);
  }
  void TearDown() override {
    bitmap->forget();
    KitFixture::TearDown();
  }

  void click(int x, int y) {
    CPoint p(x, y);
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, kLButton);
  }
  // Printable keys pass a character alone; Return, Escape and Backspace pass 0 and a virtual code.
  void key(VstInt32 character, unsigned char virt = 0) {
    VstKeyCode code{character, virt, 0};
    frame->onKeyDown(code);
  }
  // The row of the strip shown at (x, y).
  int rowAt(int x, int y) {
    // Controls are drawn only at an idle, so one is run before looking. Red values 0, 60, 120 and
    // 180 divide back to rows 0 to 3; row 0 is black.
    frame->idle();
    return frame->getSurface().pixel(x, y).red / 60;
  }

  CFrame* frame;
  CBitmap* bitmap = nullptr;
  Recorder recorder;
};

TEST_F(ControlsTest, KickAndOnOffButtonsReportEveryChangeAndShowTheirRow) {
  auto* kick = new CKickButton(CRect(0, 0, 10, 10), &recorder, 1, 10, bitmap);
  auto* onOff = new COnOffButton(CRect(20, 0, 30, 10), &recorder, 2, bitmap);
  frame->addView(kick);
  frame->addView(onOff);
  CPoint p(5, 5);
  frame->onMouseDown(p, kLButton);
  EXPECT_EQ(rowAt(5, 5), 1);
  frame->onMouseUp(p, kLButton);
  EXPECT_EQ(rowAt(5, 5), 0);
  click(25, 5);
  EXPECT_EQ(rowAt(25, 5), 1);
  click(25, 5);
  EXPECT_EQ(rowAt(25, 5), 0);
  // The kick button reports twice for one click, on the press and on the release, while the on/off
  // button reports once per click and keeps its state.
  EXPECT_EQ(recorder.heard, (Heard{"1 1", "1 0", "2 1", "2 0"}));
}

TEST_F(ControlsTest, AMovieBitmapShowsTheImageOfItsValue) {
  auto* movie = new CMovieBitmap(CRect(40, 0, 50, 10), &recorder, 3, 4, 10, bitmap);
  frame->addView(movie);
  // The table agrees with rounding three times the value: 0.83 gives 2.49 and so row 2, 0.84 gives
  // 2.52 and so row 3. Values outside 0 to 1 show the last or the first row.
  const std::vector<std::pair<float, int>> table = {{0.0f, 0}, {0.2f, 1}, {0.5f, 2}, {0.83f, 2}, {0.84f, 3},
                                                    {1.0f, 3}, {7.0f, 3}, {-1.0f, 0}};
  for (const auto& [value, row] : table) {
    movie->setValue(value);
    EXPECT_EQ(movie->getImageIndex(), row) << value;
    EXPECT_EQ(rowAt(45, 5), row) << value;
  }
  click(45, 5);  // takes no mouse
  EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(ControlsTest, ATextEditReportsAnEditsEndOnlyWhenTheTextChanged) {
  auto* edit = new CTextEdit(CRect(0, 20, 100, 40), &recorder, 5, "Bank");
  // It has no listener, so the click that ends an edit further down adds nothing to the record.
  auto* other = new CKickButton(CRect(150, 0, 160, 10), nullptr, 9, 10, bitmap);
  frame->addView(edit);
  frame->addView(other);

  click(10, 30);  // a mere click and Return: nothing to report
  EXPECT_TRUE(edit->isEditing());
  key(0, kVirtReturn);
  EXPECT_FALSE(edit->isEditing());

  click(10, 30);  // typing replaces the selected text
  // The first character replaces the whole of "Bank", x is deleted again, and b completes "Ab".
  key('A');
  key('x');
  key(0, kVirtBackspace);
  key('b');
  key(0, kVirtReturn);
  EXPECT_EQ(edit->getText(), "Ab");

  click(10, 30);  // Escape puts the text back
  key('Z');
  key(0, kVirtEscape);
  EXPECT_EQ(edit->getText(), "Ab");

  click(10, 30);  // a click elsewhere ends the edit
  key('C');
  click(155, 5);
  EXPECT_EQ(edit->getText(), "C");

  click(10, 30);  // taken out of the frame while editing: dropped
  key('D');
  // With false the test keeps the reference, so the text can still be read and forget() is called
  // by hand.
  frame->removeView(edit, false);
  EXPECT_EQ(edit->getText(), "C");
  edit->forget();
  // Five edits give two reports: the unchanged, the escaped and the dropped one stay silent.
  EXPECT_EQ(recorder.heard, (Heard{"5 Ab", "5 C"}));
}

// A text too wide for its field is cut between characters and ends with an ellipsis, as long as
// fits: one character more would not fit. The field keeps the whole text.
TEST_F(ControlsTest, ATextWiderThanItsFieldEndsWithAnEllipsis) {
  constexpr int kSize = 11;
  const std::string kEllipsis = "\u2026";
  const struct {
    std::string text;
    int width;
  } cases[] = {{"String_Ensemble", 79}, {"String_Ensemble", 200}, {"\xc3\xa9t\xc3\xa9 \xc3\xa0 l'\xc3\xa9t\xc3\xa9", 30},
               {"Pad", 3}, {"", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    const std::string shown = korvana::kit::fittedText(c.text, c.width, kSize, false);
    // A text that fits, the empty one included, must come back unchanged, without an ellipsis.
    if (korvana::kit::textWidth(c.text, kSize, false) <= c.width) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    ASSERT_TRUE(shown.ends_with(kEllipsis));
    const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    EXPECT_TRUE(c.text.starts_with(kept));
    // An é takes two bytes, and a cut between them would leave invalid UTF-8.
    EXPECT_TRUE(Utf8Bytes::isValid(kept));
    // When no character fits, the ellipsis stands alone, and it may be wider than the field.
    if (!kept.empty()) {
      EXPECT_LE(korvana::kit::textWidth(shown, kSize, false), c.width);
    }
    // Adds the next whole character: a first byte alone is invalid, so the loop takes bytes until
    // the text is valid again.
    std::string longer = c.text.substr(0, kept.size() + 1);
    while (!Utf8Bytes::isValid(longer)) longer = c.text.substr(0, longer.size() + 1);
    EXPECT_GT(korvana::kit::textWidth(longer + kEllipsis, kSize, false), c.width) << "one more character fits";
  }

  // The field draws what it shows, and keeps the whole text for an edit.
  auto* edit = new CTextEdit(CRect(0, 20, 79, 40), &recorder, 5, "String_Ensemble");
  edit->setFont(kNormalFontSmall);
  frame->addView(edit);
  frame->idle();
  // The same size as the frame and black like its background, so inside the field only the text
  // could differ. It is drawn with the field's font, colour and rectangle, and the fitted text is
  // computed for its width of 79.
  korvana::kit::Surface expected(200, 100, kBlackCColor);
  CDrawContext context(expected);
  context.setFont(kNormalFontSmall);
  context.setFontColor(edit->getFontColor());
  context.drawString(korvana::kit::fittedText("String_Ensemble", 79, kNormalFontSmall->getSize(), false).c_str(),
                     edit->getViewSize());
  int differing = 0;
  for (int y = 20; y < 40; ++y) {
    for (int x = 0; x < 79; ++x) differing += frame->getSurface().pixel(x, y).sameRgb(expected.pixel(x, y)) ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(edit->shownText(edit->getText()).ends_with(kEllipsis));
  EXPECT_EQ(edit->getText(), "String_Ensemble");
}

}  // namespace controls_test
