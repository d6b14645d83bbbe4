#pragma once
// The window's background pictures (1000, 1100, 1200): the toolbar strip (rows 0 to 26), the
// badge strip in the rows above the top page's view, and the three panels with their plates, titles,
// legends, fader tracks, printed sockets, knob scales, the door handles, the curve view's
// graticule, the keyboard's bed and the badge in the About zone. Everything is drawn from the
// layout rows, so the print follows the rows when they move.

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtReport.h"
#include "tools/korvana-artgen/PrintPlan.h"

class PanelPrinter {
 public:
  // Plans the three panels; the plans' failures say which legend or title found no room.
  explicit PanelPrinter(const ArtFonts& fonts);

  const std::vector<PanelPlan>& plans() const { return plans_; }

  juce::Image background(int skin, ArtReport& report, const std::string& picture) const;

 private:
  void printPanel(juce::Image& image, const PanelPlan& plan, int skin, ArtReport& report,
                  const std::string& picture) const;
  void printToolbarStrip(juce::Graphics& g, int skin, ArtReport& report,
                         const std::string& picture) const;
  void printBadgeStrip(juce::Graphics& g, juce::Rectangle<int> area, int skin, ArtReport& report,
                       const std::string& picture) const;
  void printBadge(juce::Graphics& g, juce::Rectangle<int> area, int skin, ArtReport& report,
                  const std::string& picture) const;

  const ArtFonts& fonts_;
  std::vector<PanelPlan> plans_;
};
