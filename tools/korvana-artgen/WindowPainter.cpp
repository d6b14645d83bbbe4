/*
 * Draws the backgrounds of the curve and learn windows and a set of small controls such as a check
 * box, a cross button and a fader. paint() sends the two window pictures to functions of their own
 * and handles the rest in a loop over the strip's rows, where row 1 is the lit or ticked state.
 * Frames and fader marks that must line up with a widget take their positions from EditorLayout,
 * so the art follows a layout change. Text calls get the report passed on, and curveWindow also
 * gives it the bounds of the window's controls.
 */
#include "tools/korvana-artgen/WindowPainter.h"

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/ButtonPainter.h"

using namespace EditorLayout;

namespace {

const juce::Colour kBody(0xff1f2125);
const juce::Colour kTitleBar(0xff2d3036);
const juce::Colour kEdgeLight(0xff4a4f57);
const juce::Colour kEdgeDark(0xff0b0c0d);
const juce::Colour kText(0xffe9e7e1);

// Gives the first row of that kind, with any name if none is asked for, or null if there is no
// match. curveWindow uses the result directly, so its layout must hold a CloseArea and a
// CurveEditor row. The pointer leads into the table from windowRows(), which has to outlive the
// call.
const WindowRow* rowOf(WindowId window, WindowKind kind, const char* name = nullptr) {
  for (const WindowRow& r : windowRows(window))
    if (r.kind == kind && (name == nullptr || std::string_view(r.name) == name)) return &r;
  return nullptr;
}

// A sunken frame one pixel outside `r`.
void sunken(juce::Graphics& g, juce::Rectangle<float> r) {
  // Dark above and left, light below and right, makes the area look pressed in. The light strips
  // come second and so take the top right and bottom left corner pixels. Lying outside the area,
  // the frame stays visible when a widget fills it.
  g.setColour(kEdgeDark);
  g.fillRect(r.getX() - 1, r.getY() - 1, r.getWidth() + 2, 1.0f);
  g.fillRect(r.getX() - 1, r.getY() - 1, 1.0f, r.getHeight() + 2);
  g.setColour(kEdgeLight);
  g.fillRect(r.getX() - 1, r.getBottom(), r.getWidth() + 2, 1.0f);
  g.fillRect(r.getRight(), r.getY() - 1, 1.0f, r.getHeight() + 2);
}

void windowFrame(juce::Graphics& g, float w, float h, float titleHeight) {
  g.fillAll(kBody);
  g.setColour(kTitleBar);
  g.fillRect(0.0f, 0.0f, w, titleHeight);
  g.setColour(kEdgeLight);
  g.drawRect(0.0f, 0.0f, w, h, 1.0f);
  // The dividing line starts one pixel in and ends one pixel short, so it does not cut through the
  // light border drawn just before.
  g.setColour(kEdgeDark);
  g.fillRect(1.0f, titleHeight, w - 2.0f, 1.0f);
}

void cross(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour ink) {
  g.setColour(ink);
  g.drawLine(r.getX() + 2.5f, r.getY() + 2.5f, r.getRight() - 2.5f, r.getBottom() - 2.5f, 1.5f);
  g.drawLine(r.getRight() - 2.5f, r.getY() + 2.5f, r.getX() + 2.5f, r.getBottom() - 2.5f, 1.5f);
}

juce::Image curveWindow(const PictureSpec& spec, const ArtFonts& fonts, ArtReport& report,
                        const std::string& picture) {
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  windowFrame(g, static_cast<float>(spec.width), static_cast<float>(spec.height()), 17.0f);
  ArtDraw::centredText(g, fonts.bold(ArtFonts::kMinCapHeight), "TRACKING CURVES", {8.0f, 0.0f, 130.0f, 17.0f},
                       kText, report, picture, "title");
  const Rect close = rowOf(WindowId::CurveEditor, WindowKind::CloseArea)->bounds;
  const juce::Rectangle<float> box = ArtDraw::toFloat(close);
  g.setColour(kEdgeDark);
  g.fillRoundedRectangle(box.expanded(1.0f), 2.0f);
  g.setColour(juce::Colour(0xff8a2a20));
  g.fillRoundedRectangle(box, 1.5f);
  cross(g, box, juce::Colour(0xfffbefe8));
  sunken(g, ArtDraw::toFloat(rowOf(WindowId::CurveEditor, WindowKind::CurveEditor)->bounds));
  for (const WindowRow& r : windowRows(WindowId::CurveEditor))
    if (r.kind != WindowKind::Background) report.control(picture, ArtDraw::toJuce(r.bounds), "window", r.name);
  // The curve buttons' column is named below its last button.
  float bottom = 0, left = 1e9f, right = 0;
  // The starting values give way to the first row of group 0, so the group must have at least one
  // row for the label to land in the picture. A column from x = 10 to 22 gives a label box from 2
  // to 30, still centred on the buttons.
  for (const WindowRow& r : windowRows(WindowId::CurveEditor))
    if (r.group == 0) {
      bottom = std::max(bottom, static_cast<float>(r.bounds.bottom()));
      left = std::min(left, static_cast<float>(r.bounds.x));
      right = std::max(right, static_cast<float>(r.bounds.right()));
    }
  ArtDraw::centredText(g, fonts.regular(ArtFonts::kMinCapHeight).withHorizontalScale(0.85f), "CURVE",
                       {left - 8.0f, bottom + 4.0f, right - left + 16.0f, 9.0f}, kText, report, picture,
                       "label");
  return image;
}

juce::Image learnWindow(const PictureSpec& spec) {
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  windowFrame(g, static_cast<float>(spec.width), static_cast<float>(spec.height()), 16.0f);
  // sunken() draws one pixel outside its rectangle, so shrinking the panel by one puts the frame
  // on the panel's own outermost pixels.
  sunken(g, ArtDraw::toFloat(kLearnPanelBounds).reduced(1.0f));
  return image;
}

}  // namespace

namespace WindowPainter {

juce::Image paint(int id, const PictureSpec& spec, const ArtFonts& fonts, ArtReport& report,
                  const std::string& picture) {
  // The two windows are painted whole, without the loop over rows, so they return before the
  // strip's image is made.
  if (id == 4517) return curveWindow(spec, fonts, report, picture);
  if (id == 99005) return learnWindow(spec);
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  const float w = static_cast<float>(spec.width), fh = static_cast<float>(spec.frameHeight);
  for (int row = 0; row < spec.frames; ++row) {
    const juce::Rectangle<float> r(0.0f, row * fh, w, fh);
    const bool on = row == 1;
    switch (id) {
      case 99006: {  // a choice field: dark, with the pop-up arrow at its right end
        g.setColour(kEdgeDark);
        g.fillRect(r);
        g.setColour(juce::Colour(0xff26292e));
        g.fillRect(r.reduced(1.0f));
        juce::Path arrow;
        arrow.addTriangle(r.getRight() - 10.0f, r.getCentreY() - 1.5f, r.getRight() - 4.0f,
                          r.getCentreY() - 1.5f, r.getRight() - 7.0f, r.getCentreY() + 2.0f);
        g.setColour(juce::Colour(0xffa9adb4));
        g.fillPath(arrow);
        break;
      }
      case 99002:
        ButtonPainter::face(g, r, on);
        ArtDraw::centredText(g, fonts.bold(ArtFonts::kMinCapHeight), "CLEAR", r,
                             on ? juce::Colour(0xffffc47a) : kText, report, picture, "button");
        break;
      case 99003: {  // the NRPN check box
        g.setColour(kEdgeDark);
        g.fillRoundedRectangle(r, 2.0f);
        g.setColour(juce::Colour(0xff33363c));
        g.fillRoundedRectangle(r.reduced(1.0f), 1.5f);
        if (on) {
          g.setColour(juce::Colour(0xffffb45c));
          g.fillRoundedRectangle(r.reduced(3.0f), 1.0f);
        }
        break;
      }
      case 99004:
        ButtonPainter::face(g, r, on);
        cross(g, r.reduced(1.0f), on ? juce::Colour(0xffffc47a) : kText);
        break;
      case 99001: {  // the range fader's track
        g.setColour(juce::Colour(0xff1b1d21));
        g.fillRect(r);
        // The marks follow the centre of the cursor at both ends of its travel, not the edges of
        // the picture. They take no account of the row, so this art suits a picture of one frame.
        const Rect top = kLearnRangeSlider.cursorRect(0), low = kLearnRangeSlider.cursorRect(kLearnRangeSlider.travel);
        const float cx = top.x + top.width / 2.0f, y0 = top.y + top.height / 2.0f, y1 = low.y + low.height / 2.0f;
        g.setColour(juce::Colour(0xff8e939b));
        for (int k = 0; k <= 4; ++k) {
          // Five ticks divide the travel into quarters: with y0 = 10 and y1 = 110 the second is at
          // 35.5. The half pixel makes a line of thickness 1 fill exactly one row instead of
          // blurring over two.
          const float y = std::floor(y0 + (y1 - y0) * k / 4.0f) + 0.5f;
          g.drawLine(cx - 7.0f, y, cx - 4.0f, y, 1.0f);
          g.drawLine(cx + 4.0f, y, cx + 7.0f, y, 1.0f);
        }
        g.setColour(juce::Colour(0xff050506));
        g.fillRoundedRectangle(std::floor(cx) - 1.0f, y0 - 2.0f, 3.0f, y1 - y0 + 4.0f, 1.5f);
        break;
      }
      case 99000:  // its cursor
        g.setColour(juce::Colour(0xff0b0b0c));
        g.fillRoundedRectangle(r, 1.5f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffeceae4), 0, 0, juce::Colour(0xffaeaba3), 0, fh, false));
        g.fillRoundedRectangle(r.reduced(0.8f), 1.0f);
        g.setColour(juce::Colour(0xff17181a));
        g.fillRect(r.getX() + 1.0f, std::floor(r.getCentreY()), r.getWidth() - 2.0f, 1.0f);
        break;
      default: break;
    }
  }
  return image;
}

}  // namespace WindowPainter
