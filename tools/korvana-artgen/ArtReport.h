#pragma once
// What the generator printed, for the tests: every text and pictogram with its box and ink colour,
// every printed socket and every printed fader track, in picture coordinates. One line each:
//   text PICTURE X Y W H #RRGGBB ROLE "TEXT"
//   icon PICTURE X Y W H #RRGGBB NAME
//   socket PICTURE X Y W H input|output ID
//   track PICTURE X1 Y1 X2 Y2 PARAMETER      (the line the cursor's centre travels)

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

class ArtReport {
 public:
  void text(const std::string& picture, juce::Rectangle<int> box, juce::Colour ink,
            const std::string& role, const std::string& text);
  void icon(const std::string& picture, juce::Rectangle<int> box, juce::Colour ink,
            const std::string& name);
  void socket(const std::string& picture, juce::Rectangle<int> box, bool output, int id);
  void track(const std::string& picture, juce::Point<int> from, juce::Point<int> to, int parameter);

  const std::vector<std::string>& lines() const { return lines_; }
  bool write(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
};
