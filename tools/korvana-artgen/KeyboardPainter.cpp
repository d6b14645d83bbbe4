#include "tools/korvana-artgen/KeyboardPainter.h"

#include <cmath>

#include "gui/editor/layout/EditorLayout.h"

using namespace EditorLayout;

namespace {

constexpr int kWidth = 693;
constexpr int kHeight = 126;
constexpr float kPitch = 690.0f / 29.0f;  // white keys' spacing on the front edge
constexpr float kBlackDepth = 73.0f;      // rows of the back part, where the black keys lie
constexpr int kWhiteOffsets[] = {0, 2, 4, 5, 7, 9, 11};

// The screen x of keyboard position u (along the front edge) at row y: the inverse of the
// component's perspective correction.
float screenX(float u, float y) {
  const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
  return 0.5f * w + (u - kWidth / 2) * (w - 42.0f * (h - y) / h) / w;
}

juce::Path quad(float u0, float u1, float y0, float y1) {
  juce::Path p;
  p.startNewSubPath(screenX(u0, y0), y0);
  p.lineTo(screenX(u1, y0), y0);
  p.lineTo(screenX(u1, y1), y1);
  p.lineTo(screenX(u0, y1), y1);
  p.closeSubPath();
  return p;
}

void whiteKey(juce::Graphics& g, int k, bool pressed) {
  const float u0 = 5.0f + k * kPitch, u1 = u0 + kPitch;
  const float h = static_cast<float>(kHeight);
  const juce::Colour top = pressed ? juce::Colour(0xffa9a498) : juce::Colour(0xfff6f3ec);
  const juce::Colour bottom = pressed ? juce::Colour(0xff8d887c) : juce::Colour(0xffdcd7cc);
  g.setGradientFill(juce::ColourGradient(top, 0, 0, bottom, 0, h - 8.0f, false));
  g.fillPath(quad(u0 + 0.6f, u1 - 0.6f, 0.0f, h - 7.0f));
  // The key's front face.
  g.setColour(pressed ? juce::Colour(0xff6f6a60) : juce::Colour(0xffbdb7aa));
  g.fillPath(quad(u0 + 0.6f, u1 - 0.6f, h - 7.0f, pressed ? h - 2.0f : h - 1.0f));
}

void blackKey(juce::Graphics& g, float centre, bool pressed) {
  const float half = kPitch * 0.3f;
  // Sides, then the top face, which is shorter at the front than the key's body.
  g.setColour(juce::Colour(0xff0c0c0d));
  g.fillPath(quad(centre - half, centre + half, 0.0f, kBlackDepth));
  const juce::Colour top = pressed ? juce::Colour(0xff141416) : juce::Colour(0xff4a4b50);
  const juce::Colour end = pressed ? juce::Colour(0xff0e0e0f) : juce::Colour(0xff2c2d31);
  g.setGradientFill(juce::ColourGradient(top, 0, 0, end, 0, kBlackDepth, false));
  g.fillPath(quad(centre - half + 1.5f, centre + half - 1.5f, 0.0f, kBlackDepth - (pressed ? 4.0f : 6.0f)));
  g.setColour(juce::Colours::white.withAlpha(pressed ? 0.06f : 0.18f));
  g.fillPath(quad(centre - half + 2.5f, centre - half + 3.5f, 2.0f, kBlackDepth - 10.0f));
}

const KeyboardSlice* sliceOf(int id) {
  for (const KeyboardSlice& s : keyboardSlices())
    if (s.bitmap == id) return &s;
  return nullptr;
}

}  // namespace

namespace KeyboardPainter {

bool paints(int id) { return sliceOf(id) != nullptr; }

juce::Image keyboard(const std::set<int>& pressed) {
  juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
  juce::Graphics g(image);
  // The bed under the keys shows in the gaps and beside the outermost keys.
  g.fillAll(juce::Colour(0xff0d0d0e));
  for (int k = 0; k < 29; ++k) {
    const int note = 36 + 12 * (k / 7) + kWhiteOffsets[k % 7];
    whiteKey(g, k, pressed.count(note) > 0);
  }
  const int blackSteps[] = {0, 1, 3, 4, 5};
  const int blackOffsets[] = {0, 2, 5, 7, 9};
  for (int octave = 0; octave < 5; ++octave) {
    for (int i = 0; i < 5; ++i) {
      const int note = 37 + 12 * octave + blackOffsets[i];
      if (note > 84) continue;
      const float centre = 15.0f + (7 * octave + blackSteps[i] + 0.5f) * kPitch;
      blackKey(g, centre, pressed.count(note) > 0);
    }
  }
  // A shadow from the felt over the keys' back ends.
  g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.45f), 0, 0,
                                         juce::Colours::transparentBlack, 0, 6.0f, false));
  g.fillRect(0, 0, kWidth, 6);
  return image;
}

juce::Image paint(int id, const PictureSpec& spec) {
  const KeyboardSlice& s = *sliceOf(id);
  juce::Image image(juce::Image::ARGB, spec.width, spec.height(), true);
  juce::Graphics g(image);
  for (int frame = 0; frame < spec.frames; ++frame) {
    std::set<int> pressed;
    if (frame & 4) pressed.insert(s.firstNote);
    if (frame & 2) pressed.insert(s.middleNote);
    if (frame & 1) pressed.insert(s.lastNote);
    const juce::Image whole = keyboard(pressed);
    g.drawImage(whole, 0, frame * spec.frameHeight, spec.width, spec.frameHeight, s.xOffset, 0,
                spec.width, spec.frameHeight);
  }
  return image;
}

}  // namespace KeyboardPainter
