/*
 * Draws a preset's marker, whose shape and colours both follow from its instrument type. The type
 * comes from the cache entry if there is one, otherwise from the index set by hand. applyType()
 * hands shape and colours to JUCE's shape button, while paintButton() does the visible drawing
 * itself and works them out afresh from type(). The shapes are built once and shared by all
 * markers.
 */
#include "soundmap/PresetMapButton.h"

#include <algorithm>
#include <array>

#include "soundmap/CategoryColours.h"
#include "soundmap/InstrumentType.h"

namespace {

constexpr float kBox = static_cast<float>(PresetMapButton::kSize);
constexpr float kAlpha = 0.7f;
const juce::Colour kOutline(76, 76, 76);
constexpr float kOutlineThickness = 2.0f;
// The outline's thickness is an eighth of the marker, at most 2 pixels; pressed, the shape sinks.
constexpr float kEdgeFraction = 0.125f;
// The limit takes effect from a width of 16 pixels: a marker 8 wide gets an edge of 1, one 40 wide
// an edge of 2.
constexpr float kMostEdge = 2.0f;
constexpr float kPressedInset = 1.5f;
// The gradient runs from the centre to beyond the bottom-right corner.
constexpr float kGradientEnd = 1.1f;

// The bright centre of each type's gradient.
constexpr std::array<CategoryColour, kInstrumentTypeCount> kCentreColours = {{
    {50, 50, 50},
    {0, 255, 0},
    {0, 0, 255},
    {255, 0, 0},
    {0, 255, 255},
    {0, 255, 128},
    {0, 128, 255},
    {255, 255, 0},
    {255, 128, 0},
    {128, 255, 0},
    {25, 0, 255},
    {25, 0, 128},
}};

juce::Colour withAlpha(const CategoryColour& c) { return juce::Colour(c.red, c.green, c.blue).withAlpha(kAlpha); }

juce::Colour baseColour(int type) { return withAlpha(categoryColour(checkedInstrumentType(type))); }

juce::Colour centreColour(int type) {
  return withAlpha(kCentreColours[static_cast<size_t>(checkedInstrumentType(type))]);
}

// Each shape is laid out in a box of kBox units; painting scales it to the button's real size.
std::array<juce::Path, PresetMapButton::kShapeCount> makeShapes() {
  std::array<juce::Path, PresetMapButton::kShapeCount> shapes;
  shapes[0].addEllipse(0, 0, kBox, kBox);
  shapes[1].addRectangle(0, 0, kBox, kBox);
  shapes[2].addTriangle(0, 0, kBox, 0, kBox / 2, kBox);
  shapes[3].addTriangle(0, kBox, kBox, kBox, kBox / 2, 0);
  shapes[4].startNewSubPath(kBox / 2, 0);
  shapes[4].lineTo(kBox, kBox / 2);
  shapes[4].lineTo(kBox / 2, kBox);
  shapes[4].lineTo(0, kBox / 2);
  shapes[4].closeSubPath();
  shapes[5].addRectangle(0, 5, kBox, 11);
  return shapes;
}

}  // namespace

PresetMapButton::PresetMapButton(const juce::String& name)
    : juce::ShapeButton(name, juce::Colours::black, juce::Colours::black, juce::Colours::black) {
  init(nullptr);
}

PresetMapButton::PresetMapButton(const CPresetCacheEntry* entry, int typeIndex)
    : juce::ShapeButton({}, juce::Colours::black, juce::Colours::black, juce::Colours::black),
      entry_(entry),
      typeIndex_(typeIndex) {
  // The entry is kept as a plain pointer and read again at each paint, so it has to outlive the
  // button.
  init(entry);
}

PresetMapButton::~PresetMapButton() = default;

void PresetMapButton::init(const CPresetCacheEntry* entry) {
  entry_ = entry;
  setSize(kSize, kSize);
  if (entry_ != nullptr) setTooltip(juce::String::fromUTF8(entry_->name));
  // Only here may the shape set the button's size; a later setType() keeps the bounds the button
  // has.
  applyType(true);
}

// The entry wins over the index, so setType() changes the look only of a button without an entry.
int PresetMapButton::type() const { return entry_ != nullptr ? entry_->instrument : typeIndex_; }

void PresetMapButton::setType(int type) {
  typeIndex_ = type;
  applyType(false);
}

void PresetMapButton::applyType(bool resizeToShape) {
  setShape(shapePath(getShape(type())), resizeToShape, true, false);
  setOutline(kOutline, kOutlineThickness);
  const juce::Colour base = baseColour(type());
  setColours(base, juce::Colours::white, base);
  repaint();
}

// The remainder lets types beyond the last shape start again at the first, and their colours then
// tell them apart.
int PresetMapButton::getShape(int type) { return checkedInstrumentType(type) % kShapeCount; }

const juce::Path& PresetMapButton::shapePath(int shape) {
  // Built on the first call and kept from then on.
  static const std::array<juce::Path, kShapeCount> shapes = makeShapes();
  return shapes[static_cast<size_t>(std::clamp(shape, 0, kShapeCount - 1))];
}

void PresetMapButton::setBoundsFast(int x, int y, int width, int height) {
  const juce::Rectangle<int> bounds(x, y, std::max(width, 0), std::max(height, 0));
  // Unchanged bounds are skipped, which spares the layout and repaint work when many markers are
  // placed again.
  if (bounds != getBounds()) setBounds(bounds);
}

void PresetMapButton::paintButton(juce::Graphics& g, bool mouseOver, bool pressed) {
  const float w = static_cast<float>(getWidth());
  const float h = static_cast<float>(getHeight());
  const bool enabled = isEnabled();
  // A disabled marker shows neither the pressed nor the hovered look.
  pressed = pressed && enabled;
  const bool hovered = enabled && mouseOver;
  const juce::Colour base = hovered ? juce::Colours::white : baseColour(type());
  // Hovering gives a flat white. A width of 0 also avoids the gradient, whose centre and end would
  // fall on the same point.
  if (hovered || w <= 0) {
    g.setColour(base);
  } else {
    g.setGradientFill(juce::ColourGradient(centreColour(type()), 0.5f * w, 0.5f * h, base, kGradientEnd * w,
                                           kGradientEnd * h, true));
  }
  const float edge = std::min(w * kEdgeFraction, kMostEdge);
  // The stroke is centred on the path, so half of it needs room outside. Pressing moves the left
  // and top limits in by 1.5 while the right and bottom ones stay at the size minus the edge: for
  // 16 pixels the box is 1 to 14, pressed 2.5 to 14.
  const float gap = 0.5f * edge + (pressed ? kPressedInset : 0.0f);
  // This has to be a copy, because the transform would otherwise alter the shape all markers
  // share.
  juce::Path fitted = shapePath(getShape(type()));
  fitted.applyTransform(fitted.getTransformToScaleToFit(gap, gap, w - gap - edge, h - gap - edge, true));
  g.fillPath(fitted);
  if (edge > 0) {
    // A red outline marks the toggled state, whatever the type's colour.
    g.setColour(getToggleState() ? juce::Colours::red : kOutline);
    g.strokePath(fitted, juce::PathStrokeType(edge, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
  }
}
