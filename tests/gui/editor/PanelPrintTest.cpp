// The print of the three backgrounds against the layout rows: a socket under every printed jack,
// a track under every fader, and texts that are readable and cover nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "ArtFiles.h"
#include "gui/editor/layout/EditorLayout.h"

using namespace EditorLayout;
using ArtFiles::Pixels;

namespace {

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

}  // namespace
