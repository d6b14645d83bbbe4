/*
 * Collects the pictures the editor layout names into one map from id to size and frame count.
 * build walks the layout's tables in turn, from backgrounds and doors through the control styles
 * to the toolbars and windows, and passes each id to add, which drops the "no bitmap" id and
 * throws when two places disagree on a size. pictureCatalogue keeps the result for the life of the
 * process.
 */
#include "tools/korvana-artgen/ArtCatalogue.h"

#include <cstdio>
#include <stdexcept>

using namespace EditorLayout;

namespace {

void add(std::map<int, PictureSpec>& specs, int id, int width, int frameHeight, int frames) {
  if (id == kNoBitmap) return;
  const PictureSpec spec{width, frameHeight, frames};
  // emplace keeps the first entry, and a repeat has to match only in width and total height. Two
  // frames of 10 and one frame of 20 agree, and the frame split met first stays, so the order of
  // the walk in build matters.
  const auto [it, added] = specs.emplace(id, spec);
  if (!added && (it->second.width != width || it->second.height() != spec.height()))
    throw std::logic_error("picture " + std::to_string(id) + " is asked for in two sizes");
}

std::map<int, PictureSpec> build() {
  std::map<int, PictureSpec> specs;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    add(specs, backgroundBitmap(skin), kBackgroundSize.width, kBackgroundSize.height, 1);
    for (int frame = 0; frame < kDoorFrames; ++frame) {
      for (int door = 0; door < 2; ++door) {
        const Rect r = findRow(PanelId::Synthesizer, Kind::Door, door)->bounds;
        add(specs, door == 0 ? leftDoorBitmap(frame, skin) : trackingDoorBitmap(frame, skin), r.width,
            r.height, 1);
      }
    }
  }
  for (const KnobStyle& s : knobStyles()) {
    add(specs, s.filmStrip, s.frameWidth, s.frameHeight, s.frameCount);
    add(specs, s.overlay, s.frameWidth, s.frameHeight, s.frameCount);
  }
  for (const SliderStyle& s : sliderStyles()) {
    add(specs, s.cursor, s.cursorSize().width, s.cursorSize().height, 1);
    add(specs, s.overlay, s.cursorSize().width, s.cursorSize().height, 1);
  }
  for (const SwitchStyle& s : switchStyles()) {
    add(specs, s.filmStrip, s.width, s.height, s.positions);
    add(specs, s.overlay, s.width, s.height, s.positions);
  }
  for (const ConnectorStyle& s : connectorStyles()) {
    // A style with no frame count still has one picture.
    add(specs, s.bitmap, s.width, s.height, s.frames > 0 ? s.frames : 1);
    add(specs, s.plugBitmap, s.width, s.height, 1);
  }
  for (size_t i = 0; i < buttonStyles().size(); ++i) {
    const ButtonStyle& s = buttonStyles()[i];
    const Size size = buttonSize(static_cast<int>(i));
    add(specs, s.bitmap, size.width, size.height, 2);  // rows for status 0 and 1
    add(specs, s.disabledBitmap, size.width, size.height, 1);
  }
  for (const KeyboardSlice& s : keyboardSlices()) add(specs, s.bitmap, s.width, kSliceHeight, kSliceFrames);
  for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()}) {
    for (const ToolbarRow& r : list) {
      const Rect rect = r.rect();
      switch (r.kind) {
        case ToolbarKind::KickButton:
        case ToolbarKind::MovieBitmap:
        case ToolbarKind::OnOffButton: add(specs, r.bitmap, rect.width, r.imageHeight, r.imageCount); break;
        case ToolbarKind::TextEdit:
        case ToolbarKind::OptionMenu:
          for (int id : {r.bitmap, r.pressedBitmap}) {
            // Each side that openBitmapSize leaves at zero is taken from the control's rectangle,
            // independently of the other.
            const Size o = openBitmapSize(id);
            add(specs, id, o.width ? o.width : rect.width, o.height ? o.height : rect.height, 1);
          }
          break;
      }
    }
  }
  for (WindowId window : {WindowId::CurveEditor, WindowId::LearnWindow, WindowId::LearnPanel}) {
    for (const WindowRow& r : windowRows(window)) {
      switch (r.kind) {
        case WindowKind::Background: add(specs, r.bitmap, r.bounds.width, r.bounds.height, 1); break;
        case WindowKind::Choice: add(specs, r.bitmap, r.bounds.width, r.bounds.height, 1); break;
        case WindowKind::Slider:
          add(specs, r.bitmap, r.bounds.width, r.bounds.height, 1);
          add(specs, r.cursor, kLearnRangeSlider.cursorSize().width, kLearnRangeSlider.cursorSize().height, 1);
          break;
        case WindowKind::Button:
          // Buttons with a style were entered by the buttonStyles loop above; only those with a
          // negative style bring their own bitmap.
          if (r.style < 0 && r.bitmap != kNoBitmap) {
            const Size open = openBitmapSize(r.bitmap);
            // A button drawn from its own bitmap: one row per status of the button's style size.
            const int w = open.width ? open.width : r.bounds.width;
            // The open size covers both status rows, so 40 gives two frames of 20. The bounds
            // already measure a single row and are not halved.
            const int h = open.height ? open.height / 2 : r.bounds.height;
            add(specs, r.bitmap, w, h, 2);
          }
          break;
        default: break;
      }
    }
  }
  return specs;
}

}  // namespace

const std::map<int, PictureSpec>& pictureCatalogue() {
  // Built on the first call. If build throws, nothing is kept and the next call tries again.
  static const std::map<int, PictureSpec> specs = build();
  return specs;
}

std::string pictureName(int id) {
  // Room for 3 letters, 8 digits, ".png" and the terminator; id 128 gives "bmp00128.png".
  char name[16];
  std::snprintf(name, sizeof name, "bmp%05d.png", id);
  return name;
}
