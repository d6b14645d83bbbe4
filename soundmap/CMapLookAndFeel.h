#pragma once
// The dark look of every JUCE window of the process: the preset browser and its views, their
// dialogs and progress window, and the message boxes, menus and tooltips of the other parts.
// One instance serves the process from its first GUI start-up until the module is unloaded, and
// every later start-up makes it the default again. Its texts use the embedded DejaVu faces.

#include <juce_gui_basics/juce_gui_basics.h>

class CMapLookAndFeel : public juce::LookAndFeel_V1 {
 public:
  static const juce::Colour kBackColor;
  static const juce::Colour kForeColor;
  static constexpr int kScrollbarWidth = 14;

  CMapLookAndFeel();
  ~CMapLookAndFeel() override;

  // The process's instance (made on first use) as JUCE's default look. On the message thread.
  static void makeDefault();

  void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool mouseOver, bool pressed) override;
  int getDefaultScrollbarWidth() override;
  void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
  void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& name,
                             int columnId, int width, int height, bool mouseOver, bool mouseDown,
                             int flags) override;
  void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                   bool enabled, bool mouseOver, bool pressed) override;
  // The default sans-serif face, plain or bold, is the embedded DejaVu one.
  juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
};
