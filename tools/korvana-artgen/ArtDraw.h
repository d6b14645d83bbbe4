#pragma once
// Small drawing helpers shared by the painters: angles and rectangles, texts that the report records, waveform
// pictograms, a repeatable grain, and pixel access for the few effects drawn pixel by pixel.

#include <juce_graphics/juce_graphics.h>

#include <string>

#include "tools/korvana-artgen/ArtReport.h"
#include "tools/korvana-artgen/PrintPlan.h"

namespace ArtDraw {

inline constexpr float kPi = juce::MathConstants<float>::pi;

// The point at angle `theta` (radians from straight down, clockwise on the screen) and distance
// `r` from `c`.
juce::Point<float> polar(juce::Point<float> c, float theta, float r);

// A stroke of width `w` with rounded joints and ends.
juce::PathStrokeType roundStroke(float w);

// A layout rectangle in JUCE's types.
juce::Rectangle<int> toJuce(const EditorLayout::Rect& r);
juce::Rectangle<float> toFloat(const EditorLayout::Rect& r);

// Draws a planned text (or pictogram) moved by `offset`, and records it under `picture`.
void printed(juce::Graphics& g, const PrintedText& t, juce::Point<int> offset, juce::Colour ink,
             ArtReport& report, const std::string& picture);

// Draws a text whose capitals are `capHeight` tall, centred in `area` (ink centred, baseline on a
// pixel edge), and records it. Returns the ink box.
juce::Rectangle<int> centredText(juce::Graphics& g, const juce::Font& font, const std::string& text,
                                 juce::Rectangle<float> area, juce::Colour ink, ArtReport& report,
                                 const std::string& picture, const std::string& role);

// A waveform ("~sine", "~saw", "~square", "~triangle") stroked in `box`.
void pictogram(juce::Graphics& g, const std::string& name, juce::Rectangle<float> box,
               juce::Colour ink, float thickness = 1.2f);

// A repeatable value in [-1, 1] for pixel (x, y) of a picture.
float grain(int x, int y, int seed);

// Adds `levels` times the grain to every pixel of `area`, stretched along x like brushed metal.
void brush(juce::Image& image, juce::Rectangle<int> area, float levels, int seed);

// An opaque colour moved towards white (amount > 0) or black (amount < 0).
juce::Colour shade(juce::Colour c, float amount);

}  // namespace ArtDraw
