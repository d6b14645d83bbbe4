// The print of the three backgrounds against the layout rows and the generator's report: a socket
// under every printed jack, a track under every fader, texts that are readable, cover nothing and
// keep their distances from every drawn thing the report lists (texts, title tabs, plates, scales,
// controls and jacks), plates that hold their texts, titles that sit below their modules, like
// modules printed alike, and a badge that keeps to the rows the top page scrolls away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArtFiles.h"
#include "gui/editor/layout/EditorLayout.h"

using namespace EditorLayout;
using ArtFiles::Pixels;

namespace panel_print_test {

constexpr PanelId kPanels[] = {PanelId::Synthesizer, PanelId::Sequencer, PanelId::Keyboard};

std::string backgroundName(int skin) {
  char name[32];
  std::snprintf(name, sizeof name, "bmp%05d.png", backgroundBitmap(skin));
  return name;
}

const Pixels& background(int skin) {
  static std::map<int, Pixels> cache;
  if (!cache.count(skin)) cache[skin] = ArtFiles::read(ArtFiles::artworkDir() + "/res/" + backgroundName(skin));
  return cache[skin];
}

// Where row coordinates of a panel lie in the background picture.
int offsetY(PanelId panel) { return panelBounds(panel).y + kToolbarHeight; }

bool printedSocket(const WidgetRow& r) {
  return (r.kind == Kind::Input || r.kind == Kind::Output) && connectorStyles()[static_cast<size_t>(r.style)].bitmap == kNoBitmap;
}

TEST(PanelPrint, ASocketLiesUnderEveryJackWithoutAPictureOfItsOwn) {
  int sockets = 0;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const Pixels& p = background(skin);
    ASSERT_TRUE(p.valid());
    double outputCorners = 0, inputCorners = 0;
    int outputs = 0, inputs = 0;
    for (PanelId panel : kPanels)
      for (const WidgetRow& r : panelRows(panel)) {
        if (!printedSocket(r)) continue;
        sockets += skin == 0;
        const int x = r.bounds.x, y = r.bounds.y + offsetY(panel);
        EXPECT_LT(p.luma(x + 9, y + 9), 40) << "hole of jack " << r.id << " in skin " << skin;
        EXPECT_GT(p.luma(x + 9 + 6, y + 9), 70) << "nut of jack " << r.id << " in skin " << skin;
        EXPECT_GT(p.luma(x + 9, y + 9 - 6), 70) << "nut of jack " << r.id << " in skin " << skin;
        (r.kind == Kind::Output ? outputCorners : inputCorners) += p.luma(x + 2, y + 2);
        ++(r.kind == Kind::Output ? outputs : inputs);
      }
    // Outputs sit on a backing of their own, inputs on the plate: their corners differ.
    EXPECT_GT(std::abs(outputCorners / outputs - inputCorners / inputs), 60.0) << "skin " << skin;
  }
  // The report lists the same sockets, in the same places, once per skin.
  int reported = 0;
  for (const auto& line : ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt")) {
    if (line.kind != "socket") continue;
    ++reported;
    bool found = false;
    for (PanelId panel : kPanels)
      for (const WidgetRow& r : panelRows(panel))
        found = found || (printedSocket(r) && std::to_string(r.id) == line.text && r.bounds.x == line.x &&
                          r.bounds.y + offsetY(panel) == line.y && (r.kind == Kind::Output) == (line.role == "output"));
    EXPECT_TRUE(found) << line.picture << " socket " << line.text;
  }
  EXPECT_EQ(reported, 3 * sockets);
}

TEST(PanelPrint, ATrackRunsUnderEveryFaderAlongItsCursorsTravel) {
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const Pixels& p = background(skin);
    for (PanelId panel : kPanels)
      for (const WidgetRow& r : panelRows(panel)) {
        if (r.kind != Kind::Slider) continue;
        const SliderStyle& s = sliderStyles()[static_cast<size_t>(r.style)];
        // The cursor's centre at the two ends of its travel.
        const Rect low = s.cursorRect(s.travel), high = s.cursorRect(0);
        const double x0 = r.bounds.x + low.x + low.width / 2.0, y0 = r.bounds.y + offsetY(panel) + low.y + low.height / 2.0;
        const double x1 = r.bounds.x + high.x + high.width / 2.0, y1 = r.bounds.y + offsetY(panel) + high.y + high.height / 2.0;
        int dark = 0, samples = 0;
        for (int i = 0; i <= 20; ++i) {
          const double t = i / 20.0;
          const int x = static_cast<int>(std::floor(x0 + (x1 - x0) * t)), y = static_cast<int>(std::floor(y0 + (y1 - y0) * t));
          dark += p.luma(x, y) < 60;
          ++samples;
        }
        EXPECT_GE(dark, samples - 1) << "fader " << r.id << " in skin " << skin;
      }
  }
}

TEST(PanelPrint, EveryTextContrastsWithWhatLiesAroundIt) {
  const auto lines = ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt");
  std::map<std::string, Pixels> pictures;
  int texts = 0;
  for (const auto& line : lines) {
    if (line.kind != "text") continue;
    ++texts;
    if (!pictures.count(line.picture)) {
      Pixels p = ArtFiles::read(ArtFiles::artworkDir() + "/res/" + line.picture);
      if (!p.valid()) p = ArtFiles::read(ArtFiles::artworkDir() + "/emb/" + line.picture);
      pictures[line.picture] = std::move(p);
    }
    const Pixels& p = pictures[line.picture];
    ASSERT_TRUE(p.valid()) << line.picture;
    const double ink = ArtFiles::luminance(line.ink[0], line.ink[1], line.ink[2]);
    double worst = 100;
    // The ring of pixels just outside the letters' box is what the letters stand on.
    for (int y = line.y - 1; y <= line.y + line.h; ++y)
      for (int x = line.x - 1; x <= line.x + line.w; ++x) {
        const bool ring = y == line.y - 1 || y == line.y + line.h || x == line.x - 1 || x == line.x + line.w;
        if (!ring || x < 0 || y < 0 || x >= p.width || y >= p.height || p.alpha(x, y) < 255) continue;
        worst = std::min(worst, ArtFiles::contrast(ink, p.luminance(x, y)));
      }
    EXPECT_GE(worst, 4.5) << line.picture << " \"" << line.text << "\" at " << line.x << ", " << line.y;
    EXPECT_GE(line.h, 7) << "capitals below 7 pixels: " << line.picture << " \"" << line.text << "\"";
  }
  EXPECT_GT(texts, 3 * 250);
}

TEST(PanelPrint, EveryControlAndJackHasItsLegend) {
  // The legends of a panel, as the report gives them for skin 0.
  std::multiset<std::string> printed;
  for (const auto& line : ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt"))
    if ((line.kind == "text" && line.role == "legend") || line.kind == "icon")
      if (line.picture == backgroundName(0)) printed.insert(line.kind == "icon" ? "~" + line.text : line.text);
  for (PanelId panel : kPanels)
    for (const WidgetRow& r : panelRows(panel)) {
      const bool control = r.kind == Kind::Knob || r.kind == Kind::Slider || r.kind == Kind::Switch ||
                           r.kind == Kind::KickButton || r.kind == Kind::Button || r.kind == Kind::Input ||
                           r.kind == Kind::Output || r.kind == Kind::ModulationInput;
      if (!control) continue;
      EXPECT_NE(r.legend[0], '\0') << "row " << r.id << " of " << r.module;
      EXPECT_TRUE(printed.count(r.legend)) << "legend \"" << r.legend << "\" of " << r.module;
    }
}

// ---- Distances -----------------------------------------------------------------------------
// Measured between what the generator reports it drew: texts and pictograms, title tabs, plates,
// scales, and the rectangles on which the editor draws its controls and jacks over the pictures.

Rect boxOf(const ArtFiles::ReportLine& l) { return {l.x, l.y, l.w, l.h}; }

// Whether at least `columns` empty columns or `rows` empty rows lie between a and b.
bool apart(const Rect& a, const Rect& b, int columns, int rows) {
  return a.right() + columns <= b.x || b.right() + columns <= a.x || a.bottom() + rows <= b.y ||
         b.bottom() + rows <= a.y;
}

bool isBackground(const std::string& picture) {
  return picture == backgroundName(0) || picture == backgroundName(1) || picture == backgroundName(2);
}

bool isJackKind(const std::string& kind) { return kind == "input" || kind == "output" || kind == "modulation-input"; }

// Everything the generator reported, by picture.
struct Print {
  struct Text {
    Rect box;          // the letters, or a title's tab
    std::string role;  // legend, icon, title, label, badge, button
    std::string text;  // the letters; a pictogram's waveform; a title's module
  };
  struct Control {
    Rect box;
    std::string kind;  // knob, slider, input, door, toolbar, window, ...
    std::string what;  // its module ("-" for none), toolbar tag or window row's name
  };
  std::map<std::string, std::vector<Text>> texts;
  std::map<std::string, std::vector<Control>> controls;
  std::map<std::string, std::vector<Rect>> scales;
  std::map<std::string, std::vector<std::string>> plateOwner;  // each pixel's module

  // The module whose plate holds pixel (x, y) of a background, "" for none.
  const std::string& plateAt(const std::string& picture, int x, int y) const {
    static const std::string none;
    const auto& owner = plateOwner.at(picture);
    if (x < 0 || y < 0 || x >= kBackgroundSize.width || y >= kBackgroundSize.height) return none;
    return owner[static_cast<size_t>(y * kBackgroundSize.width + x)];
  }
  const std::vector<Control>& controlsOf(const std::string& picture) const {
    static const std::vector<Control> none;
    const auto it = controls.find(picture);
    return it == controls.end() ? none : it->second;
  }
};

const Print& print() {
  static const Print once = [] {
    Print p;
    for (const auto& l : ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt")) {
      if (l.kind == "icon") p.texts[l.picture].push_back({boxOf(l), "icon", l.text});
      // On a background a title counts with its tab.
      if (l.kind == "text" && !(l.role == "title" && isBackground(l.picture)))
        p.texts[l.picture].push_back({boxOf(l), l.role, l.text});
      if (l.kind == "tab") p.texts[l.picture].push_back({boxOf(l), "title", l.text});
      if (l.kind == "control") p.controls[l.picture].push_back({boxOf(l), l.role, l.text});
      if (l.kind == "scale") p.scales[l.picture].push_back(boxOf(l));
      if (l.kind == "plate") {
        auto& owner = p.plateOwner[l.picture];
        owner.resize(static_cast<size_t>(kBackgroundSize.width * kBackgroundSize.height));
        for (int y = l.y; y < l.y + l.h; ++y)
          for (int x = l.x; x < l.x + l.w; ++x) owner[static_cast<size_t>(y * kBackgroundSize.width + x)] = l.text;
      }
    }
    return p;
  }();
  return once;
}

// The panel whose rows a point of the background shows.
PanelId panelAt(int y) {
  for (PanelId panel : kPanels)
    if (y >= offsetY(panel) && y < offsetY(panel) + panelBounds(panel).height) return panel;
  return PanelId::Root;
}

bool isPanelText(const Print::Text& t) { return t.role == "legend" || t.role == "icon" || t.role == "title"; }

// The distance tests see only what the report lists: it must list every control where the editor
// draws it, in every picture that shows controls.
TEST(PanelPrint, TheReportListsEveryControlWhereTheEditorDrawsIt) {
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const std::string picture = backgroundName(skin);
    const auto& controls = print().controlsOf(picture);
    size_t expected = 0;
    for (PanelId panel : kPanels)
      for (const WidgetRow& r : panelRows(panel)) {
        ++expected;
        const Rect at = r.bounds.translated(0, offsetY(panel));
        const std::string module = r.module[0] == '\0' ? "-" : r.module;
        // The keyboard draws on its printed bed, around its keys.
        const bool keys = r.kind == Kind::KeyboardView;
        const auto found = std::find_if(controls.begin(), controls.end(), [&](const Print::Control& c) {
          return c.what == module && (keys ? c.box.contains(at) : c.box == at);
        });
        ASSERT_NE(found, controls.end()) << picture << " row " << r.id << " of " << module;
        EXPECT_EQ(isJackKind(found->kind),
                  r.kind == Kind::Input || r.kind == Kind::Output || r.kind == Kind::ModulationInput)
            << picture << " row " << r.id << " of " << module << " reported as " << found->kind;
      }
    for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()})
      for (const ToolbarRow& r : list) {
        ++expected;
        EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [&](const Print::Control& c) {
          return c.kind == "toolbar" && c.what == std::to_string(r.tag) && c.box == r.rect();
        })) << picture << " toolbar " << r.tag;
      }
    EXPECT_EQ(controls.size(), expected) << picture;
  }
  const auto& window = print().controlsOf("bmp04517.png");
  for (const WindowRow& r : windowRows(WindowId::CurveEditor)) {
    if (r.kind == WindowKind::Background) continue;
    const std::string name = r.name[0] == '\0' ? "-" : r.name;
    EXPECT_TRUE(std::any_of(window.begin(), window.end(), [&](const Print::Control& c) {
      return c.what == name && c.box == r.bounds;
    })) << "curve window " << name << " at " << r.bounds.x << ", " << r.bounds.y;
  }
}

// Doors cover their modules' print by design, and the badge is printed on the About zone.
bool printedUnder(const Print::Control& c) { return c.kind == "door" || c.kind == "hit-zone"; }

TEST(PanelPrint, NoTextOrPictogramCoversAControlAJackOrAnotherText) {
  int checked = 0;
  for (const auto& [picture, texts] : print().texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      const Rect& a = texts[i].box;
      for (const Print::Control& c : print().controlsOf(picture)) {
        if (printedUnder(c)) continue;
        EXPECT_FALSE(a.intersects(c.box)) << picture << " \"" << texts[i].text << "\" covers the " << c.kind << " "
                                          << c.what << " at " << c.box.x << ", " << c.box.y;
      }
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(a.intersects(texts[j].box)) << picture << " \"" << texts[i].text << "\" and \"" << texts[j].text << "\"";
      ++checked;
    }
  }
  EXPECT_GT(checked, 3 * 250);
  EXPECT_GT(print().texts.size(), 3u);
}

TEST(PanelPrint, TextsStandApartFromEachOther) {
  int pairs = 0;
  for (const auto& [picture, texts] : print().texts) {
    if (!isBackground(picture)) continue;
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j) {
        // The two lines of one badge are one piece of print.
        if (texts[i].role == "badge" && texts[j].role == "badge") continue;
        ++pairs;
        EXPECT_TRUE(apart(texts[i].box, texts[j].box, 4, 3))
            << picture << " \"" << texts[i].text << "\" at " << texts[i].box.x << ", " << texts[i].box.y << " and \""
            << texts[j].text << "\" at " << texts[j].box.x << ", " << texts[j].box.y;
      }
  }
  EXPECT_GT(pairs, 3 * 20000);
}

// A text (a title with its tab) keeps 3 rows above or below a jack and 2 columns beside it, 2 from
// any other control, 3 from a printed scale, and lies wholly under a trap door or 2 clear of it.
TEST(PanelPrint, TextsKeepClearOfJacksControlsAndScales) {
  int checked = 0;
  for (const auto& [picture, texts] : print().texts) {
    if (!isBackground(picture)) continue;
    for (const Print::Text& t : texts) {
      const std::string where =
          picture + " \"" + t.text + "\" at " + std::to_string(t.box.x) + ", " + std::to_string(t.box.y);
      for (const Print::Control& c : print().controlsOf(picture)) {
        const std::string near = " near the " + c.kind + " " + c.what + " at " + std::to_string(c.box.x) + ", " +
                                 std::to_string(c.box.y);
        if (c.kind == "door") {
          EXPECT_TRUE(c.box.contains(t.box) || apart(t.box, c.box, 2, 2)) << where << near;
        } else if (!(t.role == "badge" && c.kind == "hit-zone" && c.what == "-")) {
          EXPECT_TRUE(apart(t.box, c.box, 2, isJackKind(c.kind) ? 3 : 2)) << where << near;
        }
      }
      for (const Rect& scale : print().scales.at(picture))
        EXPECT_TRUE(apart(t.box, scale, 3, 3)) << where << " near the scale at " << scale.x << ", " << scale.y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3 * 250);
  // Every fader and every round knob has its scale reported.
  int scaled = 0;
  for (PanelId panel : kPanels)
    for (const WidgetRow& r : panelRows(panel))
      scaled += r.kind == Kind::Slider || (r.kind == Kind::Knob && r.style <= 3);
  EXPECT_EQ(print().scales.at(backgroundName(0)).size(), static_cast<size_t>(scaled));
}

TEST(PanelPrint, EachTextStandsOnItsModulesPlateWithRoomAround) {
  constexpr int kRoom = 4;
  int checked = 0;
  for (const auto& [picture, texts] : print().texts) {
    if (!isBackground(picture)) continue;
    for (const Print::Text& t : texts) {
      if (!isPanelText(t)) continue;
      const std::string module = print().plateAt(picture, t.box.x, t.box.y);
      ASSERT_NE(module, "") << picture << " \"" << t.text << "\" at " << t.box.x << ", " << t.box.y
                            << " lies on no plate";
      if (t.role == "title") {
        EXPECT_EQ(module, t.text) << picture;
      }
      int off = 0;
      for (int y = t.box.y - kRoom; y < t.box.bottom() + kRoom; ++y)
        for (int x = t.box.x - kRoom; x < t.box.right() + kRoom; ++x) off += print().plateAt(picture, x, y) != module;
      EXPECT_EQ(off, 0) << picture << " \"" << t.text << "\" at " << t.box.x << ", " << t.box.y << " crosses the edge of "
                        << module << "'s plate";
      ++checked;
    }
  }
  EXPECT_GT(checked, 3 * 250);
}

// Below every print of its module in the columns its tab spans and 10 either side, or else above
// all of it there; its middle within its module's width.
TEST(PanelPrint, EachTitleSitsBelowItsModuleOrElseAboveIt) {
  constexpr int kView = 10;
  for (const auto& [picture, texts] : print().texts) {
    if (!isBackground(picture)) continue;
    std::map<std::pair<PanelId, std::string>, int> titles;
    for (const Print::Text& tab : texts) {
      if (tab.role != "title") continue;
      const PanelId panel = panelAt(tab.box.y);
      ++titles[{panel, tab.text}];
      std::vector<Rect> module;
      for (const Print::Control& c : print().controlsOf(picture))
        if (c.what == tab.text && !printedUnder(c) && panelAt(c.box.y) == panel) module.push_back(c.box);
      EXPECT_FALSE(module.empty()) << picture << " title " << tab.text << " names no module";
      if (module.empty()) continue;
      int left = module.front().x, right = module.front().right();
      for (const Rect& r : module) left = std::min(left, r.x), right = std::max(right, r.right());
      const int centre = tab.box.x + tab.box.width / 2;
      EXPECT_TRUE(centre >= left && centre < right) << picture << " title " << tab.text << " lies beside its module";
      for (const Print::Text& t : texts)
        if (t.role != "title" && isPanelText(t) && print().plateAt(picture, t.box.x, t.box.y) == tab.text)
          module.push_back(t.box);
      bool below = true, above = true;
      int inColumns = 0;
      for (const Rect& r : module) {
        if (r.right() <= tab.box.x - kView || r.x >= tab.box.right() + kView) continue;
        ++inColumns;
        below = below && r.bottom() <= tab.box.y;
        above = above && r.y >= tab.box.bottom();
      }
      EXPECT_GT(inColumns, 0) << picture << " title " << tab.text;
      EXPECT_TRUE(below || above) << picture << " title " << tab.text << " at " << tab.box.x << ", " << tab.box.y
                                  << " lies between its module's print";
    }
    // One title for every plate of a panel.
    std::set<std::pair<PanelId, std::string>> modules;
    for (PanelId panel : kPanels)
      for (const WidgetRow& r : panelRows(panel))
        if (r.module[0] != '\0' && r.kind != Kind::HitZone && r.kind != Kind::Door) modules.insert({panel, r.module});
    EXPECT_EQ(titles.size(), modules.size()) << picture;
    for (const auto& [module, count] : titles) EXPECT_EQ(count, 1) << picture << " " << module.second;
  }
}

// ---- Like modules ------------------------------------------------------------------------------

// The text printed for a row of a background: the nearest with its letters (or pictogram) on its
// module's plate.
const Print::Text* legendOf(const std::string& picture, PanelId panel, const WidgetRow& r) {
  const Rect at = r.bounds.translated(0, offsetY(panel));
  const std::string letters = r.legend[0] == '~' ? std::string(r.legend + 1) : std::string(r.legend);
  const Print::Text* nearest = nullptr;
  int best = 0;
  for (const Print::Text& t : print().texts.at(picture)) {
    if (t.text != letters || (t.role == "icon") != (r.legend[0] == '~') || print().plateAt(picture, t.box.x, t.box.y) != r.module)
      continue;
    const int gap = std::max({t.box.x - at.right(), at.x - t.box.right(), t.box.y - at.bottom(), at.y - t.box.bottom(), 0});
    if (!nearest || gap < best) nearest = &t, best = gap;
  }
  return nearest;
}

// Modules built alike print alike: each legend of a control at the same width, on the same side of
// it, a few pixels at most apart from where its twin stands by its own control.
TEST(PanelPrint, LikeModulesPrintTheirLegendsAlike) {
  constexpr int kSlack = 3;
  const struct {
    PanelId panel;
    std::vector<std::string> modules;
  } groups[] = {{PanelId::Synthesizer, {"OSC1", "OSC2", "OSC3"}}};
  int compared = 0;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const std::string picture = backgroundName(skin);
    for (const auto& group : groups) {
      auto rowsOf = [&](const std::string& module) {
        std::vector<const WidgetRow*> rows;
        for (const WidgetRow& r : panelRows(group.panel))
          if (r.module == module && r.legend[0] != '\0') rows.push_back(&r);
        return rows;
      };
      for (size_t a = 0; a < group.modules.size(); ++a)
        for (size_t b = a + 1; b < group.modules.size(); ++b) {
          std::vector<const WidgetRow*> twins = rowsOf(group.modules[b]);
          for (const WidgetRow* r : rowsOf(group.modules[a])) {
            // Its twin: the next row of the other module of the same kind with the same legend.
            const auto twin = std::find_if(twins.begin(), twins.end(), [&](const WidgetRow* t) {
              return t && t->kind == r->kind && std::string_view(t->legend) == r->legend;
            });
            if (twin == twins.end()) continue;
            const WidgetRow* t = *twin;
            *twin = nullptr;
            const Print::Text* mine = legendOf(picture, group.panel, *r);
            const Print::Text* theirs = legendOf(picture, group.panel, *t);
            ASSERT_TRUE(mine && theirs) << picture << " \"" << r->legend << "\" of " << r->module << " or " << t->module;
            const std::string what = picture + " \"" + r->legend + "\" of " + r->module + " and " + t->module;
            EXPECT_EQ(mine->box.width, theirs->box.width) << what;
            auto offset = [](const Print::Text& text, const Rect& control) {
              return std::pair{2 * text.box.x + text.box.width - 2 * control.x - control.width,
                               2 * text.box.y + text.box.height - 2 * control.y - control.height};
            };
            const int y = offsetY(group.panel);
            const auto [dxa, dya] = offset(*mine, r->bounds.translated(0, y));
            const auto [dxb, dyb] = offset(*theirs, t->bounds.translated(0, y));
            EXPECT_LE(std::abs(dxa - dxb), 2 * kSlack) << what << ": centres " << dxa / 2.0 << " and " << dxb / 2.0
                                                       << " from their controls'";
            EXPECT_LE(std::abs(dya - dyb), 2 * kSlack) << what << ": centres " << dya / 2.0 << " and " << dyb / 2.0
                                                       << " below their controls'";
            ++compared;
          }
        }
    }
  }
  EXPECT_GT(compared, 3 * 40);
}

// On the top page the rows between the toolbar and the synthesizer panel show plain metal.
TEST(PanelPrint, TheTopPageShowsNoPartOfTheBadge) {
  const int first = kToolbarHeight + kTopPageScroll, last = offsetY(PanelId::Synthesizer);
  ASSERT_LT(first, last);
  for (const auto& line : ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt")) {
    if (!isBackground(line.picture) || line.kind == "track") continue;
    EXPECT_FALSE(boxOf(line).intersects({0, first, kBackgroundSize.width, last - first}))
        << line.picture << " " << line.kind << " \"" << line.text << "\" at " << line.x << ", " << line.y;
  }
  for (int skin = 0; skin < kSkinCount; ++skin) {
    const Pixels& p = background(skin);
    double mean = 0;
    for (int y = first; y < last; ++y)
      for (int x = 0; x < p.width; ++x) mean += p.luma(x, y);
    mean /= static_cast<double>((last - first) * p.width);
    int off = 0;
    for (int y = first; y < last; ++y)
      for (int x = 0; x < p.width; ++x) off += std::abs(p.luma(x, y) - mean) > 12;
    EXPECT_EQ(off, 0) << "skin " << skin;
  }
}

}  // namespace panel_print_test
