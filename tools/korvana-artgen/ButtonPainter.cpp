/*
 * Draws the curve editor's buttons as vertical strips with one frame per state. For each frame the
 * painter lays down the face, chooses an ink from the state and then picks the icon by id: the
 * edit button, four numbered curve buttons, seven tools and the turning arrows. The frames share
 * one image, so icons are placed relative to their frame's rectangle and not to the image's
 * origin.
 */
#include "tools/korvana-artgen/ButtonPainter.h"

#include <cmath>

#include "tools/korvana-artgen/ArtDraw.h"

using ArtDraw::kPi;

namespace {

const juce::Colour kButtonIcon(0xffe8e6e0);
const juce::Colour kIconLit(0xffffc47a);
const juce::Colour kIconOff(0xff6a6c70);

// The tools of the curve pane, each as a small drawing in a 12 x 12 box at `o`.
void toolIcon(juce::Graphics& g, int tool, juce::Point<float> o, juce::Colour ink) {
  g.setColour(ink);
  juce::Path p;
  switch (tool) {
    case 0: {  // free drawing: a pencil
      p.startNewSubPath(o.x + 1.5f, o.y + 10.5f);
      p.lineTo(o.x + 3.0f, o.y + 7.0f);
      p.lineTo(o.x + 8.5f, o.y + 1.5f);
      p.lineTo(o.x + 10.5f, o.y + 3.5f);
      p.lineTo(o.x + 5.0f, o.y + 9.0f);
      p.closeSubPath();
      g.strokePath(p, ArtDraw::roundStroke(1.2f));
      break;
    }
    case 1: {  // eraser: a tilted block
      p.addRectangle(-3.5f, -2.5f, 7.0f, 5.0f);
      // The block is built around the origin so that the rotation turns it about its own centre;
      // only then is it moved to the middle of the box.
      p.applyTransform(juce::AffineTransform::rotation(-kPi / 4).translated(o.x + 6.0f, o.y + 6.0f));
      g.strokePath(p, ArtDraw::roundStroke(1.2f));
      g.drawLine(o.x + 4.0f, o.y + 4.0f, o.x + 8.0f, o.y + 8.0f, 1.2f);
      break;
    }
    case 2:  // line
      g.drawLine(o.x + 1.0f, o.y + 10.5f, o.x + 11.0f, o.y + 1.5f, 1.6f);
      break;
    case 3: {  // parable
      p.startNewSubPath(o.x + 1.0f, o.y + 1.0f);
      // The control point lies below the box, but the curve goes only halfway towards it: its
      // lowest point is at 0.25 * 1 + 0.5 * 20 + 0.25 * 1 = 10.5.
      p.quadraticTo(o.x + 6.0f, o.y + 20.0f, o.x + 11.0f, o.y + 1.0f);
      g.strokePath(p, ArtDraw::roundStroke(1.5f));
      break;
    }
    case 4: {  // noise
      const float ys[] = {6, 2, 9, 4, 10, 3, 7, 1, 8};
      p.startNewSubPath(o.x + 0.5f, o.y + ys[0]);
      // Nine points 1.4 apart end at 0.5 + 8 * 1.4 = 11.7, just inside the box.
      for (int i = 1; i < 9; ++i) p.lineTo(o.x + 0.5f + i * 1.4f, o.y + ys[i]);
      g.strokePath(p, ArtDraw::roundStroke(1.1f));
      break;
    }
    case 5:  // sine
      ArtDraw::pictogram(g, "~sine", {o.x, o.y + 2.0f, 12.0f, 8.0f}, ink, 1.5f);
      break;
    default:  // square
      ArtDraw::pictogram(g, "~square", {o.x, o.y + 2.0f, 12.0f, 8.0f}, ink, 1.5f);
      break;
  }
}

// A curved arrow over the top, its head at the left end (undo) or, mirrored, the right (redo).
void turnArrow(juce::Graphics& g, juce::Point<float> c, bool redo, juce::Colour ink) {
  juce::Path arrow;
  arrow.addCentredArc(c.x, c.y + 2.0f, 4.5f, 4.0f, 0.0f, kPi * 0.6f, -kPi * 0.55f, true);
  juce::Path shape;
  // The arc is turned into an outline first, so that it and the head form one shape that can be
  // mirrored and filled together.
  juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath(shape, arrow);
  // The point where the arc stops, worked out from the same radii and the same angle of 0.55 pi;
  // change them together or the head comes loose.
  const juce::Point<float> end(c.x - 4.5f * std::sin(kPi * 0.55f), c.y + 2.0f - 4.0f * std::cos(kPi * 0.55f));
  shape.addTriangle(end.x - 3.0f, end.y - 0.5f, end.x + 2.5f, end.y - 0.5f, end.x - 0.3f, end.y + 3.5f);
  if (redo) shape.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f, c.x, c.y));
  g.setColour(ink);
  g.fillPath(shape);
}

// The tracking section's button that opens the curve editor: a little curve on a face.
void editIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour ink) {
  juce::Path p;
  p.startNewSubPath(r.getX() + 4.0f, r.getBottom() - 5.0f);
  p.cubicTo(r.getX() + 8.0f, r.getBottom() - 5.0f, r.getX() + 9.0f, r.getY() + 5.0f,
            r.getRight() - 4.0f, r.getY() + 5.0f);
  g.setColour(ink);
  g.strokePath(p, ArtDraw::roundStroke(1.5f));
  // The dots are centred on the two ends of the curve.
  g.fillEllipse(r.getX() + 2.5f, r.getBottom() - 6.5f, 3.0f, 3.0f);
  g.fillEllipse(r.getRight() - 5.5f, r.getY() + 3.5f, 3.0f, 3.0f);
}

}  // namespace

namespace ButtonPainter {

juce::Colour curveColour(int n) {
  static const juce::Colour colours[] = {juce::Colour(0xffff2a1a), juce::Colour(0xff2fd13a),
                                         juce::Colour(0xff2f6bff), juce::Colour(0xfff4f4f4)};
  // n must be 0 to 3, as it indexes the table directly.
  return colours[n];
}

void face(juce::Graphics& g, juce::Rectangle<float> r, bool pressed) {
  g.setColour(juce::Colour(0xff09090a));
  g.fillRoundedRectangle(r, 3.0f);
  const juce::Rectangle<float> f = r.reduced(1.0f);
  g.setGradientFill(pressed ? juce::ColourGradient(juce::Colour(0xff1c1d20), 0, f.getY(),
                                                   juce::Colour(0xff2e3035), 0, f.getBottom(), false)
                            : juce::ColourGradient(juce::Colour(0xff4a4e55), 0, f.getY(),
                                                   juce::Colour(0xff2a2c31), 0, f.getBottom(), false));
  g.fillRoundedRectangle(f, 2.2f);
  g.setColour(pressed ? juce::Colour(0xffd7893a) : juce::Colour(0xff5d626a));
  g.drawRoundedRectangle(f.reduced(0.5f), 2.0f, 1.0f);
}

// 4512 lies inside the range but is not drawn here, so it passes on to the painters asked later.
bool paints(int id) { return id >= 4500 && id <= 4516 && id != 4512; }

juce::Image paint(int id, const PictureSpec& spec, const ArtFonts& fonts, ArtReport& report,
                  const std::string& picture) {
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  for (int row = 0; row < spec.frames; ++row) {
    const juce::Rectangle<float> r(0.0f, static_cast<float>(row * spec.frameHeight),
                                   static_cast<float>(spec.width), static_cast<float>(spec.frameHeight));
    // Only the second frame shows the lit state; with frames 20 high it starts at y = 20.
    const bool on = row == 1;
    // These two ids are the greyed arrows: they keep the raised face and the dull ink in every
    // frame.
    const bool disabled = id == 4514 || id == 4516;
    face(g, r, on && !disabled);
    const juce::Colour ink = disabled ? kIconOff : on ? kIconLit : kButtonIcon;
    if (id == 4500) {
      editIcon(g, r, ink);
    } else if (id >= 4501 && id <= 4504) {
      const int curve = id - 4501;
      const juce::Colour colour = curveColour(curve);
      // An unlit curve button shows its colour mixed 55 percent towards the dark of the face, so
      // it stays recognisable.
      g.setColour(on ? colour : colour.interpolatedWith(juce::Colour(0xff2a2c31), 0.55f));
      g.fillRect(r.getX() + 3.0f, r.getBottom() - 5.0f, r.getWidth() - 6.0f, 2.0f);
      ArtDraw::centredText(g, fonts.bold(ArtFonts::kMinCapHeight), std::to_string(curve + 1),
                           r.withTrimmedBottom(4.0f), on ? juce::Colour(0xffffffff) : kButtonIcon, report,
                           picture, "button");
    } else if (id >= 4505 && id <= 4511) {
      // Ids 4505 to 4511 map to tools 0 to 6, the last of them reaching the default case.
      toolIcon(g, id - 4505, {r.getX() + 4.0f, r.getY() + 4.0f}, ink);
    } else {
      // Ids 4513 and 4514 point left for undo; 4515 and 4516 are mirrored for redo.
      turnArrow(g, r.getCentre(), id == 4515 || id == 4516, ink);
    }
  }
  return image;
}

}  // namespace ButtonPainter
