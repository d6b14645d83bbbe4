#pragma once
// Draws every picture: the editor's and the learn controls' pictures under their resource names
// ("bmp01000.png"), and the browser's under their symbols' names ("zoomout.png").

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtReport.h"

struct Picture {
  std::string name;
  juce::Image image;
  bool alpha = true;  // written with an alpha channel; opaque pictures are written as RGB
};

class PanelPrinter;

class ArtGenerator {
 public:
  explicit ArtGenerator(const ArtFonts& fonts);
  ~ArtGenerator();

  std::vector<Picture> editorPictures(ArtReport& report) const;
  std::vector<Picture> browserPictures(ArtReport& report) const;

  // Legends and titles that found no room on a panel.
  std::vector<std::string> failures() const;

 private:
  const ArtFonts& fonts_;
  std::unique_ptr<PanelPrinter> panels_;
};
