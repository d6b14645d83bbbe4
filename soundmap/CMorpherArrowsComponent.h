#pragma once
// The arrows a morph draws while the mouse is held: red from each corner in use to the pointer,
// green from where the press began to the pointer. It covers its host and shows only during a
// morph.

#include <juce_gui_basics/juce_gui_basics.h>

class CMorpherArrowsComponent : public juce::Component {
 public:
  static constexpr int kCorners = 4;

  CMorpherArrowsComponent();
  ~CMorpherArrowsComponent() override;

  // Joins the host as a hidden child; `points` are the host's four corner points.
  void init(juce::Component* host, const juce::Point<float>* points);
  // `mask`: bit i set for each corner in use.
  void start(juce::Point<float> point, int mask);
  void update(juce::Point<float> point);
  void stop();

  void paint(juce::Graphics& g) override;

  // An arrow whose head sits in the middle of the segment.
  static void drawArrow(juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness);

 private:
  juce::Component* host_ = nullptr;
  const juce::Point<float>* points_ = nullptr;
  juce::Point<float> start_;
  juce::Point<float> current_;
  int mask_ = 0;
};
