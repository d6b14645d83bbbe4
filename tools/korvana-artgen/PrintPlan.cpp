#include "tools/korvana-artgen/PrintPlan.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace EditorLayout;

namespace {

constexpr float kLegendCap = ArtFonts::kMinCapHeight;
constexpr float kLegendScales[] = {0.92f, 0.84f, 0.76f, 0.68f};
constexpr float kTitleCaps[] = {8.0f, 7.0f};
constexpr float kTitleScales[] = {1.0f, 0.9f, 0.8f};
constexpr int kPlatePad = 3;     // plate margin around controls and legends
constexpr int kTabPadX = 3;      // a title's tab around its letters
constexpr int kTabPadY = 2;
constexpr int kFarthestFill = 140;  // widest gap a plate bridges between two of its parts

juce::Rectangle<int> toJuce(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
// The pixels a text's ink touches; edges within a hair of a pixel boundary do not reach over it.
juce::Rectangle<int> outer(const juce::Rectangle<float>& r) {
  return r.reduced(0.02f).getSmallestIntegerContainer();
}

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
  return t;
}

enum class Side { Below, Above, Left, Right, Between };

bool isJack(Kind k) { return k == Kind::Input || k == Kind::Output || k == Kind::ModulationInput; }

class Planner {
 public:
  Planner(PanelId panel, const ArtFonts& fonts) : panel_(panel), fonts_(fonts) {
    plan_.panel = panel;
    const Rect b = panelBounds(panel);
    area_ = {0, 0, b.width, b.height};
    for (const WidgetRow& r : panelRows(panel)) {
      if (r.kind == Kind::Door) {
        doors_.push_back(toJuce(r.bounds));
        continue;
      }
      if (r.kind == Kind::Panel) continue;
      keepOut_.push_back(r.kind == Kind::KeyboardView ? keybedRect(r.bounds) : r.bounds);
      if (r.module[0] == '\0') continue;
      if (r.kind != Kind::HitZone) items_[r.module].add(toJuce(r.bounds));
      if (std::find(modules_.begin(), modules_.end(), r.module) == modules_.end()) {
        modules_.push_back(r.module);
        moduleDoor_[r.module] = doorOf(r);
      }
    }
  }

  PanelPlan run() {
    placeLegends();
    placeTitles();
    buildPlates();
    return std::move(plan_);
  }

 private:
  static int doorOf(const WidgetRow& r) {
    if (r.lists & kLeftDoorList) return 0;
    if (r.lists & kTrackingDoorList) return 1;
    return -1;
  }

  // Whether a box (the ink of a legend, or a title's tab) may be printed for a module.
  bool fits(juce::Rectangle<int> box, const std::string& module, int door) const {
    if (!area_.reduced(1).contains(box)) return false;
    if (door >= 0) {
      if (!doors_[static_cast<size_t>(door)].reduced(2).contains(box)) return false;
    } else {
      for (const auto& d : doors_)
        if (d.expanded(1).intersects(box)) return false;
    }
    const juce::Rectangle<int> margin = box.expanded(1);
    for (const Rect& k : keepOut_)
      if (toJuce(k).intersects(margin)) return false;
    for (const PrintedText& t : plan_.texts)
      if (outer(t.ink).expanded(1).intersects(margin)) return false;
    for (const auto& tab : tabs_)
      if (tab.expanded(1).intersects(margin)) return false;
    // Keep clear of other modules so that a plate edge fits between.
    for (const auto& [name, list] : items_)
      if (name != module && list.intersects(box.expanded(kPlatePad))) return false;
    return true;
  }

  // Where a text may go around `span` (the rows it labels), in order of preference.
  static std::vector<juce::Point<float>> candidates(const std::vector<juce::Rectangle<int>>& members,
                                                    const Shape& s, const std::vector<Side>& sides,
                                                    int rows) {
    juce::Rectangle<int> span = members.front();
    for (const auto& m : members) span = span.getUnion(m);
    std::vector<juce::Point<float>> out;
    const float cx = span.getX() + span.getWidth() / 2.0f - s.width / 2.0f;
    const float cy = span.getY() + span.getHeight() / 2.0f - s.height / 2.0f;
    for (int row = 0; row < rows; ++row) {
      const float step = row * (s.height + 3.0f);
      for (int gap : {2, 1, 3, 4, 5}) {
        for (Side side : sides) {
          if (side == Side::Below || side == Side::Above) {
            const float y = side == Side::Below ? span.getBottom() + gap + step
                                                : span.getY() - gap - s.height - step;
            for (float shift : {0.0f, -2.0f, 2.0f, -4.0f, 4.0f, -6.0f, 6.0f, -8.0f, 8.0f})
              out.push_back({cx + shift, y});
          } else if (side == Side::Between) {
            if (row > 0 || gap != 2 || members.size() != 2) continue;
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
    }
    return out;
  }

  // Tries every place at full width first, then narrower letters. With `sideFirst` it keeps to
  // the first side, as narrow as it must, before it tries another.
  bool placeText(const std::string& text, const std::string& module,
                 const std::vector<juce::Rectangle<int>>& members, const std::vector<Side>& sides,
                 int rows, int door, bool sideFirst = false) {
    if (sideFirst) {
      for (Side side : sides)
        if (placeText(text, module, members, {side}, rows, door)) return true;
      return false;
    }
    for (float scale : kLegendScales) {
      const Shape s = shape(text, fonts_.regular(kLegendCap).withHorizontalScale(scale));
      for (juce::Point<float> p : candidates(members, s, sides, rows)) {
        const PrintedText t = place(s, p.x, p.y, PrintedText::Role::Legend);
        if (fits(outer(t.ink), module, door)) {
          plan_.texts.push_back(t);
          items_[module].add(outer(t.ink));
          return true;
        }
      }
      if (s.icon) break;  // a pictogram has one size
    }
    return false;
  }

  std::vector<Side> sidesFor(const WidgetRow& r) const {
    if (r.kind != Kind::Slider) return {Side::Below, Side::Above, Side::Right, Side::Left};
    if (!sliderStyles()[static_cast<size_t>(r.style)].horizontal)
      return {Side::Above, Side::Below, Side::Right, Side::Left};
    // Beside a fader the legend goes right wherever it fits, however narrow, so that the stacks
    // of faders read alike in every module.
    return {Side::Right, Side::Left, Side::Above, Side::Below};
  }

  static bool sameLegend(const WidgetRow& a, const WidgetRow& b) {
    return std::string_view(a.module) == b.module && std::string_view(a.legend) == b.legend;
  }

  // A push button and its trigger input one above the other share one legend.
  static bool stacked(const WidgetRow& a, const WidgetRow& b) {
    const juce::Rectangle<int> ra = toJuce(a.bounds), rb = toJuce(b.bounds);
    const int overlap = std::min(ra.getRight(), rb.getRight()) - std::max(ra.getX(), rb.getX());
    const int gap = std::max(ra.getY(), rb.getY()) - std::min(ra.getBottom(), rb.getBottom());
    const bool buttonAndJack = (a.kind == Kind::KickButton && isJack(b.kind)) ||
                               (b.kind == Kind::KickButton && isJack(a.kind));
    return buttonAndJack && overlap * 2 >= std::min(ra.getWidth(), rb.getWidth()) && gap <= 12;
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
    for (size_t i : order) {
      if (done[i]) continue;
      const WidgetRow& r = rows[i];
      // Rows sharing the legend: a stack of two, a column or a line of like controls.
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
      const std::pair<const std::vector<size_t>*, std::vector<Side>> groups[] = {
          {&stack, {Side::Between, Side::Below, Side::Above, Side::Left, Side::Right}},
          {&column, {Side::Above, Side::Below}},
          {&line, {Side::Above, Side::Below, Side::Left, Side::Right}},
          {nullptr, sidesFor(r)},
      };
      bool placed = false;
      for (const auto& [members, sides] : groups) {
        if (members && members->size() < 2) continue;
        std::vector<juce::Rectangle<int>> rects;
        for (size_t m : members ? *members : std::vector<size_t>{i}) rects.push_back(toJuce(rows[m].bounds));
        const int textRows = !members && r.kind == Kind::Slider ? 2 : 1;
        const bool fader = r.kind == Kind::Slider && sliderStyles()[static_cast<size_t>(r.style)].horizontal;
        if (placeText(r.legend, r.module, rects, sides, textRows, doorOf(r), !members && fader)) {
          for (size_t m : members ? *members : std::vector<size_t>{i}) done[m] = true;
          placed = true;
          break;
        }
      }
      if (!placed)
        plan_.failures.push_back(std::string("no room for the legend \"") + r.legend + "\" of " +
                                 r.module + " at " + std::to_string(r.bounds.x) + ", " +
                                 std::to_string(r.bounds.y));
      done[i] = true;
    }
  }

  void placeTitles() {
    for (const std::string& module : modules_) {
      const int door = moduleDoor_[module];
      const juce::Rectangle<int> bounds = items_[module].getBounds();
      const std::string title = juce::String(module).toUpperCase().toStdString();
      if (!placeTitle(title, module, bounds, door))
        plan_.failures.push_back("no room for the title of " + module);
    }
  }

  // Above the module first, then ever further down into it and below it, nearest its middle
  // first; smaller and narrower letters only when the full size finds no room.
  bool placeTitle(const std::string& title, const std::string& module, juce::Rectangle<int> bounds,
                  int door) {
    for (float cap : kTitleCaps) {
      for (float scale : kTitleScales) {
        const Shape s = shape(title, fonts_.bold(cap).withHorizontalScale(scale));
        const float cx = bounds.getCentreX() - s.width / 2.0f;
        const int top = -kTabPadY - 3 - static_cast<int>(s.height);
        for (int dy = top; dy < bounds.getHeight() - top; ++dy) {
          for (int k = 0; k <= bounds.getWidth() / 2; k += 2) {
            for (int sign : {-1, 1}) {
              const PrintedText t = place(s, cx + sign * k, bounds.getY() + dy + 0.0f, PrintedText::Role::Title);
              const juce::Rectangle<int> tab = outer(t.ink).expanded(kTabPadX, kTabPadY);
              if (fits(tab, module, door)) {
                plan_.texts.push_back(t);
                tabs_.push_back(tab);
                items_[module].add(tab);
                return true;
              }
              if (k == 0) break;
            }
          }
        }
      }
    }
    return false;
  }

  // A plate: the module's controls, legends and title with a margin, bridged across gaps that
  // hold nothing of another module, then cut back where it meets a neighbour's plate.
  void buildPlates() {
    const int w = area_.getWidth(), h = area_.getHeight();
    const int count = static_cast<int>(modules_.size());
    std::vector<std::vector<unsigned char>> masks(static_cast<size_t>(count),
                                                  std::vector<unsigned char>(static_cast<size_t>(w * h), 0));
    std::vector<unsigned char> foreign(static_cast<size_t>(w * h));
    for (int m = 0; m < count; ++m) {
      const std::string& module = modules_[static_cast<size_t>(m)];
      auto& mask = masks[static_cast<size_t>(m)];
      for (const auto& r : items_[module]) fill(mask, r.expanded(kPlatePad).getIntersection(area_));
      std::fill(foreign.begin(), foreign.end(), 0);
      for (const auto& [name, list] : items_)
        if (name != module)
          for (const auto& r : list) fill(foreign, r.expanded(1).getIntersection(area_));
      for (int pass = 0; pass < 3; ++pass) {
        bridge(mask, foreign, w, h, true);
        bridge(mask, foreign, w, h, false);
      }
      const int door = moduleDoor_[module];
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool inside = door >= 0 && doors_[static_cast<size_t>(door)].reduced(1).contains(x, y);
          const bool inAnyDoor = std::any_of(doors_.begin(), doors_.end(), [&](const auto& d) {
            return d.expanded(2).contains(x, y);
          });
          if ((door >= 0 && !inside) || (door < 0 && inAnyDoor)) mask[static_cast<size_t>(y * w + x)] = 0;
        }
    }
    // Where plates meet, each pixel goes to the module whose print is nearest; one pixel of
    // background is kept between them.
    std::vector<int> owner(static_cast<size_t>(w * h), -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y * w + x);
        int best = -1, claims = 0;
        for (int m = 0; m < count; ++m)
          if (masks[static_cast<size_t>(m)][at]) best = m, ++claims;
        if (claims > 1) {
          int bestDistance = 1 << 30;
          for (int m = 0; m < count; ++m) {
            if (!masks[static_cast<size_t>(m)][at]) continue;
            const int d = distance(items_[modules_[static_cast<size_t>(m)]], x, y);
            if (d < bestDistance) best = m, bestDistance = d;
          }
        }
        owner[at] = best;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int o = owner[static_cast<size_t>(y * w + x)];
        if (o < 0) continue;
        const bool touches = (x + 1 < w && owner[static_cast<size_t>(y * w + x + 1)] >= 0 &&
                              owner[static_cast<size_t>(y * w + x + 1)] != o) ||
                             (y + 1 < h && owner[static_cast<size_t>((y + 1) * w + x)] >= 0 &&
                              owner[static_cast<size_t>((y + 1) * w + x)] != o);
        if (touches) owner[static_cast<size_t>(y * w + x)] = -1;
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
  std::vector<Rect> keepOut_;  // every rectangle no text may cover
  std::vector<std::string> modules_;
  std::map<std::string, int> moduleDoor_;
  std::map<std::string, juce::RectangleList<int>> items_;  // controls, legends and tabs
  std::vector<juce::Rectangle<int>> tabs_;
};

}  // namespace

PanelPlan planPanel(PanelId panel, const ArtFonts& fonts) { return Planner(panel, fonts).run(); }
