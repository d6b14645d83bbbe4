#include <cstdio>
#include "tools/korvana-artgen/PrintPlan.h"
#include "tools/korvana-artgen/PngFile.h"
using namespace EditorLayout;
int main(int argc, char** argv) {
  juce::ScopedJuceInitialiser_GUI init;
  ArtFonts fonts;
  if (getenv("SHAPES")) { for (auto t : {"H","AM","FM4","A","M","SQR","O"}) { auto b = ArtFonts::inkBounds(fonts.regular(7.0f).withHorizontalScale(0.92f), t); printf("%s y=%f h=%f\n", t, b.getY(), b.getHeight()); } return 0; }
  for (auto p : {PanelId::Synthesizer, PanelId::Sequencer, PanelId::Keyboard}) {
    try {
      PanelPlan plan = planPanel(p, fonts); for (auto& f : plan.failures) printf("%d: %s\n", (int)p, f.c_str());
      Rect b = panelBounds(p);
      const int s = 2;
      juce::Image img(juce::Image::ARGB, b.width * s, b.height * s, true);
      juce::Graphics g(img);
      g.addTransform(juce::AffineTransform::scale(s));
      g.fillAll(juce::Colour(0xff303236));
      int ci = 0;
      for (auto& pl : plan.plates) {
        g.setColour(juce::Colour::fromHSV((ci++ * 0.13f), 0.4f, 0.45f, 1.0f));
        for (auto& r : pl.area) g.fillRect(r);
      }
      for (auto& r : panelRows(p)) {
        juce::Colour c = r.kind == Kind::Door ? juce::Colours::yellow : r.kind == Kind::HitZone ? juce::Colours::magenta : juce::Colours::lightblue;
        g.setColour(c.withAlpha(0.7f));
        g.drawRect(juce::Rectangle<float>(r.bounds.x, r.bounds.y, r.bounds.width, r.bounds.height), 0.5f);
      }
      g.setColour(juce::Colours::white);
      for (auto& t : plan.texts) {
        juce::GlyphArrangement ga; ga.addLineOfText(t.font, t.text, t.pen.x, t.pen.y); ga.draw(g);
        g.setColour(juce::Colours::red.withAlpha(0.4f)); g.drawRect(t.ink, 0.3f); g.setColour(juce::Colours::white);
      }
      PngFile::write(img, true, std::string("/tmp/lt/debug") + std::to_string((int)p) + ".png");
    } catch (std::exception& e) { printf("panel %d: %s\n", (int)p, e.what()); }
  }
}
