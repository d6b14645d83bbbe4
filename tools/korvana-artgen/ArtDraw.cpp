/*
 * Drawing helpers for generated pictures: printed text and waveform pictograms, a brushed grain,
 * and small conversions of geometry and colour. printed and centredText work out the pixels their
 * ink covers, clip the letters to them and pass the same rectangle to the ArtReport, so the report
 * and the picture agree. brush takes its noise from grain, which depends only on its arguments, so
 * equal input gives an equal texture.
 */
#include "tools/korvana-artgen/ArtDraw.h"

#include <cmath>
#include <cstdint>

namespace ArtDraw {

namespace {

// A line of text clipped to the pixels it is printed in (ArtFonts::inkPixels).
void letters(juce::Graphics& g, const juce::Font& font, const std::string& text, juce::Point<float> pen,
             juce::Rectangle<int> pixels) {
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(font, juce::String(text), pen.x, pen.y);
  // The clip is set inside a saved state so that it does not carry over to what the caller draws
  // next.
  g.saveState();
  g.reduceClipRegion(pixels);
  glyphs.draw(g);
  g.restoreState();
}

}  // namespace

// Angle 0 points straight down and the angle grows clockwise on the screen, where y runs
// downwards: a quarter turn gives (c.x - r, c.y), to the left of the centre.
juce::Point<float> polar(juce::Point<float> c, float theta, float r) {
  return {c.x - std::sin(theta) * r, c.y + std::cos(theta) * r};
}

juce::PathStrokeType roundStroke(float w) {
  return juce::PathStrokeType(w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

juce::Rectangle<int> toJuce(const EditorLayout::Rect& r) { return {r.x, r.y, r.width, r.height}; }

juce::Rectangle<float> toFloat(const EditorLayout::Rect& r) { return toJuce(r).toFloat(); }

void printed(juce::Graphics& g, const PrintedText& t, juce::Point<int> offset, juce::Colour ink,
             ArtReport& report, const std::string& picture) {
  const juce::Rectangle<float> box = t.ink.translated(static_cast<float>(offset.x),
                                                      static_cast<float>(offset.y));
  const juce::Rectangle<int> pixels = ArtFonts::inkPixels(box);
  // Pictograms carry a name such as "~sine" instead of words. substr(1) drops the leading mark for
  // the report, so the text must not be empty.
  if (t.role == PrintedText::Role::Pictogram) {
    pictogram(g, t.text, box, ink);
    report.icon(picture, pixels, ink, t.text.substr(1));
    return;
  }
  g.setColour(ink);
  letters(g, t.font, t.text, t.pen + offset.toFloat(), pixels);
  report.text(picture, pixels, ink, t.role == PrintedText::Role::Title ? "title" : "legend", t.text);
}

juce::Rectangle<int> centredText(juce::Graphics& g, const juce::Font& font, const std::string& text,
                                 juce::Rectangle<float> area, juce::Colour ink, ArtReport& report,
                                 const std::string& picture, const std::string& role) {
  const juce::Rectangle<float> ink0 = ArtFonts::inkBounds(font, juce::String(text));
  // Centres the visible ink, not the advance width: ink0 is measured from a pen at the origin, and
  // subtracting its left edge cancels the first letter's side bearing. The pen is rounded to half
  // pixels, so 10.3 becomes 10.5.
  const float penX = std::round((area.getCentreX() - ink0.getWidth() / 2.0f - ink0.getX()) * 2.0f) / 2.0f;
  // The baseline goes to a whole pixel. With a centre at 20 and ink 10 high that ends on the
  // baseline, it lies at 25.
  const float penY = std::round(area.getCentreY() + ink0.getHeight() / 2.0f - ink0.getBottom());
  const juce::Rectangle<int> pixels = ArtFonts::inkPixels(ink0.translated(penX, penY));
  g.setColour(ink);
  letters(g, font, text, {penX, penY}, pixels);
  report.text(picture, pixels, ink, role, text);
  return pixels;
}

void pictogram(juce::Graphics& g, const std::string& name, juce::Rectangle<float> box,
               juce::Colour ink, float thickness) {
  // Strokes run through pixel centres, so that flat parts stay one pixel sharp.
  const float l = box.getX() + 0.5f, r = box.getRight() - 0.5f;
  const float t = box.getY() + 0.5f, b = box.getBottom() - 0.5f;
  const float w = r - l, mid = (t + b) / 2.0f;
  juce::Path p;
  if (name == "~sine") {
    p.startNewSubPath(l, mid);
    for (int i = 1; i <= 24; ++i) {
      const float u = i / 24.0f;
      // Subtracted because y grows downwards, so the first half of the wave rises.
      p.lineTo(l + u * w, mid - std::sin(u * juce::MathConstants<float>::twoPi) * (b - t) / 2.0f);
    }
  } else if (name == "~saw") {
    p.startNewSubPath(l, b);
    p.lineTo(l + w / 2.0f, t);
    p.lineTo(l + w / 2.0f, b);
    p.lineTo(r, t);
    p.lineTo(r, b);
  } else if (name == "~square") {
    p.startNewSubPath(l, b);
    p.lineTo(l, t);
    p.lineTo(std::round(l + w / 2.0f), t);
    p.lineTo(std::round(l + w / 2.0f), b);
    p.lineTo(r, b);
    p.lineTo(r, t);
  } else {  // triangle
    // Any name not matched above ends up here, so a misspelt one draws a triangle instead of
    // failing.
    p.startNewSubPath(l, mid);
    p.lineTo(l + w / 4.0f, t);
    p.lineTo(l + 3.0f * w / 4.0f, b);
    p.lineTo(r, mid);
  }
  g.setColour(ink);
  g.strokePath(p, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::square));
}

float grain(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  // Unsigned arithmetic wraps by definition, so large products are harmless here, and negative
  // coordinates convert to well-defined values.
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 16 bits, 0 to 65535, are mapped onto -1 to 1.
  return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
}

void brush(juce::Image& image, juce::Rectangle<int> area, float levels, int seed) {
  // Cutting the area to the image keeps the pixel pointers below within its data.
  area = area.getIntersection(image.getBounds());
  const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
  for (int y = area.getY(); y < area.getBottom(); ++y) {
    for (int x = area.getX(); x < area.getRight(); ++x) {
      // The cast requires an image in ARGB format.
      auto* pixel = reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y));
      const int alpha = pixel->getAlpha();
      if (alpha == 0) continue;
      // Long streaks along x: mostly the row's grain, a little of the pixel's own. The pixels
      // are premultiplied, so the change is scaled by their alpha.
      const float n = 0.7f * grain(x / 37, y, seed) + 0.3f * grain(x, y, seed + 1);
      // The row's grain changes only every 37 pixels, through the integer division. With n 0.5 and
      // levels 10, an opaque pixel shifts by 5 and one of alpha 128 by 3.
      const int d = static_cast<int>(std::lround(n * levels * static_cast<float>(alpha) / 255.0f));
      // A premultiplied channel may not exceed its alpha, so alpha is the upper limit, not 255.
      auto channel = [d, alpha](int v) { return static_cast<juce::uint8>(juce::jlimit(0, alpha, v + d)); };
      pixel->setARGB(static_cast<juce::uint8>(alpha), channel(pixel->getRed()), channel(pixel->getGreen()),
                     channel(pixel->getBlue()));
    }
  }
}

// The sign picks the direction and the size the distance: 0.25 goes a quarter of the way to white,
// -0.25 to black, and 0 leaves the colour as it is.
juce::Colour shade(juce::Colour c, float amount) {
  return amount >= 0 ? c.interpolatedWith(juce::Colours::white, amount)
                     : c.interpolatedWith(juce::Colours::black, -amount);
}

}  // namespace ArtDraw
