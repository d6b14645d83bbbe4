/*
 * Paints a whole background picture from the bottom up: base colour and grain, toolbar and badge
 * strips, then for each panel its plates, controls and texts, and last the grooves. The
 * constructor plans plates and texts once, and background() replays those plans for the skin asked
 * for, so a skin changes colours and grain but no positions. Layout rows and plans are in panel
 * coordinates; the offset o carries them into the picture's, in which everything is reported to
 * the ArtReport. The printer keeps only a reference to the fonts, so they must outlive it.
 */
#include "tools/korvana-artgen/PanelPrinter.h"

#include <cmath>
#include <optional>

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/Palette.h"
#include "tools/korvana-artgen/ScaleGeometry.h"

using namespace EditorLayout;

namespace {

constexpr PanelId kPanels[] = {PanelId::Synthesizer, PanelId::Sequencer, PanelId::Keyboard};

// Where a panel's row r lies in the background picture.
juce::Point<int> origin(PanelId panel) { return {0, panelBounds(panel).y + kToolbarHeight}; }

// A plate drawn pixel by pixel: filled, its corners rounded by a pixel, lit along its upper and
// left edges and shaded along its lower and right ones.
void printPlate(juce::Image& image, const juce::RectangleList<int>& area, juce::Point<int> o,
                const Palette& p, int seed) {
  // The mask gets an empty rim one pixel wide: an area of 10 by 5 has a mask of 12 by 7. An empty
  // area gives 2 by 2 cells with none set, so nothing is painted.
  const juce::Rectangle<int> bounds = area.getBounds().expanded(1);
  const int w = bounds.getWidth(), h = bounds.getHeight();
  std::vector<unsigned char> mask(static_cast<size_t>(w * h), 0);
  auto at = [&](int x, int y) -> unsigned char& { return mask[static_cast<size_t>(y * w + x)]; };
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && at(x, y) != 0; };
  for (const auto& r : area)
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x) at(x - bounds.getX(), y - bounds.getY()) = 1;
  // Round the convex corners.
  std::vector<std::pair<int, int>> corners;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inside(x, y)) {
        const bool up = inside(x, y - 1), down = inside(x, y + 1);
        const bool left = inside(x - 1, y), right = inside(x + 1, y);
        // A convex corner lacks a neighbour both vertically and horizontally. The pixel in the
        // inner bend of an L has all four and stays; a strip one pixel wide loses only its two
        // ends.
        if ((!up || !down) && (!left || !right)) corners.push_back({x, y});
      }
  // Cleared only after the scan. Clearing a corner at once would take away the left neighbour of
  // the next pixel, which would then count as a corner too, and so the whole top row would go.
  for (auto [x, y] : corners) at(x, y) = 0;
  juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      // The bounds already include the rim: for an area that starts at x = 20 they start at 19, so
      // mask column 1 lands on o.x + 20.
      const int px = o.x + bounds.getX() + x, py = o.y + bounds.getY() + y;
      // A plate may reach past the picture, and setPixelColour does not clip.
      if (px < 0 || py < 0 || px >= image.getWidth() || py >= image.getHeight()) continue;
      // Edges are judged on the mask without its corners, so they follow the rounded outline. The
      // shaded test comes first: a pixel on both kinds of edge, as in a strip one pixel high, is
      // shaded. Only inner pixels get grain, and px / 29 passes the same value for 29 pixels in a
      // row, which draws it out into horizontal dashes.
      juce::Colour c = p.plate;
      if (!inside(x, y + 1) || !inside(x + 1, y))
        c = p.plateShadow;
      else if (!inside(x, y - 1) || !inside(x - 1, y))
        c = p.plateLight;
      else
        c = ArtDraw::shade(c, 0.012f * ArtDraw::grain(px / 29, py, seed));
      data.setPixelColour(px, py, c);
    }
}

// Draws in panel coordinates but reports in the picture's, so g must already have its origin at o
// or print and report disagree. A row for which ScaleGeometry has no scale is neither drawn nor
// reported.
void printScale(juce::Graphics& g, const WidgetRow& r, juce::Point<int> o, const Palette& p,
                ArtReport& report, const std::string& picture) {
  const std::optional<ScaleGeometry> scale = ScaleGeometry::of(r);
  if (!scale) return;
  g.saveState();
  // Keeps marks and slot rim within the row's own bounds. The saved state is restored below, or
  // this clip would also cut off the rows drawn after it.
  g.reduceClipRegion(ArtDraw::toJuce(r.bounds));
  g.setColour(p.ink.withAlpha(r.kind == Kind::Slider ? 0.85f : 0.9f));
  for (const ScaleGeometry::Mark& m : scale->marks) g.drawLine(m.from.x, m.from.y, m.to.x, m.to.y, m.thickness);
  if (!scale->slot.isEmpty()) {
    g.setColour(p.slotRim);
    // The rim is the slot grown by half a pixel, its radius grown by as much so that both curves
    // share a centre. The slot must be filled second, leaving only that edge of the rim visible.
    g.fillRoundedRectangle(scale->slot.expanded(0.5f), scale->slotRadius + 0.5f);
    g.setColour(p.slot);
    g.fillRoundedRectangle(scale->slot, scale->slotRadius);
  }
  g.restoreState();
  report.scale(picture, scale->box.translated(o.x, o.y), r.id);
  if (r.kind != Kind::Slider) return;
  // Gives the picture pixel that holds a point: (10.5, 12.5) with o = (0, 27) becomes (10, 39).
  // floor rounds down for negative values too, where a plain cast would round towards zero.
  auto pixel = [o](juce::Point<float> c) {
    return juce::Point<int>(static_cast<int>(std::floor(c.x)) + o.x, static_cast<int>(std::floor(c.y)) + o.y);
  };
  report.track(picture, pixel(scale->low), pixel(scale->high), r.id);
}

// The row's bounds give the backing and the centre, while the ring and hole have fixed sizes and
// metal colours that are the same in every skin.
void printSocket(juce::Graphics& g, const WidgetRow& r, juce::Point<int> o, const Palette& p,
                 ArtReport& report, const std::string& picture) {
  const juce::Rectangle<float> box = ArtDraw::toFloat(r.bounds);
  const bool output = r.kind == Kind::Output;
  // The backing must lie under the ring. Insetting the second fill by one pixel leaves the first
  // as a border, and its radius shrinks from 3.5 to 2.5 to match.
  if (output) {
    g.setColour(p.outputEdge);
    g.fillRoundedRectangle(box, 3.5f);
    g.setColour(p.outputBacking);
    g.fillRoundedRectangle(box.reduced(1.0f), 2.5f);
  }
  const juce::Point<float> c = box.getCentre();
  // The nut: a bevelled metal ring around the hole.
  const float nut = 7.6f;
  // Discs are painted from the largest to the smallest, each covering the middle of the one
  // before. Radii of 8.4, 7.6, 5.4 and 3.9 leave rings 0.8, 2.2 and 1.5 wide around the hole.
  g.setColour(juce::Colour(0xff2a2c30));
  g.fillEllipse(c.x - nut - 0.8f, c.y - nut - 0.8f, 2 * (nut + 0.8f), 2 * (nut + 0.8f));
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd9dce0), c.x - nut, c.y - nut,
                                         juce::Colour(0xff5b6067), c.x + nut, c.y + nut, false));
  g.fillEllipse(c.x - nut, c.y - nut, 2 * nut, 2 * nut);
  // This gradient runs from dark to light, against the one before it, so the inner ring looks
  // sunken where the outer one looks raised.
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff70757c), c.x - 5, c.y - 5,
                                         juce::Colour(0xffb8bcc2), c.x + 5, c.y + 5, false));
  g.fillEllipse(c.x - 5.4f, c.y - 5.4f, 10.8f, 10.8f);
  g.setColour(juce::Colour(0xff050506));
  g.fillEllipse(c.x - 3.9f, c.y - 3.9f, 7.8f, 7.8f);
  report.socket(picture, ArtDraw::toJuce(r.bounds).translated(o.x, o.y), output, r.id);
}

// There is no default case, so a compiler can warn when a new Kind is missing here; such a kind
// would be reported with an empty name.
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Knob: return "knob";
    case Kind::Slider: return "slider";
    case Kind::Switch: return "switch";
    case Kind::KickButton: return "kick";
    case Kind::Lamp: return "lamp";
    case Kind::Button: return "button";
    case Kind::Input: return "input";
    case Kind::ModulationInput: return "modulation-input";
    case Kind::Output: return "output";
    case Kind::CurveView: return "curve-view";
    case Kind::HitZone: return "hit-zone";
    case Kind::Door: return "door";
    case Kind::KeyboardView: return "keyboard";
    case Kind::Panel: return "panel";
  }
  return "";
}

// Where the editor draws a row over the picture: the keyboard within its printed bed.
void reportControl(const WidgetRow& r, juce::Point<int> o, ArtReport& report, const std::string& picture) {
  const Rect drawn = r.kind == Kind::KeyboardView ? keybedRect(r.bounds) : r.bounds;
  report.control(picture, ArtDraw::toJuce(drawn).translated(o.x, o.y), kindName(r.kind), r.module);
}

// The grip below a trap door: a tab with three ridges, which the door's hit zone covers.
void printHandle(juce::Graphics& g, const WidgetRow& r, const Palette& p) {
  // The three pixels trimmed at the bottom leave room within the row for the shadow, which is the
  // tab moved down by one.
  const juce::Rectangle<float> tab = ArtDraw::toFloat(r.bounds).reduced(2.0f, 0.0f).withTrimmedBottom(3.0f);
  g.setColour(p.plateShadow);
  g.fillRoundedRectangle(tab.translated(0.0f, 1.0f), 3.0f);
  g.setColour(p.door);
  g.fillRoundedRectangle(tab, 3.0f);
  g.setColour(p.doorLight);
  g.drawRoundedRectangle(tab.reduced(0.5f), 2.5f, 1.0f);
  for (int i = 0; i < 3; ++i) {
    // The half pixel centres a line one pixel thick on a single row. With the tab's top at 100 the
    // dark lines fill rows 107, 110 and 113, each with a light line in the row below and a bare
    // row before the next.
    const float y = std::floor(tab.getY()) + 7.5f + 3.0f * i;
    g.setColour(p.doorShadow);
    g.drawLine(tab.getX() + 4.0f, y, tab.getRight() - 4.0f, y, 1.0f);
    g.setColour(p.doorLight);
    g.drawLine(tab.getX() + 4.0f, y + 1.0f, tab.getRight() - 4.0f, y + 1.0f, 1.0f);
  }
}

// A faint grid under the small curve view, which shows it through its veil.
void printGraticule(juce::Graphics& g, const WidgetRow& r, const Palette& p) {
  const juce::Rectangle<float> box = ArtDraw::toFloat(r.bounds);
  g.setColour(p.slot);
  g.fillRect(box);
  g.setColour(p.ink.withAlpha(0.35f));
  // Nine lines make ten columns and seven make eight rows; the box's own edges get none. The
  // middle line of each set, 5 and 4, is the heavier one.
  for (int i = 1; i < 10; ++i) {
    const float x = std::floor(box.getX() + box.getWidth() * i / 10.0f) + 0.5f;
    g.drawLine(x, box.getY(), x, box.getBottom(), i == 5 ? 1.0f : 0.6f);
  }
  for (int i = 1; i < 8; ++i) {
    const float y = std::floor(box.getY() + box.getHeight() * i / 8.0f) + 0.5f;
    g.drawLine(box.getX(), y, box.getRight(), y, i == 4 ? 1.0f : 0.6f);
  }
}

// The bed the keys lie in: a dark frame with a strip of felt behind the keys.
void printKeybed(juce::Graphics& g, const WidgetRow& r) {
  const juce::Rectangle<float> keys = ArtDraw::toFloat(r.bounds);
  const juce::Rectangle<float> bed = ArtDraw::toFloat(keybedRect(r.bounds));
  g.setColour(juce::Colour(0xff0d0d0e));
  g.fillRoundedRectangle(bed, 4.0f);
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xff6a1a16), 0, bed.getY(),
                                         juce::Colour(0xff3c0e0c), 0, keys.getY(), false));
  // The felt ends exactly at the keys' top edge and stands out two pixels at either side.
  g.fillRect(keys.getX() - 2.0f, keys.getY() - 5.0f, keys.getWidth() + 4.0f, 5.0f);
  g.setColour(juce::Colour(0xff2a2a2d));
  // Inset by half a pixel, a one-pixel outline lies wholly inside the bed, and the radius drops
  // from 4 to 3.5 with it.
  g.drawRoundedRectangle(bed.reduced(0.5f), 3.5f, 1.0f);
}

}  // namespace

PanelPrinter::PanelPrinter(const ArtFonts& fonts) : fonts_(fonts) {
  // A legend or title without room does not stop this: the failure is noted in the plan, and the
  // panel is still painted with what was placed.
  for (PanelId panel : kPanels) plans_.push_back(planPanel(panel, fonts));
}

juce::Image PanelPrinter::background(int skin, ArtReport& report, const std::string& picture) const {
  const Palette& p = palette(skin);
  juce::Image image(juce::Image::ARGB, kBackgroundSize.width, kBackgroundSize.height, true);
  {
    juce::Graphics g(image);
    g.fillAll(p.base);
  }
  // The grain goes on before the strips and panels, so they cover it. The braces end each Graphics
  // before the image itself is handed to code that works on it directly.
  ArtDraw::brush(image, image.getBounds(), p.grain, 11 + skin);
  {
    juce::Graphics g(image);
    printToolbarStrip(g, skin, report, picture);
    // The badge keeps to the rows the top page scrolls away, so that page shows none of it.
    printBadgeStrip(g, {0, kToolbarHeight, kBackgroundSize.width, kTopPageScroll}, skin, report, picture);
  }
  for (const PanelPlan& plan : plans_) printPanel(image, plan, skin, report, picture);
  // Grooves between the panels.
  juce::Graphics g(image);
  // Drawn after all panels so that no plate covers a groove. Its dark row is the last one above
  // the panel, y - 1, and its light row the panel's first, y.
  for (PanelId panel : {PanelId::Sequencer, PanelId::Keyboard}) {
    const int y = origin(panel).y;
    g.setColour(p.plateShadow);
    g.fillRect(0, y - 1, kBackgroundSize.width, 1);
    g.setColour(p.plateLight.withAlpha(0.6f));
    g.fillRect(0, y, kBackgroundSize.width, 1);
  }
  return image;
}

void PanelPrinter::printPanel(juce::Image& image, const PanelPlan& plan, int skin,
                              ArtReport& report, const std::string& picture) const {
  const Palette& p = palette(skin);
  const juce::Point<int> o = origin(plan.panel);
  for (const Plate& plate : plan.plates) {
    printPlate(image, plate.area, o, p, 31 + skin);
    // A plate is reported rectangle by rectangle, so an L-shaped one gives several entries with
    // the same module. They include the corner pixels that printPlate leaves bare.
    for (const auto& r : plate.area) report.plate(picture, r.translated(o.x, o.y), plate.module);
  }
  juce::Graphics g(image);
  g.saveState();
  // Lets the rows draw in panel coordinates. It must be undone before the texts, which get o
  // passed to them and would otherwise be shifted twice.
  g.setOrigin(o);
  for (const WidgetRow& r : panelRows(plan.panel)) {
    switch (r.kind) {
      case Kind::Slider:
      case Kind::Knob: printScale(g, r, o, p, report, picture); break;
      case Kind::Input:
      case Kind::Output:
        // A connector whose style has a bitmap gets no printed socket. The style is used as an
        // index, so it must lie within connectorStyles().
        if (connectorStyles()[static_cast<size_t>(r.style)].bitmap == kNoBitmap)
          printSocket(g, r, o, p, report, picture);
        break;
      case Kind::HitZone:
        // A hit zone is printed differently by panel: here it gets a door's grip, on the keyboard
        // panel the badge, which waits until the origin is restored.
        if (plan.panel == PanelId::Synthesizer) printHandle(g, r, p);
        break;
      case Kind::CurveView: printGraticule(g, r, p); break;
      case Kind::KeyboardView: printKeybed(g, r); break;
      default: break;
    }
    // Reached for every row, including kinds for which the switch prints nothing, so the report
    // lists all the panel's controls.
    reportControl(r, o, report, picture);
  }
  g.restoreState();
  // Texts in the picture's coordinates, so that the report records where they lie.
  for (const WidgetRow& r : panelRows(plan.panel))
    if (r.kind == Kind::HitZone && plan.panel == PanelId::Keyboard)
      printBadge(g, ArtDraw::toJuce(r.bounds).translated(o.x, o.y), skin, report, picture);
  for (const PrintedText& t : plan.texts) {
    if (t.role == PrintedText::Role::Title) {
      // The planner has already padded a title's box by 3 pixels at each side and 2 above and
      // below, so letters of 40 by 8 get a tab of 46 by 12. The tab is filled before the letters
      // go on it.
      const juce::Rectangle<int> tab = t.box.translated(o.x, o.y);
      g.setColour(p.accent);
      g.fillRoundedRectangle(tab.toFloat(), 2.0f);
      report.tab(picture, tab, t.module);
      ArtDraw::printed(g, t, o, p.accentInk, report, picture);
      continue;
    }
    ArtDraw::printed(g, t, o, p.ink, report, picture);
  }
}

void PanelPrinter::printToolbarStrip(juce::Graphics& g, int skin, ArtReport& report,
                                     const std::string& picture) const {
  const Palette& p = palette(skin);
  const juce::Rectangle<float> strip(0, 0, static_cast<float>(kBackgroundSize.width), kToolbarHeight);
  g.setGradientFill(juce::ColourGradient(ArtDraw::shade(p.strip, 0.08f), 0, 0,
                                         ArtDraw::shade(p.strip, -0.2f), 0, kToolbarHeight, false));
  g.fillRect(strip);
  g.setColour(ArtDraw::shade(p.strip, -0.5f));
  g.fillRect(0, kToolbarHeight - 1, kBackgroundSize.width, 1);
  for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()})
    for (const ToolbarRow& r : list) report.control(picture, ArtDraw::toJuce(r.rect()), "toolbar", std::to_string(r.tag));
  // A sunken bezel around every field that shows the display glass.
  for (const ToolbarRow& r : toolbarControls()) {
    if (r.bitmap != 134) continue;
    const juce::Rectangle<float> f(static_cast<float>(r.left), static_cast<float>(r.top),
                                   static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
    g.setColour(ArtDraw::shade(p.strip, -0.6f));
    // The bezel lies just outside the field: for columns 100 to 149 and rows 5 to 20, dark goes on
    // row 4 and column 99, light on row 21 and column 150. Light comes last and so takes the two
    // corners where they meet.
    g.fillRect(f.getX() - 1.0f, f.getY() - 1.0f, f.getWidth() + 2.0f, 1.0f);
    g.fillRect(f.getX() - 1.0f, f.getY() - 1.0f, 1.0f, f.getHeight() + 2.0f);
    g.setColour(ArtDraw::shade(p.strip, 0.25f));
    g.fillRect(f.getX() - 1.0f, f.getBottom(), f.getWidth() + 2.0f, 1.0f);
    g.fillRect(f.getRight(), f.getY() - 1.0f, 1.0f, f.getHeight() + 2.0f);
  }
  // Labels in the gaps before the small menus they name.
  struct Label {
    const char* text;
    int tag;  // the control the label stands before
  };
  // Each tag must belong to a toolbar row, because the row found is used directly for its left
  // edge.
  for (const Label& l : {Label{"MIDI", 264}, Label{"POLY", 254}, Label{"SKIN", 266}}) {
    const ToolbarRow* menu = findToolbarRow(l.tag);
    // The gap ends at the menu; it starts after whatever stands before it.
    int start = 0;
    // Finds the rightmost edge that does not pass the menu's left one. With the menu at 400 and
    // edges at 310, 352 and 430, start is 352; with nothing before the menu it stays 0.
    for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()})
      for (const ToolbarRow& r : list)
        if (r.right <= menu->left && r.right > start) start = r.right;
    // One pixel stays free at each end: from 352 to 400 the gap starts at 353 and is 46 wide. The
    // height leaves out the strip's dark bottom row.
    const juce::Rectangle<float> gap(start + 1.0f, 0, menu->left - start - 2.0f, kToolbarHeight - 1.0f);
    ArtDraw::centredText(g, fonts_.regular(ArtFonts::kMinCapHeight).withHorizontalScale(0.9f), l.text,
                         gap, p.stripInk, report, picture, "label");
  }
}

void PanelPrinter::printBadgeStrip(juce::Graphics& g, juce::Rectangle<int> area, int skin,
                                   ArtReport& report, const std::string& picture) const {
  const Palette& p = palette(skin);
  const juce::Rectangle<float> a = area.toFloat();
  g.setColour(p.plateShadow);
  g.fillRect(a.getX(), a.getBottom() - 1, a.getWidth(), 1.0f);
  // Word mark at the left, the instrument's description beside it, a rule to the right edge.
  const juce::Font mark = fonts_.bold(16.0f).withExtraKerningFactor(0.12f);
  // Each piece is placed from the rectangle returned for the text before it, so the calls must
  // keep their order and a wider word pushes the rest to the right.
  const juce::Rectangle<int> word =
      ArtDraw::centredText(g, mark, "KORVANA", {40.0f, a.getY() + 4.0f, 140.0f, a.getHeight() - 8.0f},
                           p.ink, report, picture, "badge");
  const juce::Rectangle<float> tab(static_cast<float>(word.getRight() + 8), word.getY() - 3.0f, 30.0f,
                                   word.getHeight() + 6.0f);
  g.setColour(p.accent);
  g.fillRoundedRectangle(tab, 3.0f);
  ArtDraw::centredText(g, fonts_.bold(12.0f), "V2", tab, p.accentInk, report, picture, "badge");
  const juce::Rectangle<int> line =
      ArtDraw::centredText(g, fonts_.regular(ArtFonts::kMinCapHeight).withExtraKerningFactor(0.25f),
                           "SEMI-MODULAR SYNTHESIZER",
                           {tab.getRight() + 14.0f, a.getY(), 220.0f, a.getHeight()}, p.ink, report,
                           picture, "badge");
  g.setColour(p.accent);
  // The rule takes what is left up to 40 pixels before the edge: with the text ending at 460 in a
  // strip 1000 wide, it starts at 474 and is 486 long.
  g.fillRect(static_cast<float>(line.getRight() + 14), std::floor(a.getCentreY()), a.getRight() - 40.0f - (line.getRight() + 14), 2.0f);
}

// The area is in picture coordinates, so g must have no panel origin set.
void PanelPrinter::printBadge(juce::Graphics& g, juce::Rectangle<int> area, int skin,
                              ArtReport& report, const std::string& picture) const {
  const Palette& p = palette(skin);
  const juce::Rectangle<float> a = area.toFloat();
  g.setColour(p.plateShadow);
  g.fillRoundedRectangle(a.translated(1.0f, 1.0f), 4.0f);
  g.setColour(p.accent);
  g.fillRoundedRectangle(a, 4.0f);
  // The word gets the upper 58 percent and the second text the rest, each kept 3 pixels off the
  // outer edge: a badge 50 high splits into 3 to 29 and 29 to 47.
  ArtDraw::centredText(g, fonts_.bold(9.0f).withExtraKerningFactor(0.08f), "KORVANA",
                       a.withTrimmedBottom(a.getHeight() * 0.42f).withTrimmedTop(3.0f), p.accentInk,
                       report, picture, "badge");
  ArtDraw::centredText(g, fonts_.bold(ArtFonts::kMinCapHeight), "V2",
                       a.withTrimmedTop(a.getHeight() * 0.58f).withTrimmedBottom(3.0f), p.accentInk,
                       report, picture, "badge");
}
