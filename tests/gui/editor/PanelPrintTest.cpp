// The print of the three backgrounds against the layout rows: a socket under every printed jack,
// a track under every fader, texts that are readable, cover nothing and keep their distances,
// plates that hold their texts, titles that sit below their modules, and a badge that keeps to
// the rows the top page scrolls away.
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

// Every rectangle that no print may cover in a picture: the controls, jacks and views of the
// panels and the toolbar's controls on the backgrounds, the children of the curve window.
std::vector<Rect> keepOut(const std::string& picture) {
  std::vector<Rect> rects;
  if (picture == backgroundName(0) || picture == backgroundName(1) || picture == backgroundName(2)) {
    for (PanelId panel : kPanels)
      for (const WidgetRow& r : panelRows(panel))
        if (r.kind != Kind::Door && r.kind != Kind::HitZone) rects.push_back(r.bounds.translated(0, offsetY(panel)));
    for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()})
      for (const ToolbarRow& r : list) rects.push_back(r.rect());
  }
  if (picture == "bmp04517.png")
    for (const WindowRow& r : windowRows(WindowId::CurveEditor))
      if (r.kind != WindowKind::Background) rects.push_back(r.bounds);
  return rects;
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

TEST(PanelPrint, NoTextOrPictogramCoversAControlAJackOrAnotherText) {
  std::map<std::string, std::vector<const ArtFiles::ReportLine*>> byPicture;
  const auto lines = ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt");
  for (const auto& line : lines)
    if (line.kind == "text" || line.kind == "icon") byPicture[line.picture].push_back(&line);
  for (const auto& [picture, texts] : byPicture) {
    const std::vector<Rect> rects = keepOut(picture);
    for (size_t i = 0; i < texts.size(); ++i) {
      const Rect a{texts[i]->x, texts[i]->y, texts[i]->w, texts[i]->h};
      for (const Rect& r : rects)
        EXPECT_FALSE(a.intersects(r)) << picture << " \"" << texts[i]->text << "\" covers " << r.x << ", " << r.y;
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const Rect b{texts[j]->x, texts[j]->y, texts[j]->w, texts[j]->h};
        EXPECT_FALSE(a.intersects(b)) << picture << " \"" << texts[i]->text << "\" and \"" << texts[j]->text << "\"";
      }
    }
  }
  EXPECT_GT(byPicture.size(), 3u);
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

Rect boxOf(const ArtFiles::ReportLine& l) { return {l.x, l.y, l.w, l.h}; }

// Whether at least `columns` empty columns or `rows` empty rows lie between a and b.
bool apart(const Rect& a, const Rect& b, int columns, int rows) {
  return a.right() + columns <= b.x || b.right() + columns <= a.x || a.bottom() + rows <= b.y ||
         b.bottom() + rows <= a.y;
}

bool isBackground(const std::string& picture) {
  return picture == backgroundName(0) || picture == backgroundName(1) || picture == backgroundName(2);
}

// Everything the generator reported on the three backgrounds.
struct Print {
  struct Text {
    Rect box;       // the letters, or a title's tab
    std::string role;  // legend, icon, title, label, badge
    std::string text;  // the letters; a title's module
  };
  std::map<std::string, std::vector<Text>> texts;  // by picture
  std::map<std::string, std::vector<Rect>> scales;
  std::map<std::string, std::vector<std::string>> plateOwner;  // by picture: each pixel's module

  // The module whose plate holds pixel (x, y) of a picture, "" for none.
  const std::string& plateAt(const std::string& picture, int x, int y) const {
    static const std::string none;
    const auto& owner = plateOwner.at(picture);
    if (x < 0 || y < 0 || x >= kBackgroundSize.width || y >= kBackgroundSize.height) return none;
    return owner[static_cast<size_t>(y * kBackgroundSize.width + x)];
  }
};

const Print& print() {
  static const Print once = [] {
    Print p;
    for (const auto& l : ArtFiles::readReport(ArtFiles::artworkDir() + "/report.txt")) {
      if (!isBackground(l.picture)) continue;
      if (l.kind == "icon") p.texts[l.picture].push_back({boxOf(l), "icon", l.text});
      if (l.kind == "text" && l.role != "title") p.texts[l.picture].push_back({boxOf(l), l.role, l.text});
      if (l.kind == "tab") p.texts[l.picture].push_back({boxOf(l), "title", l.text});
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

TEST(PanelPrint, TextsStandApartFromEachOther) {
  int pairs = 0;
  for (const auto& [picture, texts] : print().texts) {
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

TEST(PanelPrint, TextsKeepClearOfJacksControlsAndScales) {
  struct Clearance {
    Rect rect;
    int columns, rows;
    std::string what;
  };
  std::vector<Clearance> clearances;
  for (PanelId panel : kPanels)
    for (const WidgetRow& r : panelRows(panel)) {
      if (r.kind == Kind::Door) continue;
      const Rect at = r.bounds.translated(0, offsetY(panel));
      const bool jack = r.kind == Kind::Input || r.kind == Kind::Output || r.kind == Kind::ModulationInput;
      // A jack's socket: 3 rows above and below, 2 columns beside; any other control 2.
      clearances.push_back({at, 2, jack ? 3 : 2, std::string(r.module) + " row " + std::to_string(r.id)});
    }
  for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()})
    for (const ToolbarRow& r : list) clearances.push_back({r.rect(), 2, 2, "toolbar " + std::to_string(r.tag)});
  const WidgetRow* about = findRow(PanelId::Keyboard, Kind::HitZone, 0);
  const Rect aboutZone = about->bounds.translated(0, offsetY(PanelId::Keyboard));
  int checked = 0;
  for (const auto& [picture, texts] : print().texts) {
    for (const Print::Text& t : texts) {
      for (const Clearance& c : clearances) {
        // The badge is printed on the About zone.
        if (t.role == "badge" && c.rect == aboutZone) continue;
        EXPECT_TRUE(apart(t.box, c.rect, c.columns, c.rows))
            << picture << " \"" << t.text << "\" at " << t.box.x << ", " << t.box.y << " near " << c.what;
      }
      for (const Rect& scale : print().scales.at(picture))
        EXPECT_TRUE(apart(t.box, scale, 3, 3))
            << picture << " \"" << t.text << "\" at " << t.box.x << ", " << t.box.y << " near the scale at " << scale.x
            << ", " << scale.y;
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
    std::map<std::pair<PanelId, std::string>, int> titles;
    for (const Print::Text& tab : texts) {
      if (tab.role != "title") continue;
      const PanelId panel = panelAt(tab.box.y);
      ++titles[{panel, tab.text}];
      std::vector<Rect> module;
      for (const WidgetRow& r : panelRows(panel))
        if (r.module == tab.text && r.kind != Kind::Door && r.kind != Kind::HitZone)
          module.push_back(r.bounds.translated(0, offsetY(panel)));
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
