#include "tools/korvana-artgen/DoorPainter.h"

#include <cmath>

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/Palette.h"

using namespace EditorLayout;
using ArtDraw::kPi;

namespace {

struct DoorId {
  int door = -1;
  int frame = 0;
  int skin = 0;
};

DoorId decode(int id) {
  for (int skin = 0; skin < kSkinCount; ++skin)
    for (int frame = 0; frame < kDoorFrames; ++frame) {
      if (id == leftDoorBitmap(frame, skin)) return {0, frame, skin};
      if (id == trackingDoorBitmap(frame, skin)) return {1, frame, skin};
    }
  return {};
}

}  // namespace

namespace DoorPainter {

bool paints(int id) { return decode(id).door >= 0; }

juce::Image paint(int id, const PictureSpec& spec) {
  const DoorId d = decode(id);
  const Palette& p = palette(d.skin);
  const float w = static_cast<float>(spec.width), h = static_cast<float>(spec.frameHeight);
  juce::Image image(juce::Image::ARGB, spec.width, spec.frameHeight, true);
  // The grip lies above the door's hit zone, in the door's own coordinates.
  const Rect door = findRow(PanelId::Synthesizer, Kind::Door, d.door)->bounds;
  const Rect zone = findRow(PanelId::Synthesizer, Kind::HitZone, d.door)->bounds;
  const float gripX = static_cast<float>(zone.x - door.x), gripWidth = static_cast<float>(zone.width);

  const float angle = d.frame / static_cast<float>(kDoorFrames) * kPi / 2.0f;
  const float visible = d.frame == 0 ? h : std::round(h * std::cos(angle));
  const float spread = w * 0.06f * std::sin(angle);  // the lower edge comes towards the viewer
  juce::Path face;
  face.startNewSubPath(0, 0);
  face.lineTo(w, 0);
  face.lineTo(w + spread, visible);
  face.lineTo(-spread, visible);
  face.closeSubPath();
  {
    juce::Graphics g(image);
    // Tilting out, the face turns from the light: it darkens frame by frame.
    const juce::Colour faceColour = ArtDraw::shade(p.door, -0.35f * std::sin(angle));
    g.setColour(faceColour);
    g.fillPath(face);
  }
  ArtDraw::brush(image, {0, 0, spec.width, static_cast<int>(visible)}, p.grain + 2.0f, 71 + d.skin);
  juce::Graphics g(image);
  g.reduceClipRegion(face);
  // Bevel along the hinge and the sides, a shadow along the lower edge.
  g.setColour(p.doorLight);
  g.fillRect(0.0f, 0.0f, w, 1.0f);
  g.setColour(p.doorLight.withAlpha(0.6f));
  g.fillRect(0.0f, 1.0f, 1.0f, visible);
  g.setColour(p.doorShadow);
  g.fillRect(w - 1.0f, 0.0f, 1.0f + spread, visible);
  // Two recessed lines across the door, squeezed with its height.
  for (float at : {0.22f, 0.78f}) {
    const float y = std::floor(at * visible) + 0.5f;
    if (visible < 30.0f) break;
    g.setColour(p.doorShadow);
    g.drawLine(6.0f, y, w - 6.0f, y, 1.0f);
    g.setColour(p.doorLight.withAlpha(0.7f));
    g.drawLine(6.0f, y + 1.0f, w - 6.0f, y + 1.0f, 1.0f);
  }
  // An emblem pressed into the door's middle, squeezed with its height: echoes for the chorus
  // and delay door, a curve for the tracking door.
  {
    const float squeeze = visible / h;
    const juce::Point<float> mid(w / 2.0f, visible / 2.0f);
    juce::Path emblem;
    if (d.door == 0) {
      for (int i = 0; i < 3; ++i) {
        const float r = 8.0f + 7.0f * i;
        emblem.addCentredArc(mid.x - 14.0f, mid.y, r, r * squeeze, 0.0f, 0.6f, kPi - 0.6f, true);
      }
    } else {
      emblem.startNewSubPath(mid.x - 36.0f, mid.y + 12.0f * squeeze);
      emblem.cubicTo(mid.x - 10.0f, mid.y + 12.0f * squeeze, mid.x - 8.0f, mid.y - 12.0f * squeeze,
                     mid.x + 14.0f, mid.y - 10.0f * squeeze);
      emblem.lineTo(mid.x + 36.0f, mid.y - 12.0f * squeeze);
    }
    if (visible >= 24.0f) {
      g.setColour(p.doorShadow);
      g.strokePath(emblem, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
      g.setColour(p.doorLight.withAlpha(0.8f));
      g.strokePath(emblem, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                   juce::AffineTransform::translation(0.0f, 1.0f));
    }
  }
  // The lower edge with its lip, and the grip's notch above the hit zone.
  const float edge = std::max(3.0f, 5.0f * std::cos(angle));
  g.setColour(ArtDraw::shade(p.door, -0.45f));
  g.fillRect(-spread, visible - edge, w + 2 * spread, edge);
  g.setColour(p.doorShadow);
  g.fillRect(-spread, visible - 1.0f, w + 2 * spread, 1.0f);
  const float notch = gripX + (gripX + gripWidth / 2.0f - w / 2.0f) * spread / (w / 2.0f);
  g.setColour(p.doorLight);
  g.fillRoundedRectangle(notch + 2.0f, visible - edge - 1.0f, gripWidth - 4.0f, edge, 1.5f);
  g.setColour(p.doorShadow);
  g.fillRect(notch + 5.0f, visible - edge + 0.5f, gripWidth - 10.0f, 1.0f);
  return image;
}

}  // namespace DoorPainter
