/*
 * Draws the toolbar's buttons, lamps and field background from simple shapes, one frame per row of
 * the strip. paint() works out the row's rectangle, the lit state and the ink, then chooses in two
 * steps: the outer switch takes the pictures that need other handling, and its default branch
 * paints a button face first and the symbol on top of it. The helpers get absolute positions in
 * the strip and nothing clips them to their row, so a symbol has to fit its frame.
 */
#include "tools/korvana-artgen/ToolbarPainter.h"

#include <cmath>

#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/ButtonPainter.h"

namespace {

const juce::Colour kToolbarIcon(0xffdedcd6);
const juce::Colour kLit(0xffffb45c);

// The flat side lies 0.55 * size on one side of c and the tip 0.6 * size on the other. Pointing
// down with size 2.8, that is 1.54 above and 1.68 below, with a width of 5.6.
void triangle(juce::Graphics& g, juce::Point<float> c, float size, bool down, juce::Colour ink) {
  juce::Path p;
  const float d = down ? 1.0f : -1.0f;
  p.addTriangle(c.x - size, c.y - d * size * 0.55f, c.x + size, c.y - d * size * 0.55f, c.x,
                c.y + d * size * 0.6f);
  g.setColour(ink);
  g.fillPath(p);
}

// A floppy-like save symbol in a box of about 12 pixels.
void disk(juce::Graphics& g, juce::Point<float> c, juce::Colour ink) {
  const juce::Rectangle<float> r(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
  juce::Path body;
  body.startNewSubPath(r.getX(), r.getY());
  body.lineTo(r.getRight() - 2.5f, r.getY());
  body.lineTo(r.getRight(), r.getY() + 2.5f);
  body.lineTo(r.getRight(), r.getBottom());
  body.lineTo(r.getX(), r.getBottom());
  body.closeSubPath();
  g.setColour(ink);
  g.strokePath(body, juce::PathStrokeType(1.3f));
  g.fillRect(r.getX() + 3.0f, r.getY() + 0.5f, 5.0f, 3.5f);
  g.drawRect(r.getX() + 2.5f, r.getY() + 7.0f, 7.0f, 4.5f, 1.0f);
}

// A tray with an arrow going in (down) or out (up).
void tray(juce::Graphics& g, juce::Point<float> c, bool in, juce::Colour ink) {
  juce::Path t;
  t.startNewSubPath(c.x - 6.5f, c.y + 1.0f);
  t.lineTo(c.x - 6.5f, c.y + 6.0f);
  t.lineTo(c.x + 6.5f, c.y + 6.0f);
  t.lineTo(c.x + 6.5f, c.y + 1.0f);
  g.setColour(ink);
  g.strokePath(t, juce::PathStrokeType(1.4f));
  g.drawLine(c.x, c.y - 6.5f, c.x, c.y + 2.5f, 1.6f);
  // The flag also sets the arrow's direction. Going in, the tip ends 2 + 0.6 * 3.5 = 4.1 below c,
  // clear of the tray's floor at 6; going out, it ends 8.1 above c.
  triangle(g, {c.x, in ? c.y + 2.0f : c.y - 6.0f}, 3.5f, in, ink);
}

// Three bands of the editor, those shown by the page button lit.
void pages(juce::Graphics& g, juce::Rectangle<float> r, int which, bool on) {
  const juce::Rectangle<float> frame = r.withSizeKeepingCentre(16.0f, 14.0f);
  g.setColour(juce::Colour(0xff101113));
  g.fillRect(frame);
  const float heights[] = {6.0f, 3.0f, 3.0f};
  float y = frame.getY() + 1.0f;
  for (int band = 0; band < 3; ++band) {
    // A value of 0 shows the first band, 1 the other two and 2 all three. The bands start 1, 7 and
    // 10 pixels down and are filled one pixel short, which leaves dark lines between them.
    const bool shown = which == 2 || (which == 0 ? band == 0 : band > 0);
    g.setColour(shown ? (on ? kLit : kToolbarIcon) : juce::Colour(0xff4a4d53));
    g.fillRect(frame.getX() + 1.0f, y, frame.getWidth() - 2.0f, heights[band] - 1.0f);
    y += heights[band];
  }
}

void led(juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour colour) {
  g.setColour(juce::Colour(0xff08090a));
  g.fillEllipse(r);
  const juce::Rectangle<float> lens = r.reduced(1.2f);
  g.setGradientFill(lit ? juce::ColourGradient(colour.brighter(0.8f), lens.getCentreX(), lens.getCentreY(),
                                               colour, lens.getRight(), lens.getBottom(), true)
                        : juce::ColourGradient(colour.darker(2.2f), lens.getX(), lens.getY(),
                                               colour.darker(3.5f), lens.getRight(), lens.getBottom(), false));
  g.fillEllipse(lens);
  g.setColour(juce::Colours::white.withAlpha(lit ? 0.8f : 0.2f));
  // The glint scales with the lens because the lamp is drawn at two sizes: nearly the whole
  // picture for id 148, and 7 pixels across on a button face for 99102.
  g.fillEllipse(lens.getX() + 0.8f, lens.getY() + 0.6f, lens.getWidth() * 0.3f, lens.getHeight() * 0.25f);
}

// The name fields' and small menus' display: dark green glass, shown from its left edge at the
// width of each field, so it has no edge of its own at the sides (the strip prints the bezels).
void display(juce::Graphics& g, juce::Rectangle<float> r) {
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff142118), 0, r.getY(), juce::Colour(0xff060d08), 0,
                                         r.getBottom(), false));
  g.fillRect(r);
  g.setColour(juce::Colours::white.withAlpha(0.06f));
  g.fillRect(r.getX(), r.getY() + 1.0f, r.getWidth(), 1.0f);
}

void cable(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour ink) {
  juce::Path p;
  p.startNewSubPath(r.getX() + 4.0f, r.getY() + 6.0f);
  // The control points lie below the button, but the curve goes only three quarters of the way to
  // them. At a height of 20 its lowest point is 0.25 * 6 + 0.75 * 22 = 18, so the 2-pixel stroke
  // ends at 19, still inside.
  p.cubicTo(r.getX() + 4.0f, r.getBottom() + 2.0f, r.getRight() - 4.0f, r.getBottom() + 2.0f,
            r.getRight() - 4.0f, r.getY() + 6.0f);
  g.setColour(ink);
  g.strokePath(p, ArtDraw::roundStroke(2.0f));
  g.fillRoundedRectangle(r.getX() + 2.5f, r.getY() + 3.0f, 3.0f, 4.0f, 1.0f);
  g.fillRoundedRectangle(r.getRight() - 5.5f, r.getY() + 3.0f, 3.0f, 4.0f, 1.0f);
}

void map(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour ink) {
  const juce::Rectangle<float> frame = r.withSizeKeepingCentre(18.0f, 14.0f);
  g.setColour(ink);
  g.drawRect(frame, 1.0f);
  const float dots[][2] = {{3, 3}, {7, 9}, {11, 4}, {14, 10}, {5, 11}, {10, 7}, {15, 3}};
  for (const auto& d : dots) g.fillEllipse(frame.getX() + d[0] - 1.0f, frame.getY() + d[1] - 1.0f, 2.2f, 2.2f);
}

void sizeArrows(juce::Graphics& g, juce::Rectangle<float> r, bool taller, juce::Colour ink) {
  const juce::Point<float> c = r.getCentre();
  g.setColour(ink);
  g.fillRect(c.x - 5.0f, c.y - 0.5f, 10.0f, 1.0f);
  if (taller) {
    triangle(g, {c.x, c.y - 2.5f}, 3.0f, false, ink);
    triangle(g, {c.x, c.y + 2.5f}, 3.0f, true, ink);
  } else {
    // These arrows turn their tips to the bar, and a tip reaches 1.8 from its centre where a flat
    // side reaches 1.65, so they stand half a pixel further off than the outward ones.
    triangle(g, {c.x, c.y - 3.0f}, 3.0f, true, ink);
    triangle(g, {c.x, c.y + 3.0f}, 3.0f, false, ink);
  }
}

// The MIDI connector seen from the front: a ring with five pins.
void midiSocket(juce::Graphics& g, juce::Point<float> c, juce::Colour ink) {
  g.setColour(ink);
  g.drawEllipse(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f, 1.3f);
  for (int i = 0; i < 5; ++i) {
    // The angles run from pi to 2 pi. As y grows downwards, the pins lie on the upper half of the
    // ring, with i = 2 straight above the centre.
    const float a = juce::MathConstants<float>::pi * (1.0f + i / 4.0f);
    g.fillEllipse(c.x + 3.6f * std::cos(a) - 0.9f, c.y + 3.6f * std::sin(a) - 0.9f, 1.8f, 1.8f);
  }
}

}  // namespace

namespace ToolbarPainter {

// The ranges are wider than the cases in paint(): an id inside them without a symbol of its own,
// such as 142, comes out as a bare button face.
bool paints(int id) { return (id >= 129 && id <= 202) || (id >= 99100 && id <= 99102); }

juce::Image paint(int id, const PictureSpec& spec, const ArtFonts&, ArtReport&, const std::string&) {
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  for (int row = 0; row < spec.frames; ++row) {
    const juce::Rectangle<float> r(0.0f, static_cast<float>(row * spec.frameHeight),
                                   static_cast<float>(spec.width), static_cast<float>(spec.frameHeight));
    // The listed ids are lit in row 0 as well. Each has a partner with the same symbol in plain
    // ink, as 131 has 130, so the pair shows the two states.
    const bool on = row == 1 || id == 131 || id == 133 || id == 136 || id == 138 || id == 141 || id == 99101;
    const juce::Colour ink = on ? kLit : kToolbarIcon;
    const juce::Point<float> c = r.getCentre();
    switch (id) {
      case 134: display(g, r); break;
      case 148: led(g, r.reduced(0.5f), on, juce::Colour(0xff3cff5a)); break;
      case 99102:
        ButtonPainter::face(g, r, on);
        led(g, r.withSizeKeepingCentre(7.0f, 7.0f), on, juce::Colour(0xffff3a2a));
        break;
      default:
        ButtonPainter::face(g, r, on);
        switch (id) {
          case 129: disk(g, c, ink); break;
          case 130:
          case 131:
            // The disk moves left to make room for the arrow: with its outline it ends about 3.7
            // right of the centre, and the arrow begins at 9.5 - 2.8 = 6.7.
            disk(g, {c.x - 3.0f, c.y}, ink);
            triangle(g, {c.x + 9.5f, c.y + 1.0f}, 2.8f, true, ink);
            break;
          case 132: case 133: case 135: case 136: case 137: case 138:
            triangle(g, c, 2.8f, true, ink);
            break;
          case 139: tray(g, {c.x, c.y - 1.0f}, true, ink); break;
          case 140:
          case 141:
            tray(g, {c.x - 3.0f, c.y - 1.0f}, false, ink);
            triangle(g, {c.x + 9.0f, c.y + 3.0f}, 2.5f, true, ink);
            break;
          case 146: triangle(g, c, 3.0f, true, ink); break;
          case 147: triangle(g, c, 3.0f, false, ink); break;
          case 149: cable(g, r, ink); break;
          case 150: pages(g, r, 0, on); break;
          case 151: pages(g, r, 1, on); break;
          case 152: pages(g, r, 2, on); break;
          case 200: sizeArrows(g, r, true, ink); break;
          case 201: sizeArrows(g, r, false, ink); break;
          case 202: map(g, r, ink); break;
          case 99100:
          case 99101:
            midiSocket(g, {c.x - 4.0f, c.y}, ink);
            triangle(g, {c.x + 9.0f, c.y + 1.0f}, 2.8f, true, ink);
            break;
          default: break;
        }
        break;
    }
  }
  return image;
}

}  // namespace ToolbarPainter
