/*
 * Draws the browser's pictures from a fixed table of symbols, using each name as the key to both
 * drawing and state. Three names have pictures of their own and return early; the others share one
 * path that reads the state from the end of the name, lays down a button face and adds the icon
 * chosen by the start of the name. Renaming a symbol can therefore change what is drawn. The large
 * compass and the small compass button build their points with the same arm helper.
 */
#include "tools/korvana-artgen/BrowserPainter.h"

#include <cmath>
#include <string_view>

#include "tools/korvana-artgen/ArtDraw.h"

using ArtDraw::kPi;

namespace {

const juce::Colour kBrowserIcon(0xffe2e4e3);
const juce::Colour kPressedIcon(0xffffb45c);
// Dark ink for the "on" state, whose amber face would swallow the light icon colour.
const juce::Colour kOnIcon(0xff1b1c1e);
const juce::Colour kOnFace(0xfff0a64a);

// The sizes here become the image sizes of the buttons, while the compass, the cursor and the bar
// draw at sizes written in their own functions, which have to agree with their entries.
constexpr BrowserPainter::Symbol kSymbols[] = {
    {"compass3inverted", 512, 512, false}, {"arrowMorph", 16, 16, true},
    {"zoomout", 34, 23, true},       {"zoomoutdown", 34, 23, true},
    {"zoomin", 34, 23, true},        {"zoomindown", 34, 23, true},
    {"zoomactual", 34, 23, true},    {"zoomactualdown", 34, 23, true},
    {"zoomfill", 34, 23, true},      {"zoomfilldown", 34, 23, true},
    {"snap1", 38, 23, true},         {"snap1down", 38, 23, true},   {"snap1on", 38, 23, true},
    {"snap2", 38, 23, true},         {"snap2down", 38, 23, true},   {"snap2on", 38, 23, true},
    {"snap3", 38, 23, true},         {"snap3down", 38, 23, true},   {"snap3on", 38, 23, true},
    {"snap4", 38, 23, true},         {"snap4down", 38, 23, true},   {"snap4on", 38, 23, true},
    {"arrowprevious", 38, 23, true}, {"arrowpreviousdown", 38, 23, true},
    {"arrownext", 38, 23, true},     {"arrownextdown", 38, 23, true},
    {"map", 38, 23, true},           {"mapdown", 38, 23, true},
    {"columns", 38, 23, true},       {"columnsdown", 38, 23, true},
    {"toola", 24, 24, true},
    {"compassIcon", 38, 23, true},   {"compassIcondown", 38, 23, true},
    {"tbbackground", 640, 30, false},
    {"all", 38, 23, true},           {"alldown", 38, 23, true},
    {"none", 38, 23, true},          {"nonedown", 38, 23, true},
};

bool endsWith(std::string_view s, std::string_view tail) {
  // The length test comes first: for a shorter string the unsigned subtraction would wrap round
  // and substr would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

enum class State { Normal, Pressed, On };

// Builds the button from three layers, a dark outline, a gradient face and a thin rim, each inset
// from the one before. The normal face runs from light to dark and the pressed one from dark to
// light, which makes it look sunken.
void button(juce::Graphics& g, juce::Rectangle<float> r, State state) {
  g.setColour(juce::Colour(0xff0c0d0e));
  g.fillRoundedRectangle(r.reduced(0.5f), 4.0f);
  const juce::Rectangle<float> f = r.reduced(1.5f);
  switch (state) {
    case State::Normal:
      g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4b4f55), 0, f.getY(), juce::Colour(0xff2b2d31), 0,
                                             f.getBottom(), false));
      break;
    case State::Pressed:
      g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1a1b1e), 0, f.getY(), juce::Colour(0xff2c2e32), 0,
                                             f.getBottom(), false));
      break;
    case State::On:
      g.setGradientFill(juce::ColourGradient(kOnFace.brighter(0.2f), 0, f.getY(), kOnFace.darker(0.25f), 0,
                                             f.getBottom(), false));
      break;
  }
  g.fillRoundedRectangle(f, 3.0f);
  g.setColour(state == State::Pressed ? juce::Colour(0xffd7893a) : juce::Colours::white.withAlpha(0.12f));
  g.drawRoundedRectangle(f.reduced(0.5f), 2.6f, 1.0f);
}

void arrow(juce::Graphics& g, juce::Point<float> c, float dx, float dy, float size, juce::Colour ink) {
  // An arrow of `size` pointing along (dx, dy).
  const juce::Point<float> tip(c.x + dx * size, c.y + dy * size);
  // The direction should have length 1, since it scales the arrow too. With size 4 and direction
  // (0, -1) the tip lies 4 above the centre and the head's base runs 2.8 to either side of it.
  const juce::Point<float> back(c.x - dx * size, c.y - dy * size);
  g.setColour(ink);
  // The shaft runs a little past the centre, under the head's base, so that no gap shows between
  // them.
  g.drawLine(back.x, back.y, c.x + dx * size * 0.2f, c.y + dy * size * 0.2f, 2.0f);
  juce::Path head;
  head.addTriangle(tip.x, tip.y, c.x - dy * size * 0.7f, c.y + dx * size * 0.7f, c.x + dy * size * 0.7f,
                   c.y - dx * size * 0.7f);
  g.fillPath(head);
}

void magnifier(juce::Graphics& g, juce::Point<float> c, juce::Colour ink) {
  g.setColour(ink);
  g.drawEllipse(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f, 1.6f);
  // The handle starts on the rim: at 45 degrees a radius of 6 lies about 4.24 along each axis.
  g.drawLine(c.x + 4.3f, c.y + 4.3f, c.x + 8.0f, c.y + 8.0f, 2.4f);
}

// A compass rose's point: a kite from the centre to its tip, lit on one side.
void roseArm(juce::Graphics& g, juce::Point<float> c, float angle, float length, float width,
             juce::Colour light, juce::Colour dark) {
  // Angle 0 points up and angles grow clockwise, so pi / 2 points right. The light half is the one
  // on the clockwise side, which is the right half of an arm pointing up.
  const float dx = std::sin(angle), dy = -std::cos(angle);
  const juce::Point<float> tip(c.x + dx * length, c.y + dy * length);
  const juce::Point<float> side(c.x + dy * -width, c.y + dx * width);
  const juce::Point<float> other(c.x - dy * -width, c.y - dx * width);
  juce::Path a, b;
  a.addTriangle(c, tip, side);
  b.addTriangle(c, tip, other);
  g.setColour(light);
  g.fillPath(a);
  g.setColour(dark);
  g.fillPath(b);
}

juce::Image compass() {
  juce::Image image(juce::Image::ARGB, 512, 512, true);
  juce::Graphics g(image);
  // Centred on the middle of pixel (256, 256), so that the points end in the middle of the
  // corner pixels.
  const juce::Point<float> c(256.5f, 256.5f);
  // A radial gradient whose second point is the image's corner, so the darkest tone is reached
  // just there.
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff25282c), c.x, c.y, juce::Colour(0xff121315), 0, 0, true));
  g.fillAll();
  // Rings and degree marks outside the band where the view writes its labels.
  g.setColour(juce::Colour(0xff3a3e44));
  g.drawEllipse(c.x - 90.0f, c.y - 90.0f, 180.0f, 180.0f, 1.0f);
  g.drawEllipse(c.x - 240.0f, c.y - 240.0f, 480.0f, 480.0f, 1.2f);
  for (int d = 0; d < 360; d += 5) {
    // Marks end at radius 244 and start further in the rounder the angle: 14 long at multiples of
    // 45 degrees, 10 at multiples of 15, and 7 elsewhere.
    const float a = d * kPi / 180.0f, inner = d % 45 == 0 ? 230.0f : d % 15 == 0 ? 234.0f : 237.0f;
    g.setColour(d % 45 == 0 ? juce::Colour(0xff8a8f97) : juce::Colour(0xff555a61));
    g.drawLine(c.x + std::sin(a) * inner, c.y - std::cos(a) * inner, c.x + std::sin(a) * 244.0f,
               c.y - std::cos(a) * 244.0f, 1.0f);
  }
  // The arms go from shortest to longest, so that the longer ones cover the roots of those between
  // them. These eight sit at 22.5 degrees and every 45 degrees from there.
  for (int i = 0; i < 8; ++i)
    roseArm(g, c, kPi / 8.0f + i * kPi / 4.0f, 80.0f, 9.0f, juce::Colour(0xff4e5259), juce::Colour(0xff2e3135));
  for (int i = 0; i < 4; ++i)
    roseArm(g, c, kPi / 4.0f + i * kPi / 2.0f, 150.0f, 16.0f, juce::Colour(0xff80858c), juce::Colour(0xff4b4f55));
  // The four points end on the corner points, with a flat tip that fills the corner pixel.
  const juce::Colour pointLight(0xffe8e4da);
  for (int i = 0; i < 4; ++i) {
    const float a = i * kPi / 2.0f;
    // The length 224 is the distance from the centre at 256.5 to the middle of the corner pixel,
    // 256.5 - 32.5 for North. The angle steps clockwise from North, the same order as
    // kCompassPoints.
    roseArm(g, c, a, 224.0f, 26.0f, pointLight, juce::Colour(0xff9a968c));
    // The last pixels of a point are lit on both sides, ending on the corner pixel.
    const juce::Point<float> tip(static_cast<float>(BrowserPainter::kCompassPoints[i][0]) + 0.5f,
                                 static_cast<float>(BrowserPainter::kCompassPoints[i][1]) + 0.5f);
    // A unit vector from the tip back to the centre, (0, 1) for North. The cap starts half a pixel
    // beyond the tip and widens to 2.2 on each side 14 pixels further in.
    const float dx = (c.x - tip.x) / 224.0f, dy = (c.y - tip.y) / 224.0f;
    juce::Path cap;
    cap.addTriangle(tip.x - dx * 0.5f, tip.y - dy * 0.5f, tip.x + dx * 14.0f + dy * 2.2f,
                    tip.y + dy * 14.0f - dx * 2.2f, tip.x + dx * 14.0f - dy * 2.2f, tip.y + dy * 14.0f + dx * 2.2f);
    g.setColour(pointLight);
    g.fillPath(cap);
    // Covers exactly the corner pixel, such as (256, 32), which the narrow triangle alone would
    // leave partly blended.
    g.fillRect(tip.x - 0.5f, tip.y - 0.5f, 1.0f, 1.0f);
  }
  // The hub goes on last to cover the place where all the arms meet.
  g.setColour(juce::Colour(0xff1b1d20));
  g.fillEllipse(c.x - 10.0f, c.y - 10.0f, 20.0f, 20.0f);
  g.setColour(juce::Colour(0xffc9863a));
  g.fillEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
  return image;
}

// Four arrows out of a centre dot, drawn on whole pixels: the morph cursor, its hot spot the
// middle pixel (8, 8), mirrored about it.
juce::Image morphCursor() {
  juce::Image image(juce::Image::ARGB, 16, 16, true);
  juce::Graphics g(image);
  auto mirrored = [&](int dx, int dy, int w, int h, juce::Colour c) {
    // A rectangle at (8 + dx, 8 + dy) and its three mirror images about pixel (8, 8).
    g.setColour(c);
    for (int sx : {1, -1})
      for (int sy : {1, -1}) {
        // The mirror image has to turn about the middle of pixel 8, not its edge, hence the + 1. A
        // width of 4 at dx = 2 covers pixels 10 to 13, and its mirror starts at 8 - 2 - 4 + 1 = 3
        // and covers 3 to 6.
        const int x = sx > 0 ? 8 + dx : 8 - dx - w + 1, y = sy > 0 ? 8 + dy : 8 - dy - h + 1;
        g.fillRect(x, y, w, h);
      }
  };
  // The white shapes, as rectangles (dx, dy, w, h) from the hot spot; each drawn four times.
  const int shapes[][4] = {
      {0, 2, 1, 4}, {2, 0, 4, 1},                    // the arms
      {0, 7, 1, 1}, {-1, 6, 3, 1}, {-2, 5, 5, 1},    // the arrowheads along y
      {7, 0, 1, 1}, {6, -1, 1, 3}, {5, -2, 1, 5},    // and along x
      {-1, -1, 3, 3},                                // the centre
  };
  // All the black shapes, grown by a pixel on each side, come before any white one; outlining
  // shape by shape would draw black over white neighbours.
  for (const auto& r : shapes) mirrored(r[0] - 1, r[1] - 1, r[2] + 2, r[3] + 2, juce::Colours::black);
  for (const auto& r : shapes) mirrored(r[0], r[1], r[2], r[3], juce::Colours::white);
  g.setColour(juce::Colours::black);
  g.fillRect(8, 8, 1, 1);
  return image;
}

juce::Image barBackground() {
  juce::Image image(juce::Image::ARGB, 640, 30, true);
  juce::Graphics g(image);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a3d42), 0, 0, juce::Colour(0xff1f2124), 0, 30, false));
  g.fillAll();
  g.setColour(juce::Colours::white.withAlpha(0.12f));
  g.fillRect(0, 0, 640, 1);
  g.setColour(juce::Colour(0xff0b0c0d));
  g.fillRect(0, 29, 640, 1);
  // The recess behind the preset's name, which the bar writes in lime.
  const juce::Rectangle<float> name(85.0f, 5.0f, 141.0f, 22.0f);
  g.setColour(juce::Colour(0xff060706));
  g.fillRoundedRectangle(name, 3.0f);
  g.setColour(juce::Colours::white.withAlpha(0.1f));
  g.drawRoundedRectangle(name.expanded(0.5f), 3.5f, 1.0f);
  // Each separator is a dark line with a faint light one to its right, which reads as a groove.
  for (float x : {234.0f, 430.0f, 508.0f}) {
    g.setColour(juce::Colour(0xff0b0c0d));
    g.fillRect(x, 6.0f, 1.0f, 18.0f);
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.fillRect(x + 1.0f, 6.0f, 1.0f, 18.0f);
  }
  return image;
}

}  // namespace

namespace BrowserPainter {

// The table has static storage, so the span stays valid for the whole run.
std::span<const Symbol> symbols() { return kSymbols; }

juce::Image paint(const Symbol& symbol, const ArtFonts& fonts, ArtReport& report, const std::string& picture) {
  const std::string_view name = symbol.name;
  if (name == "compass3inverted") return compass();
  if (name == "arrowMorph") return morphCursor();
  if (name == "tbbackground") return barBackground();
  juce::Image image(juce::Image::ARGB, symbol.width, symbol.height, true);
  juce::Graphics g(image);
  const juce::Rectangle<float> r(0.0f, 0.0f, static_cast<float>(symbol.width), static_cast<float>(symbol.height));
  // "down" is tested first. "on" counts only for the snap names, because "compassIcon" ends in the
  // same two letters and must stay in its normal state.
  const State state = endsWith(name, "down") ? State::Pressed : endsWith(name, "on") && name.substr(0, 4) == "snap"
                                                                   ? State::On
                                                                   : State::Normal;
  const juce::Colour ink = state == State::Pressed ? kPressedIcon : state == State::On ? kOnIcon : kBrowserIcon;
  button(g, r, state);
  const juce::Point<float> c = r.getCentre();
  if (name.substr(0, 4) == "zoom") {
    // The lens sits up and to the left of the button's centre to leave room for the handle.
    magnifier(g, {c.x - 2.0f, c.y - 1.5f}, ink);
    const juce::Point<float> m(c.x - 2.0f, c.y - 1.5f);
    g.setColour(ink);
    // The horizontal bar alone makes the minus of "zoomout"; "zoomin" gets it too and the next
    // line crosses it to a plus.
    if (name.substr(4, 3) == "out" || name.substr(4, 2) == "in") g.fillRect(m.x - 3.0f, m.y - 0.75f, 6.0f, 1.5f);
    if (name.substr(4, 2) == "in") g.fillRect(m.x - 0.75f, m.y - 3.0f, 1.5f, 6.0f);
    // An upright stroke with a short flag at its top left, forming a 1.
    if (name.substr(4, 6) == "actual") g.fillRect(m.x - 0.75f, m.y - 3.0f, 1.5f, 6.0f), g.fillRect(m.x - 2.5f, m.y - 3.0f, 2.0f, 1.5f);
    if (name.substr(4, 4) == "fill") g.drawRect(m.x - 3.0f, m.y - 3.0f, 6.0f, 6.0f, 1.2f);
  } else if (name.substr(0, 4) == "snap") {
    // Memory n belongs to a compass corner: 1 West, 2 North, 3 South, 4 East.
    const int memory = name[4] - '0';
    const float dirs[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    ArtDraw::centredText(g, fonts.bold(ArtFonts::kMinCapHeight), std::string(1, name[4]),
                         {c.x - 12.0f, 0.0f, 12.0f, r.getHeight()}, ink, report, picture, "button");
    arrow(g, {c.x + 7.0f, c.y}, dirs[memory - 1][0], dirs[memory - 1][1], 4.0f, ink);
  } else if (name.substr(0, 9) == "arrowprev") {
    arrow(g, c, -1.0f, 0.0f, 6.0f, ink);
  } else if (name.substr(0, 9) == "arrownext") {
    arrow(g, c, 1.0f, 0.0f, 6.0f, ink);
  } else if (name.substr(0, 3) == "map") {
    const juce::Rectangle<float> f = r.withSizeKeepingCentre(18.0f, 13.0f);
    g.setColour(ink);
    g.drawRect(f, 1.0f);
    const float dots[][2] = {{3, 3}, {7, 9}, {11, 4}, {15, 9}, {5, 6}, {13, 2}};
    for (const auto& d : dots) g.fillEllipse(f.getX() + d[0] - 1.1f, f.getY() + d[1] - 1.1f, 2.4f, 2.4f);
  } else if (name.substr(0, 7) == "columns") {
    g.setColour(ink);
    // Four rows 3.5 pixels apart, each a short cell and a long one, like a list with two columns.
    for (int i = 0; i < 4; ++i) {
      g.fillRect(c.x - 8.0f, c.y - 5.5f + i * 3.5f, 3.0f, 1.5f);
      g.fillRect(c.x - 3.5f, c.y - 5.5f + i * 3.5f, 11.5f, 1.5f);
    }
  } else if (name.substr(0, 7) == "compass") {
    for (int i = 0; i < 4; ++i) {
      const float a = i * kPi / 2.0f;
      // With a single ink colour, the shaded half is the same ink at 55 percent opacity.
      roseArm(g, c, a, 8.0f, 2.6f, ink, ink.withMultipliedAlpha(0.55f));
    }
  } else if (name == "toola") {
    g.setColour(ink);
    g.drawEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 2.0f);
    // Eight short strokes from radius 5 to 8 stand on the ring like the teeth of a gear.
    for (int i = 0; i < 8; ++i) {
      const float a = i * kPi / 4.0f;
      g.drawLine(c.x + std::sin(a) * 5.0f, c.y - std::cos(a) * 5.0f, c.x + std::sin(a) * 8.0f,
                 c.y - std::cos(a) * 8.0f, 2.4f);
    }
  } else {  // all, none
    // This branch takes every name not matched above, so a new symbol without a branch of its own
    // would be lettered "NONE".
    const bool all = name.substr(0, 3) == "all";
    ArtDraw::centredText(g, fonts.bold(ArtFonts::kMinCapHeight), all ? "ALL" : "NONE", r, ink, report, picture,
                         "button");
  }
  return image;
}

}  // namespace BrowserPainter
