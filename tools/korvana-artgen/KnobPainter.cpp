/*
 * Draws a knob style's film strip or its shadow overlay, one frame below the other. paint looks up
 * the style that owns the id, then for each row clips to that row, moves the origin to its top and
 * calls one drawing function. Those functions therefore work in coordinates of a single frame and
 * know nothing of the strip. Rotary knobs take an angle, wheels a value from 0 to 1, and levers
 * the frame number.
 */
#include "tools/korvana-artgen/KnobPainter.h"

#include <cmath>

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/ScaleGeometry.h"

using namespace EditorLayout;
using ArtDraw::kPi;

namespace {

const juce::Colour kPointer(0xfff3f0e7);

// Returns the index of the first style that uses the id, and tells through overlay which of its
// two pictures was meant. On -1 overlay is left as the caller set it.
int knobStyleOf(int id, bool& overlay) {
  for (size_t i = 0; i < knobStyles().size(); ++i) {
    if (knobStyles()[i].filmStrip == id) return overlay = false, static_cast<int>(i);
    if (knobStyles()[i].overlay == id) return overlay = true, static_cast<int>(i);
  }
  return -1;
}

// Frame k of n points at its share of the knob's travel, measured at the frame's middle.
float frameAngle(int frame, int frames) {
  // The half frame keeps the pointer off both ends of the travel: of 64 frames, the first stands
  // at 0.5 / 64 and the last at 63.5 / 64.
  const float start = ScaleGeometry::kKnobStartAngle, end = ScaleGeometry::kKnobEndAngle;
  return start + (frame + 0.5f) / static_cast<float>(frames) * (end - start);
}

juce::Point<float> centreOf(const KnobStyle& s) {
  // The halving is done in whole numbers, so a width of 31 gives 15.5, its exact middle, while 32
  // gives 16.5, half a pixel to the right of it.
  return {s.frameWidth / 2 + 0.5f, s.frameHeight / 2 + 0.5f};
}

float radiusOf(const KnobStyle& s) { return std::min(s.frameWidth, s.frameHeight) / 2.0f - 2.5f; }

// Only the knurls and the pointer use theta. The gradients and the highlight stay still from frame
// to frame, as the light does while the knob turns.
void rotary(juce::Graphics& g, const KnobStyle& s, float theta) {
  const juce::Point<float> c = centreOf(s);
  const float r = radiusOf(s);
  // Skirt with knurls that turn with the knob.
  g.setColour(juce::Colour(0xff101113));
  g.fillEllipse(c.x - r - 0.6f, c.y - r - 0.6f, 2 * r + 1.2f, 2 * r + 1.2f);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff35383d), c.x, c.y - r,
                                         juce::Colour(0xff17181b), c.x, c.y + r, false));
  g.fillEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
  // Small knobs get knurls 15 degrees apart instead of 10, so that the lines don't run together on
  // the shorter rim.
  const int knurls = r > 12 ? 36 : 24;
  g.setColour(juce::Colour(0xff0d0e10));
  for (int j = 0; j < knurls; ++j) {
    const float a = theta + j * 2.0f * kPi / knurls;
    g.drawLine(juce::Line<float>(ArtDraw::polar(c, a, r * 0.80f), ArtDraw::polar(c, a, r - 0.4f)), 0.8f);
  }
  // The cap, lit from the upper left.
  const float cap = r * 0.74f;
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff474a50), c.x - cap, c.y - cap,
                                         juce::Colour(0xff141517), c.x + cap, c.y + cap, false));
  g.fillEllipse(c.x - cap, c.y - cap, 2 * cap, 2 * cap);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2b2d31), c.x, c.y - cap * 0.8f,
                                         juce::Colour(0xff1c1d20), c.x, c.y + cap * 0.8f, false));
  g.fillEllipse(c.x - cap * 0.82f, c.y - cap * 0.82f, 1.64f * cap, 1.64f * cap);
  g.setColour(juce::Colours::white.withAlpha(0.07f));
  g.fillEllipse(c.x - cap * 0.7f, c.y - cap * 0.75f, cap * 0.9f, cap * 0.6f);
  // The pointer, from near the middle over the skirt.
  g.setColour(kPointer);
  // The width grows with the knob only above a radius of about 15.7; below that the floor of 2.2
  // keeps the pointer readable.
  g.drawLine(juce::Line<float>(ArtDraw::polar(c, theta, r * 0.22f), ArtDraw::polar(c, theta, r - 0.6f)),
             std::max(2.2f, r * 0.14f));
}

void rotaryShadow(juce::Graphics& g, const KnobStyle& s) {
  const juce::Point<float> c = centreOf(s).translated(1.2f, 1.8f);
  const float r = radiusOf(s) + 0.8f;
  // The soft edge comes from stacking: each smaller disc darkens what lies under it again. The
  // outermost ring has an alpha of 0.16, and the middle, under all four, about 1 - 0.84^4 = 0.5.
  for (int i = 0; i < 4; ++i) {
    const float rr = r + 1.6f - i * 0.8f;
    g.setColour(juce::Colours::black.withAlpha(0.16f));
    g.fillEllipse(c.x - rr, c.y - rr, 2 * rr, 2 * rr);
  }
}

// A wheel seen from the front: a rubber drum turning about a horizontal axis in a dark slot. The
// drum's turn follows the value, so its ridges and its centre mark move up as the value rises.
void wheel(juce::Graphics& g, const KnobStyle& s, float value) {
  const float w = static_cast<float>(s.frameWidth), h = static_cast<float>(s.frameHeight);
  // Corners rounded enough to leave the frame's corner pixels clear.
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a3d43), 0, 0, juce::Colour(0xff1c1e21), 0, h, false));
  g.fillRoundedRectangle(0, 0, w, h, 4.0f);
  const float drumWidth = std::min(w - 8.0f, 22.0f);
  const juce::Rectangle<float> slot((w - drumWidth) / 2.0f - 2.0f, 2.0f, drumWidth + 4.0f, h - 4.0f);
  g.setColour(juce::Colour(0xff060607));
  g.fillRoundedRectangle(slot, 2.0f);
  // Taking 2 off each side undoes the slot's extra width, so the drum is drumWidth wide again,
  // with a dark gap left on both sides.
  const juce::Rectangle<float> drum = slot.reduced(2.0f, 1.0f);
  const float cy = drum.getCentreY(), radius = drum.getHeight() / 2.0f;
  // Shading: the drum faces the viewer in the middle and turns away at top and bottom.
  for (int y = static_cast<int>(drum.getY()); y < static_cast<int>(drum.getBottom()); ++y) {
    // u is the row's height on the drum, from -1 at the top to 1 at the bottom, and facing is the
    // cosine of the surface's tilt there. The limit keeps the root's argument from going negative.
    const float u = juce::jlimit(-1.0f, 1.0f, (y + 0.5f - cy) / radius);
    const float facing = std::sqrt(1.0f - u * u);
    g.setColour(juce::Colour(0xff1d1e21).interpolatedWith(juce::Colour(0xff5d6168), facing));
    g.fillRect(drum.getX(), static_cast<float>(y), drum.getWidth(), 1.0f);
  }
  // The value's middle gives no turn, and its ends give -0.85 and 0.85 radians. A positive angle
  // lies above the centre, because the sine is subtracted from cy.
  const float turn = (value - 0.5f) * 1.7f;
  const int ridges = 11;
  // The ridges are spread over a full half turn either way, so that at the largest turn new ones
  // still come into view at the trailing edge. Those on the far side, or too close to the rim, are
  // skipped.
  for (int j = -ridges; j <= ridges; ++j) {
    const float a = turn + j * kPi / ridges;
    if (std::abs(a) >= kPi / 2.0f - 0.12f) continue;
    const float y = cy - radius * std::sin(a);
    const float facing = std::cos(a);
    g.setColour(juce::Colour(0xff0d0e10).withAlpha(0.3f + 0.4f * facing));
    g.fillRect(drum.getX(), y - 0.5f, drum.getWidth(), 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.12f * facing));
    g.fillRect(drum.getX(), y + 0.5f, drum.getWidth(), 1.0f);
  }
  // The centre mark.
  if (std::abs(turn) < kPi / 2.0f - 0.1f) {
    const float y = cy - radius * std::sin(turn);
    // The mark flattens as it rolls away: 3 pixels thick in the middle, about 2 at a turn of 0.85.
    const float thickness = std::max(1.0f, 3.0f * std::cos(turn));
    g.setColour(juce::Colour(0xfff0ede4));
    g.fillRect(drum.getX(), y - thickness / 2.0f, drum.getWidth(), thickness);
  }
  // Shadows where the drum enters the slot.
  g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.6f), 0, drum.getY(),
                                         juce::Colours::transparentBlack, 0, drum.getY() + 4.0f, false));
  g.fillRect(drum.withHeight(4.0f));
  g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, 0, drum.getBottom() - 4.0f,
                                         juce::Colours::black.withAlpha(0.6f), 0, drum.getBottom(), false));
  g.fillRect(drum.withTrimmedTop(drum.getHeight() - 4.0f));
}

// A toggle lever on a round nut: frame 0 down (off), frame 1 up (on) with a lit dot.
void lever(juce::Graphics& g, const KnobStyle& s, int frame) {
  const float w = static_cast<float>(s.frameWidth), h = static_cast<float>(s.frameHeight);
  const juce::Point<float> c(w / 2.0f, h / 2.0f);
  g.setColour(juce::Colour(0xff1a1b1e));
  g.fillEllipse(c.x - 6.5f, c.y - 6.5f, 13.0f, 13.0f);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd8dbe0), c.x - 5, c.y - 5,
                                         juce::Colour(0xff676b72), c.x + 5, c.y + 5, false));
  g.fillEllipse(c.x - 5.2f, c.y - 5.2f, 10.4f, 10.4f);
  // y grows downwards, so -1 points the lever up. Its tip reaches 9 + 3 = 12 pixels from the
  // centre, and a frame less than 24 high would cut it off.
  const float dir = frame == 1 ? -1.0f : 1.0f;
  juce::Path bat;
  bat.startNewSubPath(c.x - 2.0f, c.y);
  bat.lineTo(c.x - 2.6f, c.y + dir * 8.5f);
  bat.lineTo(c.x + 2.6f, c.y + dir * 8.5f);
  bat.lineTo(c.x + 2.0f, c.y);
  bat.closeSubPath();
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff4f5f7), c.x - 2.6f, c.y,
                                         juce::Colour(0xff8e939a), c.x + 2.6f, c.y, false));
  g.fillPath(bat);
  // The ball is filled with the bat's gradient, which is still set, so the two look like one
  // piece.
  g.fillEllipse(c.x - 3.0f, c.y + dir * 9.0f - 3.0f, 6.0f, 6.0f);
  g.setColour(juce::Colour(0xff2c2e33));
  g.drawEllipse(c.x - 3.0f, c.y + dir * 9.0f - 3.0f, 6.0f, 6.0f, 0.7f);
}

}  // namespace

namespace KnobPainter {

bool paints(int id) {
  bool overlay = false;
  return knobStyleOf(id, overlay) >= 0;
}

// The id must be one that paints() accepts: knobStyleOf's -1 would otherwise be used as an index.
juce::Image paint(int id, const PictureSpec& spec) {
  bool overlay = false;
  const int index = knobStyleOf(id, overlay);
  const KnobStyle& s = knobStyles()[static_cast<size_t>(index)];
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  for (int row = 0; row < spec.frames; ++row) {
    // Origin shifts add up, so each row has to restore the state before the next one sets its own.
    // The clip comes before the shift because it is given in strip coordinates; it also keeps a
    // shadow that is larger than its frame out of the next row.
    g.saveState();
    g.reduceClipRegion(0, row * spec.frameHeight, spec.width, spec.frameHeight);
    g.setOrigin(0, row * spec.frameHeight);
    // With reversed frames, row r shows frame count - 1 - r.
    const int frame = s.reverseFrames ? spec.frames - 1 - row : row;
    const float value = (frame + 0.5f) / static_cast<float>(spec.frames);
    // The order matters. An overlay belongs to the same style as its strip, so it must be caught
    // before the tests on the style, and a two-frame style is a lever whatever its other flags
    // say.
    if (overlay)
      rotaryShadow(g, s);
    else if (s.frameCount == 2)
      lever(g, s, frame);
    else if (!s.circularAllowed || s.springBack)
      wheel(g, s, value);
    else
      rotary(g, s, frameAngle(frame, spec.frames));
    g.restoreState();
  }
  return image;
}

}  // namespace KnobPainter
