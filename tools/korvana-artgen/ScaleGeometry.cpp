#include "tools/korvana-artgen/ScaleGeometry.h"

#include <algorithm>
#include <cmath>

#include "tools/korvana-artgen/ArtDraw.h"

using namespace EditorLayout;

namespace {

// A fader's ticks stop short of its sides, so that a legend beside it stands clear of the scale as
// well as of the fader; those of a horizontal fader by more, since faders stacked in a column hold
// their legends in the narrow gaps between them.
constexpr float kSideInset = 1.0f;
constexpr float kLongEdgeInset = 2.0f;

// Marks on half pixels, so that a one-pixel line covers one row or column of pixels.
float snap(float v) { return std::floor(v) + 0.5f; }

// The pixels the marks and the slot touch, within the control's own rectangle (the marks are
// drawn clipped to it).
juce::Rectangle<int> boxOf(const ScaleGeometry& s, const Rect& bounds) {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  auto take = [&](juce::Point<float> p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  };
  if (!s.slot.isEmpty()) {
    take(s.slot.expanded(0.5f).getTopLeft());
    take(s.slot.expanded(0.5f).getBottomRight());
  }
  for (const ScaleGeometry::Mark& m : s.marks) {
    // A line ends flat at its end points: its corners lie half its thickness to either side.
    const juce::Point<float> along = m.to - m.from;
    const float half = m.thickness / 2.0f / along.getDistanceFromOrigin();
    const juce::Point<float> side = juce::Point<float>(-along.y, along.x) * half;
    for (juce::Point<float> end : {m.from, m.to}) {
      take(end - side);
      take(end + side);
    }
  }
  return juce::Rectangle<float>::leftTopRightBottom(left, top, right, bottom)
      .getIntersection(ArtDraw::toFloat(bounds))
      .reduced(0.02f)
      .getSmallestIntegerContainer();
}

}  // namespace

ScaleGeometry ScaleGeometry::fader(const WidgetRow& r) {
  const SliderStyle& s = sliderStyles()[static_cast<size_t>(r.style)];
  const Size cursor = s.cursorSize();
  // The line the cursor's centre runs along, from value 0 to value 1.
  const Rect c0 = s.cursorRect(s.travel), c1 = s.cursorRect(0);
  const juce::Point<float> from{r.bounds.x + c0.x + c0.width / 2.0f, r.bounds.y + c0.y + c0.height / 2.0f};
  const juce::Point<float> to{r.bounds.x + c1.x + c1.width / 2.0f, r.bounds.y + c1.y + c1.height / 2.0f};
  const bool horizontal = s.horizontal;
  const float across = horizontal ? static_cast<float>(cursor.height) : static_cast<float>(cursor.width);
  // How far the ticks may reach from the slot's line on either side.
  const float inset = horizontal ? kLongEdgeInset : kSideInset;
  const float first = horizontal ? static_cast<float>(r.bounds.y) : static_cast<float>(r.bounds.x);
  const float last = first + static_cast<float>(horizontal ? r.bounds.height : r.bounds.width);
  const float slotWidth = across >= 12 ? 4.0f : 3.0f;
  const float line = horizontal ? snap(from.y) : snap(from.x);
  ScaleGeometry g;
  g.low = from;
  g.high = to;
  g.slot = horizontal ? juce::Rectangle<float>(from.x - 2.0f, line - slotWidth / 2.0f, to.x - from.x + 4.0f, slotWidth)
                      : juce::Rectangle<float>(line - slotWidth / 2.0f, to.y - 2.0f, slotWidth, from.y - to.y + 4.0f);
  g.slotRadius = slotWidth / 2.0f;
  // Ticks: every tenth of a continuous fader, every position of a stepped one.
  const int ticks = s.steps > 0 ? s.steps : 11;
  for (int k = 0; k < ticks; ++k) {
    const float q = s.steps > 0 ? static_cast<float>(k) / static_cast<float>(s.steps - 1)
                                : static_cast<float>(k) / 10.0f;
    const int position = static_cast<int>((1.0f - q) * static_cast<float>(s.travel));
    const Rect c = s.cursorRect(position);
    const float along = snap(horizontal ? r.bounds.x + c.x + c.width / 2.0f : r.bounds.y + c.y + c.height / 2.0f);
    const bool major = s.steps > 0 || k % 5 == 0;
    const float inner = slotWidth / 2.0f + 1.5f;
    for (float sign : {-1.0f, 1.0f}) {
      const float edge = sign < 0 ? line - (first + inset) : last - inset - line;
      const float reach = std::min(across / 2.0f + (major ? 2.0f : 0.0f), edge);
      if (horizontal)
        g.marks.push_back({{along, line + sign * inner}, {along, line + sign * reach}, 1.0f});
      else
        g.marks.push_back({{line + sign * inner, along}, {line + sign * reach, along}, 1.0f});
    }
  }
  g.box = boxOf(g, r.bounds);
  return g;
}

std::optional<ScaleGeometry> ScaleGeometry::knob(const WidgetRow& r) {
  const KnobStyle& s = knobStyles()[static_cast<size_t>(r.style)];
  // The round knobs of 64 frames; the wheels, levers and the glide switch show their own marks.
  if (s.frameCount != 64 || r.style > 3) return std::nullopt;
  const float cx = r.bounds.x + s.frameWidth / 2 + 0.5f, cy = r.bounds.y + s.frameHeight / 2 + 0.5f;
  const float radius = std::min(s.frameWidth, s.frameHeight) / 2.0f - 2.0f;
  ScaleGeometry g;
  for (int k = 0; k <= 10; ++k) {
    const float theta = kKnobStartAngle + k / 10.0f * (kKnobEndAngle - kKnobStartAngle);
    const float dx = -std::sin(theta), dy = std::cos(theta);
    const float inner = radius + 0.3f, outer = radius + (k % 5 == 0 ? 2.6f : 1.8f);
    g.marks.push_back(
        {{cx + dx * inner, cy + dy * inner}, {cx + dx * outer, cy + dy * outer}, k % 5 == 0 ? 1.3f : 1.0f});
  }
  g.box = boxOf(g, r.bounds);
  return g;
}

std::optional<ScaleGeometry> ScaleGeometry::of(const WidgetRow& r) {
  if (r.kind == Kind::Slider) return fader(r);
  if (r.kind == Kind::Knob) return knob(r);
  return std::nullopt;
}
