/*
 * Draws switch, lamp, button and jack pictures as vector shapes, their frames stacked in one
 * transparent image. paints() tells which ids are handled, and paint() walks down the frames: it
 * clips to one, moves the origin to its top left corner and calls the drawing function for the id.
 * Those functions therefore work from 0, 0 with the size of a single frame and know nothing of the
 * strip. Switches and lamps get a flag that is set in row 1, the modulation jack gets the row
 * number itself, and the plug looks the same in each row.
 */
#include "tools/korvana-artgen/SwitchPainter.h"

#include <cmath>

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/Palette.h"

using namespace EditorLayout;
using ArtDraw::kPi;

namespace {

// A square push button: the cap sits high and light when released, sinks and darkens when
// pressed, and the lamp above it lights.
void pushButton(juce::Graphics& g, float w, float h, bool pressed, bool withLamp) {
  // The lamp takes the top 9 pixels, so the square has to fit in what is left. With w = 20 and h =
  // 29 the size is min(20, 20) - 2 = 18 and the bezel starts at 29 - 18 - 1 = 10, clear of the
  // lamp's dark rim, which ends at 8.
  const float size = std::min(w, withLamp ? h - 9.0f : h) - 2.0f;
  const juce::Rectangle<float> bezel((w - size) / 2.0f, h - size - 1.0f, size, size);
  if (withLamp) {
    const juce::Rectangle<float> lamp(w / 2.0f - 3.0f, 1.0f, 6.0f, 6.0f);
    g.setColour(juce::Colour(0xff111113));
    g.fillEllipse(lamp.expanded(1.0f));
    g.setColour(pressed ? juce::Colour(0xffffb347) : juce::Colour(0xff4a3418));
    g.fillEllipse(lamp);
    if (pressed) {
      g.setColour(juce::Colours::white.withAlpha(0.8f));
      g.fillEllipse(lamp.getX() + 1.2f, lamp.getY() + 1.0f, 2.0f, 2.0f);
    }
  }
  g.setColour(juce::Colour(0xff0f1012));
  g.fillRoundedRectangle(bezel, 3.0f);
  // The 2-pixel inset leaves room for the movement: the cap travels 1.5 pixels between the states
  // and still shows a pixel of dark bezel below it when pressed.
  const juce::Rectangle<float> capArea = bezel.reduced(2.0f).translated(0.0f, pressed ? 1.0f : -0.5f);
  g.setGradientFill(pressed ? juce::ColourGradient(juce::Colour(0xff7a7770), 0, capArea.getY(),
                                                   juce::Colour(0xff54524d), 0, capArea.getBottom(), false)
                            : juce::ColourGradient(juce::Colour(0xffefede7), 0, capArea.getY(),
                                                   juce::Colour(0xffa9a69f), 0, capArea.getBottom(), false));
  g.fillRoundedRectangle(capArea, 2.0f);
  g.setColour(pressed ? juce::Colour(0xff3c3b38) : juce::Colour(0xfffbfaf7));
  g.drawRoundedRectangle(capArea.reduced(0.5f), 1.6f, 0.8f);
}

// The size and bezel sums are those of pushButton with a lamp. They have to change together, or
// the shadow slips out from under its button.
void pushShadow(juce::Graphics& g, float w, float h, bool pressed) {
  const float size = std::min(w, h - 9.0f) - 2.0f;
  const juce::Rectangle<float> bezel((w - size) / 2.0f, h - size - 1.0f, size, size);
  const float drop = pressed ? 0.6f : 1.4f;
  // Three layers, each 0.8 pixel smaller on every side, make a soft edge: where they all overlap
  // the black adds up to 1 - 0.82^3, about 0.45, against 0.18 at the outermost band.
  for (int i = 0; i < 3; ++i) {
    g.setColour(juce::Colours::black.withAlpha(0.18f));
    g.fillRoundedRectangle(bezel.translated(drop, drop).reduced(1.0f + i * 0.8f), 3.5f);
  }
}

// A small round push button; pressed, its centre lights red.
void roundButton(juce::Graphics& g, float w, float h, bool pressed) {
  const juce::Rectangle<float> r(0.5f, 0.5f, w - 1.0f, h - 1.0f);
  g.setColour(juce::Colour(0xff0f1012));
  g.fillEllipse(r);
  const juce::Rectangle<float> face = r.reduced(1.5f).translated(0.0f, pressed ? 0.5f : 0.0f);
  // The pressed gradient is radial and runs to the corner of the face's box, about 1.41 times the
  // circle's radius, so the rim gets only some 71 per cent of the way to the dark red.
  g.setGradientFill(pressed ? juce::ColourGradient(juce::Colour(0xffff5a40), face.getCentreX(), face.getCentreY(),
                                                   juce::Colour(0xff8c1c12), face.getRight(), face.getBottom(), true)
                            : juce::ColourGradient(juce::Colour(0xffe6e4de), face.getX(), face.getY(),
                                                   juce::Colour(0xff8d8a84), face.getRight(), face.getBottom(), false));
  g.fillEllipse(face);
}

// A panel LED behind a bezel: a dark lens, or a lit one with its glow and a glint.
void lamp(juce::Graphics& g, float w, float h, bool lit, juce::Colour bezelTop, juce::Colour bezelBottom) {
  const juce::Rectangle<float> r(0.5f, 0.5f, w - 1.0f, h - 1.0f);
  g.setGradientFill(juce::ColourGradient(bezelTop, r.getX(), r.getY(), bezelBottom, r.getRight(), r.getBottom(), false));
  g.fillEllipse(r);
  const juce::Rectangle<float> lens = r.reduced(1.8f);
  if (lit) {
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffffd0b8), lens.getCentreX(), lens.getCentreY(),
                                           juce::Colour(0xffff2a14), lens.getRight(), lens.getBottom(), true));
  } else {
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a1a14), lens.getX(), lens.getY(),
                                           juce::Colour(0xff220807), lens.getRight(), lens.getBottom(), false));
  }
  g.fillEllipse(lens);
  g.setColour(juce::Colours::white.withAlpha(lit ? 0.85f : 0.25f));
  g.fillEllipse(lens.getX() + 1.0f, lens.getY() + 0.8f, 2.0f, 1.6f);
}

// The tracking curves' sync buttons, in the curve's colour: dim when off, lit when on.
void colourButton(juce::Graphics& g, float w, float h, bool on, juce::Colour colour) {
  const juce::Rectangle<float> r(0.5f, 0.5f, w - 1.0f, h - 1.0f);
  g.setColour(juce::Colour(0xff0f1012));
  g.fillRoundedRectangle(r, 2.0f);
  const juce::Rectangle<float> face = r.reduced(1.5f);
  // The off colour keeps 28 per cent of the curve's own, enough to tell the buttons apart. For the
  // first curve, a red of 255 becomes 0.28 * 255 + 0.72 * 27, about 91.
  const juce::Colour dim = colour.interpolatedWith(juce::Colour(0xff1b1c1f), 0.72f);
  g.setGradientFill(on ? juce::ColourGradient(colour.brighter(0.4f), face.getCentreX(), face.getY(),
                                              colour.darker(0.3f), face.getCentreX(), face.getBottom(), false)
                       : juce::ColourGradient(dim.brighter(0.2f), face.getCentreX(), face.getY(),
                                              dim.darker(0.3f), face.getCentreX(), face.getBottom(), false));
  g.fillRoundedRectangle(face, 1.2f);
  if (on) {
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRect(face.getX() + 1.5f, face.getY() + 1.0f, face.getWidth() - 3.0f, 1.0f);
  }
}

// A miniature slide switch: the thumb left when off, right and lit when on.
void slide(juce::Graphics& g, float w, float h, bool on) {
  const juce::Rectangle<float> r(1.0f, 0.0f, w - 2.0f, h);
  g.setColour(juce::Colour(0xff0b0b0c));
  g.fillRoundedRectangle(r, h / 2.0f);
  const float thumb = 9.0f;
  // The thumb rests half a pixel inside either end of the track. For w = 20 its left edge goes
  // from 1.5 to 19 - 9 - 0.5 = 9.5. The travel is w - 12, so the frame has to be wider than 12
  // pixels.
  const juce::Rectangle<float> t(on ? r.getRight() - thumb - 0.5f : r.getX() + 0.5f, 0.5f, thumb, h - 1.0f);
  g.setColour(on ? juce::Colour(0xfff09a3e) : juce::Colour(0xff9a9da3));
  g.fillRoundedRectangle(t, (h - 1.0f) / 2.0f);
}

// A bat-handled toggle: lever down when off, up when on. The nut's washer takes the skin's tint.
void toggle(juce::Graphics& g, float w, float h, bool on, juce::Colour washer) {
  const juce::Point<float> c(w / 2.0f, h / 2.0f);
  g.setColour(washer.darker(0.6f));
  g.fillEllipse(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
  g.setGradientFill(juce::ColourGradient(washer.brighter(0.5f), c.x - 5, c.y - 5, washer.darker(0.3f),
                                         c.x + 5, c.y + 5, false));
  g.fillEllipse(c.x - 5.2f, c.y - 5.2f, 10.4f, 10.4f);
  g.setColour(juce::Colour(0xff1d1e21));
  g.fillEllipse(c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
  // Screen y grows downwards, so -1 points the lever up. With its outline the ball reaches about
  // 13 pixels from the centre whatever the frame size, so the frame needs a little over 26 pixels
  // of height.
  const float dir = on ? -1.0f : 1.0f;
  juce::Path bat;
  bat.startNewSubPath(c.x - 1.6f, c.y);
  bat.lineTo(c.x - 2.4f, c.y + dir * 9.0f);
  bat.lineTo(c.x + 2.4f, c.y + dir * 9.0f);
  bat.lineTo(c.x + 1.6f, c.y);
  bat.closeSubPath();
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff4f5f7), c.x - 2.4f, c.y,
                                         juce::Colour(0xff878c93), c.x + 2.4f, c.y, false));
  g.fillPath(bat);
  g.fillEllipse(c.x - 3.2f, c.y + dir * 9.5f - 3.2f, 6.4f, 6.4f);
  g.setColour(juce::Colour(0xff2c2e33));
  g.drawEllipse(c.x - 3.2f, c.y + dir * 9.5f - 3.2f, 6.4f, 6.4f, 0.7f);
}

// The socket of a jack with the amount ring of a modulation input: the ring's lit arc runs from
// the start of its travel to the amount; the middle frame, 31, also stands for "no cable".
void modulationJack(juce::Graphics& g, float w, float h, int frame, int frames) {
  const juce::Point<float> c(w / 2.0f, h / 2.0f);
  const float ring = w / 2.0f - 1.2f;
  // The same travel as ScaleGeometry's knob constants, about 30 degrees either side of straight
  // down. It is written out again here, so both places have to change together.
  const float start = 0.5233333f, end = 5.7566667f;
  // The first frame gives 0 and the last gives 1, which needs at least two frames. In a strip of
  // 63, frame 31 gives 31 / 62 = 0.5 and the angle 0.5233 + 0.5 * 5.2333 = 3.14, straight up.
  const float amount = frame / static_cast<float>(frames - 1);
  juce::Path track;
  // JUCE counts arc angles clockwise from the top. The rotation by kPi moves the zero to the
  // bottom, where the travel's angles are counted from.
  track.addCentredArc(c.x, c.y, ring, ring, kPi, start, end, true);
  g.setColour(juce::Colour(0xff1a1b1e));
  g.strokePath(track, juce::PathStrokeType(2.6f));
  juce::Path lit;
  lit.addCentredArc(c.x, c.y, ring, ring, kPi, start, start + amount * (end - start), true);
  g.setColour(juce::Colour(0xfff2a03a));
  g.strokePath(lit, juce::PathStrokeType(1.8f));
  const juce::Point<float> tip = ArtDraw::polar(c, start + amount * (end - start), ring);
  g.setColour(juce::Colour(0xfffff1d8));
  g.fillEllipse(tip.x - 1.3f, tip.y - 1.3f, 2.6f, 2.6f);
  const float nut = 6.4f;
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd9dce0), c.x - nut, c.y - nut,
                                         juce::Colour(0xff5b6067), c.x + nut, c.y + nut, false));
  g.fillEllipse(c.x - nut, c.y - nut, 2 * nut, 2 * nut);
  g.setColour(juce::Colour(0xff050506));
  g.fillEllipse(c.x - 3.4f, c.y - 3.4f, 6.8f, 6.8f);
}

// A blanking plug: a red cap with a bar across, over the socket.
void plug(juce::Graphics& g, float w, float h) {
  const juce::Point<float> c(w / 2.0f, h / 2.0f);
  g.setColour(juce::Colour(0xff3a0d09));
  g.fillEllipse(c.x - 7.8f, c.y - 7.8f, 15.6f, 15.6f);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe0503a), c.x - 6, c.y - 6,
                                         juce::Colour(0xff8e1f14), c.x + 6, c.y + 6, false));
  g.fillEllipse(c.x - 7.0f, c.y - 7.0f, 14.0f, 14.0f);
  g.setColour(juce::Colour(0xfffff4ee));
  g.fillRoundedRectangle(c.x - 4.5f, c.y - 1.2f, 9.0f, 2.4f, 1.0f);
}

}  // namespace

namespace SwitchPainter {

// This list has to match the cases in paint(): an id accepted here without a case there would come
// out as an empty transparent picture.
bool paints(int id) {
  switch (id) {
    case 4011: case 4012: case 4100: case 4101: case 4018: case 4019: case 4020: case 4021:
    case 4022: case 4023: case 4024: case 4025: case 4026: case 9000: case 9002: return true;
    default: return false;
  }
}

juce::Image paint(int id, const PictureSpec& spec) {
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.frameHeight);
  const juce::Colour curves[] = {juce::Colour(0xffff2a1a), juce::Colour(0xff2fd13a),
                                 juce::Colour(0xff2f6bff), juce::Colour(0xfff4f4f4)};
  for (int row = 0; row < spec.frames; ++row) {
    // The clip rectangle is in strip coordinates, so it has to be set before the origin moves.
    // setOrigin adds to the origin in force, and restoring the state after each frame keeps the
    // offsets from piling up: without that, row 2 would start at 1 + 2 = 3 frame heights.
    g.saveState();
    g.reduceClipRegion(0, row * spec.frameHeight, spec.width, spec.frameHeight);
    g.setOrigin(0, row * spec.frameHeight);
    const bool second = row == 1;
    switch (id) {
      case 4011: pushButton(g, w, h, second, true); break;
      case 4012: pushShadow(g, w, h, second); break;
      case 4023: roundButton(g, w, h, second); break;
      case 4100: lamp(g, w, h, second, juce::Colour(0xff3a3d42), juce::Colour(0xff08090a)); break;
      case 4101: lamp(g, w, h, second, juce::Colour(0xfff1f2f4), juce::Colour(0xff7c8087)); break;
      case 4018: case 4019: case 4020: case 4021: colourButton(g, w, h, second, curves[id - 4018]); break;
      case 4022: slide(g, w, h, second); break;
      case 4024: case 4025: case 4026: toggle(g, w, h, second, palette(id - 4024).plateShadow); break;
      case 9000: plug(g, w, h); break;
      case 9002: modulationJack(g, w, h, row, spec.frames); break;
      default: break;
    }
    g.restoreState();
  }
  return image;
}

}  // namespace SwitchPainter
