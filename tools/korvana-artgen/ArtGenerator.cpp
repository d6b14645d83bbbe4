/*
 * Produces the finished pictures by handing each catalogue id or browser symbol to the painter
 * that draws it. Editor ids go down a fixed chain in which the first match wins and the window
 * painter takes whatever is left. The caller's report is passed along to the painters that take
 * one, so it fills up while the pictures are drawn.
 */
#include "tools/korvana-artgen/ArtGenerator.h"

#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-artgen/ArtCatalogue.h"
#include "tools/korvana-artgen/BrowserPainter.h"
#include "tools/korvana-artgen/ButtonPainter.h"
#include "tools/korvana-artgen/DoorPainter.h"
#include "tools/korvana-artgen/KeyboardPainter.h"
#include "tools/korvana-artgen/KnobPainter.h"
#include "tools/korvana-artgen/PanelPrinter.h"
#include "tools/korvana-artgen/SliderPainter.h"
#include "tools/korvana-artgen/SwitchPainter.h"
#include "tools/korvana-artgen/ToolbarPainter.h"
#include "tools/korvana-artgen/WindowPainter.h"

using namespace EditorLayout;

// Keeps only a reference to the fonts, which must therefore outlive this object.
ArtGenerator::ArtGenerator(const ArtFonts& fonts)
    : fonts_(fonts), panels_(std::make_unique<PanelPrinter>(fonts)) {}

// Defined here because the header only forward-declares PanelPrinter, and unique_ptr needs the
// complete type to delete it.
ArtGenerator::~ArtGenerator() = default;

std::vector<std::string> ArtGenerator::failures() const {
  std::vector<std::string> out;
  for (const PanelPlan& plan : panels_->plans())
    for (const std::string& f : plan.failures) out.push_back(f);
  return out;
}

std::vector<Picture> ArtGenerator::editorPictures(ArtReport& report) const {
  std::vector<Picture> out;
  for (const auto& [id, spec] : pictureCatalogue()) {
    const std::string name = pictureName(id);
    Picture p{name, {}, true};
    // Backgrounds are the round hundreds 1000, 1100 and 1200, giving skins 0, 1 and 2; 1250 fails
    // the remainder test and moves on to the painters below.
    if (int skin = (id - 1000) / 100; id % 100 == 0 && id >= 1000 && id < 1300) {
      p.image = panels_->background(skin, report, name);
      p.alpha = false;
    } else if (DoorPainter::paints(id)) {
      p.image = DoorPainter::paint(id, spec);
    } else if (KnobPainter::paints(id)) {
      p.image = KnobPainter::paint(id, spec);
    } else if (SliderPainter::paints(id)) {
      p.image = SliderPainter::paint(id, spec);
    } else if (SwitchPainter::paints(id)) {
      p.image = SwitchPainter::paint(id, spec);
    } else if (ButtonPainter::paints(id)) {
      p.image = ButtonPainter::paint(id, spec, fonts_, report, name);
    } else if (KeyboardPainter::paints(id)) {
      p.image = KeyboardPainter::paint(id, spec);
      p.alpha = false;
    } else if (ToolbarPainter::paints(id)) {
      p.image = ToolbarPainter::paint(id, spec, fonts_, report, name);
    } else {
      p.image = WindowPainter::paint(id, spec, fonts_, report, name);
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<Picture> ArtGenerator::browserPictures(ArtReport& report) const {
  std::vector<Picture> out;
  for (const BrowserPainter::Symbol& s : BrowserPainter::symbols()) {
    const std::string name = std::string(s.name) + ".png";
    out.push_back({name, BrowserPainter::paint(s, fonts_, report, name), s.alpha});
  }
  return out;
}
