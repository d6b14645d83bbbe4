#include "tools/korvana-artgen/PrintPlan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "tools/korvana-artgen/ArtDraw.h"
#include "tools/korvana-artgen/ScaleGeometry.h"

using namespace EditorLayout;

namespace {

constexpr float kLegendCap = ArtFonts::kMinCapHeight;
constexpr float kLegendScales[] = {0.92f, 0.84f, 0.76f, 0.68f, 0.6f};
constexpr float kTitleCaps[] = {8.0f, 7.0f};
constexpr float kTitleScales[] = {1.0f, 0.9f, 0.8f};
constexpr int kPlatePad = 4;     // plate around controls and texts
constexpr int kPlateMargin = 4;  // plate every text keeps around it, the plate's shaded edge included
constexpr int kTabPadX = 3;      // a title's tab around its letters
constexpr int kTabPadY = 2;
constexpr int kFarthestFill = 140;  // widest gap a plate bridges between two of its parts
// Clearances of a text (its ink, or a title's tab), in empty pixels.
constexpr int kJackGap = 3;      // from a jack's socket, above or below it
constexpr int kJackSideGap = 2;  // beside it
constexpr int kScaleGap = 3;     // from a fader's slot and ticks, a knob's ticks
constexpr int kControlGap = 2;   // from any other control or zone
constexpr int kTextGapX = 4;     // from another text beside it
constexpr int kTextGapY = 3;     // from another text above or below it
constexpr int kTitleReach = 8;   // how much further than the nearest row a title may move off
constexpr int kTitleAlign = 16;  // furthest a title moves to line up with others
constexpr int kTitleView = 10;   // a title keeps below its module's print this far to either side
constexpr int kReservationTries = 40;  // places a reserved title tries for its module's legends' sake

// A text laid out with its ink box's top-left at the origin.
struct Shape {
  std::string text;
  juce::Font font;
  juce::Point<float> penOffset;  // pen position relative to the ink box's top-left
  float width = 0, height = 0;
  bool icon = false;
};

Shape shape(const std::string& text, const juce::Font& font) {
  if (isPictogram(text)) return {text, font, {0, 0}, kPictogramSize.x, kPictogramSize.y, true};
  const auto ink = ArtFonts::inkBounds(font, juce::String(text));
  return {text, font, {-ink.getX(), -ink.getY()}, ink.getWidth(), ink.getHeight(), false};
}

// The text placed with its ink box's top-left near (x, y): the baseline on a pixel edge, so that
// capitals start and end on pixel rows.
PrintedText place(const Shape& s, float x, float y, PrintedText::Role role) {
  const float penX = s.icon ? std::round(x) : std::round((x + s.penOffset.x) * 2.0f) / 2.0f;
  const float penY = std::round(y + s.penOffset.y);
  PrintedText t;
  t.text = s.text;
  t.font = s.font;
  t.pen = {penX, penY};
  t.ink = {penX - s.penOffset.x, penY - s.penOffset.y, s.width, s.height};
  t.role = s.icon ? PrintedText::Role::Pictogram : role;
  t.box = ArtFonts::inkPixels(t.ink);
  if (role == PrintedText::Role::Title) t.box = t.box.expanded(kTabPadX, kTabPadY);
  return t;
}

enum class Side { Below, Above, Left, Right, Between };

bool isJack(Kind k) { return k == Kind::Input || k == Kind::Output || k == Kind::ModulationInput; }

// A rectangle no text may come nearer than `gapX` pixels beside it and `gapY` above or below.
struct KeepOut {
  juce::Rectangle<int> rect;
  int gapX, gapY;
  bool blocks(juce::Rectangle<int> box) const { return rect.expanded(gapX, gapY).intersects(box); }
};

class Planner {
 public:
  Planner(PanelId panel, const ArtFonts& fonts) : panel_(panel), fonts_(fonts) {
    plan_.panel = panel;
    const Rect b = panelBounds(panel);
    area_ = {0, 0, b.width, b.height};
    for (const WidgetRow& r : panelRows(panel)) {
      if (r.kind == Kind::Door) {
        doors_.push_back(ArtDraw::toJuce(r.bounds));
        continue;
      }
      if (r.kind == Kind::Panel) continue;
      const Rect drawn = r.kind == Kind::KeyboardView ? keybedRect(r.bounds) : r.bounds;
      if (isJack(r.kind))
        keepOut_.push_back({ArtDraw::toJuce(drawn), kJackSideGap, kJackGap});
      else
        keepOut_.push_back({ArtDraw::toJuce(drawn), kControlGap, kControlGap});
      if (const auto scale = ScaleGeometry::of(r)) keepOut_.push_back({scale->box, kScaleGap, kScaleGap});
      if (r.module[0] == '\0') continue;
      if (r.kind != Kind::HitZone) {
        controls_[r.module].add(ArtDraw::toJuce(r.bounds));
        drawn_[r.module].add(drawnArea(r));
      }
      if (std::find(modules_.begin(), modules_.end(), r.module) == modules_.end()) {
        modules_.push_back(r.module);
        moduleDoor_[r.module] = doorOf(r);
      }
    }
  }

  PanelPlan run() {
    measureBodies();
    placeAll();
    buildPlates();
    return std::move(plan_);
  }

 private:
  // The pixels a control draws on: a vertical fader leaves its outermost columns bare (its ticks
  // and cap stop short of them), which a neighbour's plate may take.
  static juce::Rectangle<int> drawnArea(const WidgetRow& r) {
    const juce::Rectangle<int> bounds = ArtDraw::toJuce(r.bounds);
    if (r.kind != Kind::Slider || sliderStyles()[static_cast<size_t>(r.style)].horizontal) return bounds;
    const juce::Rectangle<int> scale = ScaleGeometry::fader(r).box;
    return bounds.withX(scale.getX()).withWidth(scale.getWidth());
  }

  static int doorOf(const WidgetRow& r) {
    if (r.lists & kLeftDoorList) return 0;
    if (r.lists & kTrackingDoorList) return 1;
    return -1;
  }

  // Whether a text's box (its ink, or a title's tab) may be printed for a module; `self`, a text
  // already placed that moves, does not count.
  bool fits(juce::Rectangle<int> box, const std::string& module, int door,
            const PrintedText* self = nullptr) const {
    if (!clearOfPanel(box, module, door)) return false;
    return std::none_of(plan_.texts.begin(), plan_.texts.end(),
                        [&](const PrintedText& t) { return &t != self && blocks(t, box, module); });
  }

  // Clear of the panel's edges and doors, of every control and scale, and of other modules'
  // controls by the plate it needs.
  bool clearOfPanel(juce::Rectangle<int> box, const std::string& module, int door) const {
    const juce::Rectangle<int> held = box.expanded(kPlateMargin);  // the plate it needs around it
    if (!area_.contains(held)) return false;
    if (door >= 0) {
      // Under a trap door the plate ends at the door's rectangle.
      if (!doors_[static_cast<size_t>(door)].contains(held)) return false;
    } else {
      for (const auto& d : doors_)
        if (d.expanded(2).intersects(held)) return false;
    }
    for (const KeepOut& k : keepOut_)
      if (k.blocks(box)) return false;
    // Other modules' controls stay off the plate it needs.
    for (const auto& [name, list] : drawn_)
      if (name != module && list.intersects(held)) return false;
    return true;
  }

  // Whether a text already placed keeps `box` out: too near; of another module and leaving no
  // pixel of background between their plates' margins; or its module's title, which no legend
  // of the module may pass near the title's columns.
  bool blocks(const PrintedText& t, juce::Rectangle<int> box, const std::string& module) const {
    if (t.box.expanded(kTextGapX, kTextGapY).intersects(box)) return true;
    if (t.module != module) return t.box.expanded(kPlateMargin).intersects(box.expanded(kPlateMargin + 1));
    if (t.role != PrintedText::Role::Title || box.getRight() <= t.box.getX() - kTitleView ||
        box.getX() >= t.box.getRight() + kTitleView)
      return false;
    return titleBelow_.at(module) ? box.getBottom() > t.box.getY() : box.getY() < t.box.getBottom();
  }

  void add(PrintedText t, const std::string& module, int request = -1) {
    t.module = module;
    plan_.texts.push_back(std::move(t));
    requestOf_.push_back(request);
  }

  // One legend to print: its text and module, the rectangles of the rows it labels, the sides it
  // may go, in order, and how many rows of text away from them it may move. With `sideFirst` it
  // keeps to the first side, as narrow as it must, before it tries another.
  struct Request {
    std::string text;
    std::string module;
    std::vector<juce::Rectangle<int>> members;
    std::vector<Side> sides;
    int rows = 1;
    int door = -1;
    bool sideFirst = false;
    bool stack = false;  // a fader, whose legend a stack of like faders lists before them
  };

  // Where a text may go around the rows it labels, in one row of text, in order of preference: one
  // line of places, shifted along the side, for each side and distance.
  static std::vector<std::vector<juce::Point<float>>> candidates(const std::vector<juce::Rectangle<int>>& members,
                                                                 const Shape& s, const std::vector<Side>& sides,
                                                                 int row) {
    juce::Rectangle<int> span = members.front();
    for (const auto& m : members) span = span.getUnion(m);
    std::vector<std::vector<juce::Point<float>>> lines;
    const float cx = span.getX() + span.getWidth() / 2.0f - s.width / 2.0f;
    const float cy = span.getY() + span.getHeight() / 2.0f - s.height / 2.0f;
    const float step = row * (s.height + static_cast<float>(kTextGapY));
    for (int gap : {kControlGap, kJackGap, 4, 5, 6}) {
      for (Side side : sides) {
        std::vector<juce::Point<float>>& out = lines.emplace_back();
        if (side == Side::Below || side == Side::Above) {
          const float y = side == Side::Below ? span.getBottom() + gap + step : span.getY() - gap - s.height - step;
          for (int shift = 0; shift <= 8; ++shift) {
            out.push_back({cx - static_cast<float>(shift), y});
            if (shift > 0) out.push_back({cx + static_cast<float>(shift), y});
          }
        } else if (side == Side::Between) {
          if (row > 0 || gap != kControlGap || members.size() != 2) continue;
          const auto& upper = members[0].getY() < members[1].getY() ? members[0] : members[1];
          const auto& lower = members[0].getY() < members[1].getY() ? members[1] : members[0];
          const float y = (upper.getBottom() + lower.getY()) / 2.0f - s.height / 2.0f;
          for (float dy : {0.0f, -0.5f, 0.5f})
            for (float shift : {0.0f, -2.0f, 2.0f, -4.0f, 4.0f}) out.push_back({cx + shift, y + dy});
        } else if (row == 0) {
          const float x = side == Side::Left ? span.getX() - gap - s.width : span.getRight() + gap + 0.0f;
          for (float shift : {0.0f, -1.0f, 1.0f, -2.0f, 2.0f, -3.0f, 3.0f}) out.push_back({x, cy + shift});
        }
      }
    }
    return lines;
  }

  // Calls `f` with every place of the request in order of preference until it returns true: the
  // nearest row of text first, full width before narrower letters.
  template <typename F>
  bool forEachPlace(const Request& q, const std::vector<Side>& sides, const std::vector<float>& scales, F&& f) const {
    if (q.sideFirst && sides.size() > 1) {
      for (Side side : sides)
        if (forEachPlace(q, {side}, scales, f)) return true;
      return false;
    }
    for (int row = 0; row < q.rows; ++row) {
      for (float scale : scales) {
        const Shape s = shape(q.text, fonts_.regular(kLegendCap).withHorizontalScale(scale));
        for (const auto& line : candidates(q.members, s, sides, row)) {
          std::vector<PrintedText> places;
          for (juce::Point<float> p : line) places.push_back(place(s, p.x, p.y, PrintedText::Role::Legend));
          if (siblings_ == SiblingPlaces::Nearest) {
            for (const PrintedText& t : places)
              if (f(t)) return true;
            continue;
          }
          // Along one line, the places that keep the plate beside the text within the module's
          // body come first: the text then pushes no bump of plate out towards its neighbours.
          for (const PrintedText& t : places)
            if (withinBody(t.box, q.module) && f(t)) return true;
          if (siblings_ == SiblingPlaces::InBody) continue;
          for (const PrintedText& t : places)
            if (!withinBody(t.box, q.module) && f(t)) return true;
        }
        if (s.icon) break;  // a pictogram has one size
      }
    }
    return false;
  }

  bool placeRequest(int id, const std::vector<Side>& sides, const std::vector<float>& scales) {
    const Request& q = requests_[static_cast<size_t>(id)];
    return forEachPlace(q, sides, scales, [&](const PrintedText& t) {
      if (!fits(t.box, q.module, q.door)) return false;
      add(t, q.module, id);
      return true;
    });
  }

  bool placeRequest(int id) {
    const Request& q = requests_[static_cast<size_t>(id)];
    return placeRequest(id, q.sides, {std::begin(kLegendScales), std::end(kLegendScales)});
  }

  // When a legend finds no room, one or two legends already placed may move to let it in: the
  // first place that only they block is taken if they all find another.
  bool placeWithRepair(int id) {
    if (placeRequest(id)) return true;
    const Request& q = requests_[static_cast<size_t>(id)];
    return forEachPlace(q, q.sides, {std::begin(kLegendScales), std::end(kLegendScales)}, [&](const PrintedText& t) {
      if (!clearOfPanel(t.box, q.module, q.door)) return false;
      std::vector<size_t> blockers;
      for (size_t k = 0; k < plan_.texts.size(); ++k) {
        if (!blocks(plan_.texts[k], t.box, q.module)) continue;
        if (requestOf_[k] < 0 || blockers.size() == 2) return false;
        blockers.push_back(k);
      }
      const auto texts = plan_.texts;
      const auto requestOf = requestOf_;
      std::vector<int> moved;
      for (auto k = blockers.rbegin(); k != blockers.rend(); ++k) {
        moved.push_back(requestOf_[*k]);
        plan_.texts.erase(plan_.texts.begin() + static_cast<std::ptrdiff_t>(*k));
        requestOf_.erase(requestOf_.begin() + static_cast<std::ptrdiff_t>(*k));
      }
      add(t, q.module, id);
      if (std::all_of(moved.begin(), moved.end(), [&](int m) { return placeRequest(m); })) return true;
      plan_.texts = texts;
      requestOf_ = requestOf;
      return false;
    });
  }

  // A line of like controls prints its legends on one side at one size, the first side and the
  // widest letters that hold them all.
  bool placeSiblings(const std::vector<int>& ids, const std::vector<float>& scales) {
    const Request& first = requests_[static_cast<size_t>(ids.front())];
    std::vector<std::pair<Side, float>> order;
    if (first.stack) {
      // A stack of faders lists its legends before them, or else after them, in the widest
      // letters that fit beside them, so that like modules print their stacks alike.
      for (float scale : scales)
        for (Side side : {Side::Left, Side::Right}) order.push_back({side, scale});
      for (Side side : {Side::Above, Side::Below})
        for (float scale : scales) order.push_back({side, scale});
    } else {
      for (Side side : first.sides)
        for (float scale : scales) order.push_back({side, scale});
    }
    // Each legend keeps its plate within the body where they all can; else all take their nearest
    // places, in line.
    for (const auto& [side, scale] : order) {
      for (const SiblingPlaces places : {SiblingPlaces::InBody, SiblingPlaces::Nearest}) {
        const auto texts = plan_.texts;
        const auto requestOf = requestOf_;
        siblings_ = places;
        const bool placed =
            std::all_of(ids.begin(), ids.end(), [&](int id) { return placeRequest(id, {side}, {scale}); });
        siblings_ = SiblingPlaces::None;
        if (placed) return true;
        plan_.texts = texts;
        requestOf_ = requestOf;
      }
    }
    return false;
  }

  std::vector<Side> sidesFor(const WidgetRow& r) const {
    if (r.kind != Kind::Slider) return {Side::Below, Side::Above, Side::Right, Side::Left};
    if (!sliderStyles()[static_cast<size_t>(r.style)].horizontal)
      return {Side::Above, Side::Below, Side::Right, Side::Left};
    // Beside a lone fader the legend goes right wherever it fits, however narrow (a stack of
    // faders: placeSiblings).
    return {Side::Right, Side::Left, Side::Above, Side::Below};
  }

  static bool sameLegend(const WidgetRow& a, const WidgetRow& b) {
    return std::string_view(a.module) == b.module && std::string_view(a.legend) == b.legend;
  }

  // A push button or a switch and the jack it sits on share one legend.
  static bool stacked(const WidgetRow& a, const WidgetRow& b) {
    const juce::Rectangle<int> ra = ArtDraw::toJuce(a.bounds), rb = ArtDraw::toJuce(b.bounds);
    const int overlap = std::min(ra.getRight(), rb.getRight()) - std::max(ra.getX(), rb.getX());
    const int gap = std::max(ra.getY(), rb.getY()) - std::min(ra.getBottom(), rb.getBottom());
    auto small = [](Kind k) { return k == Kind::KickButton || k == Kind::Switch; };
    const bool onJack = (small(a.kind) && isJack(b.kind)) || (small(b.kind) && isJack(a.kind));
    return onJack && overlap * 2 >= std::min(ra.getWidth(), rb.getWidth()) && gap <= 12;
  }

  int request(const WidgetRow& r, const std::vector<size_t>& members, std::vector<Side> sides) {
    const auto rows = panelRows(panel_);
    Request q{r.legend, r.module, {}, std::move(sides), 1, doorOf(r), false};
    for (size_t m : members) q.members.push_back(ArtDraw::toJuce(rows[m].bounds));
    if (members.size() == 1 && r.kind == Kind::Slider) {
      q.rows = 2;
      const SliderStyle& style = sliderStyles()[static_cast<size_t>(r.style)];
      q.sideFirst = style.horizontal;
      q.stack = style.horizontal && !style.clickSteps;
    }
    requests_.push_back(std::move(q));
    return static_cast<int>(requests_.size()) - 1;
  }

  void placeLegends() {
    const auto rows = panelRows(panel_);
    // Sliders first: their legends line up along a row of faders; then jacks, then the rest.
    auto rank = [](Kind k) { return k == Kind::Slider ? 0 : isJack(k) ? 1 : 2; };
    std::vector<size_t> order;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].legend[0] != '\0') order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rank(rows[a].kind) < rank(rows[b].kind); });
    std::vector<bool> done(rows.size(), false);
    // Rows sharing their legend: a stack of two, a column or a line of like controls.
    auto shared = [&](size_t i) {
      const WidgetRow& r = rows[i];
      std::vector<size_t> stack{i}, column{i}, line{i};
      for (size_t j : order) {
        if (j == i || done[j] || !sameLegend(r, rows[j])) continue;
        if (rows[j].kind != r.kind) {
          if (stack.size() == 1 && stacked(r, rows[j])) stack.push_back(j);
        } else if (rows[j].bounds.x == r.bounds.x && rows[j].bounds.width == r.bounds.width) {
          column.push_back(j);
        } else if (rows[j].bounds.y == r.bounds.y && rows[j].bounds.height == r.bounds.height) {
          line.push_back(j);
        }
      }
      return std::vector<std::pair<std::vector<size_t>, std::vector<Side>>>{
          {stack, {Side::Between, Side::Below, Side::Above, Side::Left, Side::Right}},
          {column, {Side::Above, Side::Below}},
          {line, {Side::Above, Side::Below, Side::Left, Side::Right}}};
    };
    for (size_t i : order) {
      if (done[i]) continue;
      const WidgetRow& r = rows[i];
      bool placed = false;
      for (const auto& [members, sides] : shared(i)) {
        if (members.size() < 2 || !placeRequest(request(r, members, sides))) continue;
        for (size_t m : members) done[m] = true;
        placed = true;
        break;
      }
      if (placed) continue;
      // Its siblings: the like controls of its module in line with it, in a row or a column,
      // each with a legend of its own.
      auto alone = [&](size_t j) {
        const auto groups = shared(j);
        return std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.first.size() < 2; });
      };
      auto inLine = [&](const WidgetRow& a, const WidgetRow& b) {
        return (a.bounds.y == b.bounds.y && a.bounds.height == b.bounds.height) ||
               (a.bounds.x == b.bounds.x && a.bounds.width == b.bounds.width);
      };
      // Those in line with it, then the whole grid they form with those in line with any of them;
      // the grid prints alike only where it keeps the widest letters.
      auto siblingsOf = [&](bool grid) {
        std::vector<size_t> found{i};
        for (size_t k = 0; k < (grid ? found.size() : 1); ++k)
          for (size_t j : order)
            if (!done[j] && rows[j].kind == r.kind && std::string_view(rows[j].module) == r.module &&
                std::find(found.begin(), found.end(), j) == found.end() && inLine(rows[j], rows[found[k]]) &&
                alone(j))
              found.push_back(j);
        return found;
      };
      const std::vector<size_t> line = siblingsOf(false), grid = siblingsOf(true);
      auto placeAlike = [&](const std::vector<size_t>& siblings, std::vector<float> scales) {
        std::vector<int> ids;
        for (size_t j : siblings) ids.push_back(request(rows[j], {j}, sidesFor(rows[j])));
        if (siblings.size() < 2 || !placeSiblings(ids, scales)) return false;
        for (size_t j : siblings) done[j] = true;
        return true;
      };
      if (grid.size() > line.size() && placeAlike(grid, {kLegendScales[0]})) continue;
      if (placeAlike(line, {std::begin(kLegendScales), std::end(kLegendScales)})) continue;
      if (!placeWithRepair(request(r, {i}, sidesFor(r)))) {
        crowded_.push_back(ArtDraw::toJuce(r.bounds));
        plan_.failures.push_back(std::string("no room for the legend \"") + r.legend + "\" of " + r.module +
                                 " at " + std::to_string(r.bounds.x) + ", " + std::to_string(r.bounds.y));
      }
      done[i] = true;
    }
  }

  // Places the titles of `modules`, those with the least room beside their title first; returns
  // the modules whose title found no room.
  std::vector<std::string> placeTitles(std::vector<std::string> modules, bool reserving = false) {
    auto slack = [&](const std::string& module) {
      const Shape s = shape(juce::String(module).toUpperCase().toStdString(), fonts_.bold(kTitleCaps[0]));
      return controls_[module].getBounds().getWidth() - s.width;
    };
    std::stable_sort(modules.begin(), modules.end(),
                     [&](const std::string& a, const std::string& b) { return slack(a) < slack(b); });
    std::vector<std::string> failed;
    for (const std::string& module : modules)
      if (!placeTitle(module, reserving)) failed.push_back(module);
    return failed;
  }

  // Below the module first, then above it; the largest letters first, then the nearest place to
  // the module's middle, then the nearest row to its print.
  bool placeTitle(const std::string& module, bool reserving) {
    int skip = reserving ? titleSkips_[module] : 0;  // places a reserved title has given up
    const int door = moduleDoor_[module];
    const juce::Rectangle<int> span = controls_[module].getBounds();
    const std::string title = juce::String(module).toUpperCase().toStdString();
    for (const bool below : {true, false}) {
      for (float cap : kTitleCaps) {
        for (float scale : kTitleScales) {
          const Shape s = shape(title, fonts_.bold(cap).withHorizontalScale(scale));
          const float centred = span.getCentreX() - s.width / 2.0f;
          for (int k = 0; k <= span.getWidth() / 2; ++k) {
            for (int sign : {-1, 1}) {
              if (placeTitleAt(s, module, door, centred + sign * k, below, reserving, skip)) return true;
              if (k == 0) break;
            }
          }
        }
      }
    }
    return false;
  }

  // The title with its letters starting at x, in the nearest row under (or over) the module's
  // print in the columns its tab spans and kTitleView either side. A title reserved before the
  // legends keeps a row of legends' room from the controls.
  bool placeTitleAt(const Shape& s, const std::string& module, int door, float x, bool below, bool reserving,
                    int& skip) {
    const PrintedText probe = place(s, x, 0.0f, PrintedText::Role::Title);
    const int left = probe.box.getX() - kTitleView, right = probe.box.getRight() + kTitleView;
    const juce::Rectangle<int> span = controls_[module].getBounds();
    if (probe.box.getCentreX() < span.getX() || probe.box.getCentreX() >= span.getRight()) return false;
    std::optional<int> edge;
    auto consider = [&](juce::Rectangle<int> r) {
      if (r.getRight() <= left || r.getX() >= right) return;
      const int e = below ? r.getBottom() : r.getY();
      edge = !edge ? e : below ? std::max(*edge, e) : std::min(*edge, e);
    };
    for (const auto& r : controls_[module]) consider(r);
    for (const PrintedText& t : plan_.texts)
      if (t.module == module) consider(t.box);
    if (!edge) return false;
    const int legendRow = kJackGap + static_cast<int>(kLegendCap) + kTextGapY;
    if (reserving) edge = below ? *edge + legendRow : *edge - legendRow;
    const int height = probe.box.getHeight();
    for (int d = 0; d <= kTitleReach + kJackGap; ++d) {
      const int top = below ? *edge + d : *edge - d - height;
      const float inkTop = static_cast<float>(top) + probe.ink.getY() - static_cast<float>(probe.box.getY());
      const PrintedText t = place(s, x, inkTop, PrintedText::Role::Title);
      if (fits(t.box, module, door)) {
        if (skip-- > 0) return false;
        titleBelow_[module] = below;
        add(t, module);
        return true;
      }
    }
    return false;
  }

  // Legends first, then every title below or above its module. Where a title finds no room, it
  // takes its place first, a row of legends away from the controls, and the legends are placed
  // again around it.
  void placeAll() {
    placeLegends();
    std::vector<std::string> early = placeTitles(modules_);
    std::vector<std::string> failed;
    // The titles without room take their places first, with those that lose theirs to them.
    for (size_t round = 0; !early.empty() && round < modules_.size(); ++round) {
      for (int attempt = 0; attempt < kReservationTries; ++attempt) {
        plan_.texts.clear();
        requestOf_.clear();
        requests_.clear();
        plan_.failures.clear();
        titleBelow_.clear();
        crowded_.clear();
        failed = placeTitles(early, true);
        placeLegends();
        // The reserved title nearest each legend without room gives way.
        bool moved = false;
        for (const juce::Rectangle<int>& row : crowded_) {
          const PrintedText* nearest = nullptr;
          for (const PrintedText& t : plan_.texts)
            if (t.role == PrintedText::Role::Title && (!nearest || gap(t.box, row) < gap(nearest->box, row)))
              nearest = &t;
          if (nearest) ++titleSkips_[nearest->module], moved = true;
        }
        if (!moved) break;
      }
      std::vector<std::string> rest;
      for (const std::string& module : modules_)
        if (!titleBelow_.count(module) && std::find(failed.begin(), failed.end(), module) == failed.end())
          rest.push_back(module);
      const std::vector<std::string> lost = placeTitles(rest);
      if (lost.empty()) break;
      early.insert(early.end(), lost.begin(), lost.end());
      failed = lost;
    }
    for (const std::string& module : failed) plan_.failures.push_back("no room for the title of " + module);
    alignTitles();
  }

  // Titles within kTitleAlign rows of each other line up on the outermost one (the lowest of the
  // titles below their modules, the highest of those above), each as far as it can go.
  void alignTitles() {
    for (const PrintedText& anchor : plan_.texts) {
      if (anchor.role != PrintedText::Role::Title) continue;
      const bool below = titleBelow_.at(anchor.module);
      for (PrintedText& t : plan_.texts) {
        const int move = anchor.box.getY() - t.box.getY();
        if (t.role != PrintedText::Role::Title || titleBelow_.at(t.module) != below || move == 0 ||
            (move > 0) != below || std::abs(move) > kTitleAlign)
          continue;
        const juce::Rectangle<int> moved = t.box.translated(0, move);
        if (!fits(moved, t.module, moduleDoor_[t.module], &t)) continue;
        t.pen.y += static_cast<float>(move);
        t.ink.translate(0.0f, static_cast<float>(move));
        t.box = moved;
      }
    }
  }

  // A plate: the module's controls and texts with a margin, bridged across gaps that hold nothing
  // of another module, then cut back where it meets a neighbour's plate; the margin every text
  // keeps stays its module's.
  void buildPlates() {
    const int w = area_.getWidth(), h = area_.getHeight();
    const int count = static_cast<int>(modules_.size());
    std::map<std::string, juce::RectangleList<int>> items = controls_;
    for (const PrintedText& t : plan_.texts) items[t.module].add(t.box);
    std::vector<int> held(static_cast<size_t>(w * h), -1);
    std::vector<std::vector<unsigned char>> masks;
    for (int m = 0; m < count; ++m) {
      const std::string& module = modules_[static_cast<size_t>(m)];
      masks.push_back(plateMask(module, items));
      for (const PrintedText& t : plan_.texts)
        if (t.module == module) fillHeld(held, t.box.expanded(kPlateMargin).getIntersection(area_), m);
    }
    // Where plates meet, each pixel goes to the module whose print is nearest, but for the
    // margins the texts hold; one pixel of background is kept between them.
    std::vector<int> owner(static_cast<size_t>(w * h), -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y * w + x);
        int best = -1, claims = 0;
        for (int m = 0; m < count; ++m)
          if (masks[static_cast<size_t>(m)][at]) best = m, ++claims;
        if (held[at] >= 0 && masks[static_cast<size_t>(held[at])][at]) {
          best = held[at];
        } else if (claims > 1) {
          int bestDistance = 1 << 30;
          for (int m = 0; m < count; ++m) {
            if (!masks[static_cast<size_t>(m)][at]) continue;
            const int d = distance(items[modules_[static_cast<size_t>(m)]], x, y);
            if (d < bestDistance) best = m, bestDistance = d;
          }
        }
        owner[at] = best;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y * w + x);
        const int o = owner[at];
        if (o < 0) continue;
        for (const size_t next : {x + 1 < w ? at + 1 : at, y + 1 < h ? at + static_cast<size_t>(w) : at}) {
          if (next == at || owner[next] < 0 || owner[next] == o) continue;
          // The pixel that no text holds gives way.
          owner[held[at] == o ? next : at] = -1;
          if (owner[at] < 0) break;
        }
      }
    for (int m = 0; m < count; ++m) {
      Plate p;
      p.module = modules_[static_cast<size_t>(m)];
      for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
          while (x < w && owner[static_cast<size_t>(y * w + x)] != m) ++x;
          const int start = x;
          while (x < w && owner[static_cast<size_t>(y * w + x)] == m) ++x;
          if (x > start) p.area.addWithoutMerging({start, y, x - start, 1});
        }
      }
      p.area.consolidate();
      plan_.plates.push_back(std::move(p));
    }
    for (const PrintedText& t : plan_.texts) {
      const int m = static_cast<int>(std::find(modules_.begin(), modules_.end(), t.module) - modules_.begin());
      const juce::Rectangle<int> margin = t.box.expanded(kPlateMargin);
      for (int y = margin.getY(); y < margin.getBottom(); ++y)
        for (int x = margin.getX(); x < margin.getRight(); ++x)
          if (owner[static_cast<size_t>(y * w + x)] != m) {
            plan_.failures.push_back("the plate of " + t.module + " does not hold \"" + t.text + "\"");
            y = margin.getBottom();
            break;
          }
    }
  }

  // The pixels a module's plate may cover: its items with their pad, bridged across gaps that hold
  // nothing of another module, kept to its trap door or off the doors.
  std::vector<unsigned char> plateMask(const std::string& module,
                                       const std::map<std::string, juce::RectangleList<int>>& items) const {
    const int w = area_.getWidth(), h = area_.getHeight();
    std::vector<unsigned char> mask(static_cast<size_t>(w * h), 0), foreign(static_cast<size_t>(w * h), 0);
    for (const auto& [name, list] : items)
      for (const auto& r : list) {
        if (name == module)
          fill(mask, r.expanded(kPlatePad).getIntersection(area_));
        else
          fill(foreign, r.expanded(1).getIntersection(area_));
      }
    for (int pass = 0; pass < 3; ++pass) {
      bridge(mask, foreign, w, h, true);
      bridge(mask, foreign, w, h, false);
    }
    const int door = moduleDoor_.at(module);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = door >= 0 && doors_[static_cast<size_t>(door)].contains(x, y);
        const bool inAnyDoor =
            std::any_of(doors_.begin(), doors_.end(), [&](const auto& d) { return d.expanded(2).contains(x, y); });
        if ((door >= 0 && !inside) || (door < 0 && inAnyDoor)) mask[static_cast<size_t>(y * w + x)] = 0;
      }
    return mask;
  }

  // Each module's body, the plate its controls alone make, as sums over the panel's rectangles
  // from its top-left corner.
  void measureBodies() {
    const int w = area_.getWidth(), h = area_.getHeight();
    for (const std::string& module : modules_) {
      const std::vector<unsigned char> mask = plateMask(module, controls_);
      std::vector<int>& sums = bodies_[module];
      sums.assign(static_cast<size_t>((w + 1) * (h + 1)), 0);
      auto at = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y * (w + 1) + x)]; };
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          at(x + 1, y + 1) = mask[static_cast<size_t>(y * w + x)] + at(x + 1, y) + at(x, y + 1) - at(x, y);
    }
  }

  // Whether the plate a text's box needs beside it lies within its module's body. Above or below,
  // a text may stand out of it: a row of legends over a row of faders makes a lip, not a bump.
  bool withinBody(juce::Rectangle<int> box, const std::string& module) const {
    const juce::Rectangle<int> held = box.expanded(kPlateMargin, 0);
    if (!area_.contains(held)) return false;
    const std::vector<int>& sums = bodies_.at(module);
    const int w1 = area_.getWidth() + 1;
    auto at = [&](int x, int y) { return sums[static_cast<size_t>(y * w1 + x)]; };
    const int x0 = held.getX(), y0 = held.getY(), x1 = held.getRight(), y1 = held.getBottom();
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) == held.getWidth() * held.getHeight();
  }

  // Empty pixels between two rectangles, across the wider of the two gaps.
  static int gap(juce::Rectangle<int> a, juce::Rectangle<int> b) {
    return std::max({a.getX() - b.getRight(), b.getX() - a.getRight(), a.getY() - b.getBottom(),
                     b.getY() - a.getBottom(), 0});
  }

  static int distance(const juce::RectangleList<int>& list, int x, int y) {
    int best = 1 << 30;
    for (const auto& r : list) {
      const int dx = std::max({r.getX() - x, 0, x - (r.getRight() - 1)});
      const int dy = std::max({r.getY() - y, 0, y - (r.getBottom() - 1)});
      best = std::min(best, std::max(dx, dy));
    }
    return best;
  }

  void fill(std::vector<unsigned char>& mask, juce::Rectangle<int> r) const {
    const int w = area_.getWidth();
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x) mask[static_cast<size_t>(y * w + x)] = 1;
  }

  void fillHeld(std::vector<int>& held, juce::Rectangle<int> r, int module) const {
    const int w = area_.getWidth();
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x) held[static_cast<size_t>(y * w + x)] = module;
  }

  // Fills the gaps of each line (rows when horizontal) between two parts of the mask, when the
  // gap is short and crosses nothing of another module.
  static void bridge(std::vector<unsigned char>& mask, const std::vector<unsigned char>& foreign,
                     int w, int h, bool horizontal) {
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    auto at = [&](int line, int i) { return static_cast<size_t>(horizontal ? line * w + i : i * w + line); };
    for (int line = 0; line < lines; ++line) {
      int lastSet = -1;
      for (int i = 0; i < length; ++i) {
        if (!mask[at(line, i)]) continue;
        if (lastSet >= 0 && i - lastSet > 1 && i - lastSet <= kFarthestFill) {
          bool clear = true;
          for (int j = lastSet + 1; j < i && clear; ++j) clear = !foreign[at(line, j)];
          if (clear)
            for (int j = lastSet + 1; j < i; ++j) mask[at(line, j)] = 1;
        }
        lastSet = i;
      }
    }
  }

  PanelId panel_;
  const ArtFonts& fonts_;
  PanelPlan plan_;
  juce::Rectangle<int> area_;
  std::vector<juce::Rectangle<int>> doors_;
  std::vector<KeepOut> keepOut_;  // every control, zone and scale, with its clearance
  std::vector<std::string> modules_;
  std::map<std::string, int> moduleDoor_;
  std::map<std::string, juce::RectangleList<int>> controls_;  // each module's controls
  std::map<std::string, juce::RectangleList<int>> drawn_;     // the pixels they draw on
  std::map<std::string, std::vector<int>> bodies_;            // each module's body, summed
  // While siblings are placed: only places within the body, or only the nearest places.
  enum class SiblingPlaces { None, InBody, Nearest } siblings_ = SiblingPlaces::None;
  std::vector<Request> requests_;
  std::vector<int> requestOf_;  // each text's request, -1 for titles
  std::map<std::string, bool> titleBelow_;  // each placed title's side: below or above its module
  std::map<std::string, int> titleSkips_;   // places each reserved title gave up
  std::vector<juce::Rectangle<int>> crowded_;  // rows whose legend found no room
};

}  // namespace

PanelPlan planPanel(PanelId panel, const ArtFonts& fonts) { return Planner(panel, fonts).run(); }
