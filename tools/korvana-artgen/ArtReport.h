#pragma once
// What the generator printed, for the tests: every text and pictogram with its box and ink colour,
// every printed socket, fader track and scale, the title tabs and the plates, in picture
// coordinates. One line each:
//   text PICTURE X Y W H #RRGGBB ROLE "TEXT"
//   icon PICTURE X Y W H #RRGGBB NAME
//   socket PICTURE X Y W H input|output ID
//   track PICTURE X1 Y1 X2 Y2 PARAMETER      (the line the cursor's centre travels)
//   scale PICTURE X Y W H PARAMETER          (the pixels a fader's slot and ticks or a knob's
//                                             ticks touch)
//   tab PICTURE X Y W H MODULE               (the box a module's title is printed on)
//   plate PICTURE X Y W H MODULE             (one rectangle of a module's plate)
//   control PICTURE X Y W H KIND WHAT        (the rectangle a control draws on over the picture:
//                                             a panel's knob, slider, switch, kick, lamp, button,
//                                             input, modulation-input, output, curve-view,
//                                             hit-zone, keyboard (its printed bed) and door, of the
//                                             module WHAT ("-" for none); a toolbar control, WHAT
//                                             its tag; a window's child, WHAT its name)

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
  void scale(const std::string& picture, juce::Rectangle<int> box, int parameter);
  void tab(const std::string& picture, juce::Rectangle<int> box, const std::string& module);
  void plate(const std::string& picture, juce::Rectangle<int> box, const std::string& module);
  void control(const std::string& picture, juce::Rectangle<int> box, const std::string& kind,
               const std::string& what);

  const std::vector<std::string>& lines() const { return lines_; }
  bool write(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
};
