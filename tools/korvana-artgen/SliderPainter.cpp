#include "tools/korvana-artgen/SliderPainter.h"

#include "gui/editor/layout/EditorLayout.h"

using namespace EditorLayout;

namespace {

struct CapLook {
  juce::Colour top, bottom, line;
};

const CapLook kBlack{juce::Colour(0xff3d4046), juce::Colour(0xff141517), juce::Colour(0xfff2efe6)};
const CapLook kGrey{juce::Colour(0xffeceae4), juce::Colour(0xffaeaba3), juce::Colour(0xff17181a)};
const CapLook kAmber{juce::Colour(0xffeb8a3a), juce::Colour(0xffa8501a), juce::Colour(0xfffff6ea)};

const SliderStyle* sliderStyleOf(int id, bool& overlay) {
  for (const SliderStyle& s : sliderStyles()) {
    if (s.cursor == id) return overlay = false, &s;
    if (s.overlay == id) return overlay = true, &s;
  }
  return nullptr;
}

// Sequencer step values alternate two cap colours in pairs; stepped faders have light caps.
CapLook lookOf(int cursor) {
  switch (cursor) {
    case 2012:
    case 2016: return kAmber;
    case 2014:
    case 2018:
    case 2100:
    case 2102:
    case 2104:
    case 2106: return kGrey;
    default: return kBlack;
  }
}

// The cap's body inside its cursor picture.
juce::Rectangle<float> bodyOf(const SliderStyle& s, int w, int h) {
  if (s.steps > 0) {
    // The smallest stepped styles draw a vertical cursor up to three rows below, and a horizontal
    // one a column to the right, of their own rectangle: the body keeps off those pixels.
    if (s.horizontal) return {0.5f, 0.5f, w - 2.0f, h - 1.5f};
    return {0.5f, 0.5f, w - 1.0f, h - 3.5f};
  }
  if (s.horizontal) return {3.0f, 0.5f, w - 6.0f, h - 1.5f};
  const float inset = w >= 16 ? 3.0f : 2.0f;
  return {inset, 0.5f, w - 2 * inset, h - 1.5f};
}

void cap(juce::Graphics& g, const SliderStyle& s, int w, int h, const CapLook& look) {
  const juce::Rectangle<float> body = bodyOf(s, w, h);
  const bool horizontal = s.horizontal;
  g.setColour(juce::Colour(0xff0b0b0c));
  g.fillRoundedRectangle(body, 1.8f);
  const juce::Rectangle<float> face = body.reduced(0.8f);
  g.setGradientFill(juce::ColourGradient(look.top, face.getX(), face.getY(), look.bottom,
                                         horizontal ? face.getRight() : face.getX(),
                                         horizontal ? face.getY() : face.getBottom(), false));
  g.fillRoundedRectangle(face, 1.2f);
  // Grip ridges on either side of the centre line, the line itself across the cap's middle.
  const juce::Point<float> mid = face.getCentre();
  if (face.getHeight() >= 9 && face.getWidth() >= 6) {
    g.setColour(look.bottom.darker(0.4f).withAlpha(0.7f));
    for (float d : {-3.0f, 3.0f}) {
      if (horizontal)
        g.fillRect(std::floor(mid.x + d), face.getY() + 1.5f, 1.0f, face.getHeight() - 3.0f);
      else
        g.fillRect(face.getX() + 1.0f, std::floor(mid.y + d), face.getWidth() - 2.0f, 1.0f);
    }
  }
  g.setColour(look.line);
  if (horizontal)
    g.fillRect(std::floor(mid.x) - 0.5f, face.getY(), 2.0f, face.getHeight());
  else
    g.fillRect(face.getX(), std::floor(mid.y) - 0.5f, face.getWidth(), 2.0f);
}

void shadow(juce::Graphics& g, const SliderStyle& s, int w, int h) {
  const juce::Rectangle<float> body = bodyOf(s, w, h).translated(1.0f, 1.2f);
  for (int i = 0; i < 3; ++i) {
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRoundedRectangle(body.expanded(0.8f - i * 0.6f), 2.0f);
  }
}

}  // namespace

namespace SliderPainter {

bool paints(int id) {
  bool overlay = false;
  return sliderStyleOf(id, overlay) != nullptr;
}

juce::Image paint(int id, const PictureSpec& spec) {
  bool overlay = false;
  const SliderStyle& s = *sliderStyleOf(id, overlay);
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  if (overlay)
    shadow(g, s, spec.width, spec.height());
  else
    cap(g, s, spec.width, spec.height(), lookOf(s.cursor));
  return image;
}

}  // namespace SliderPainter
