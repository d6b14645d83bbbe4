#pragma once
// The JUCE window of a frame shown in a host's window: a child of the host's window that shows the
// frame's picture and hands the frame its mouse and the editor its keys.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "platform/gui/CRect.h"
#include "platform/vst/VstAbi.h"

class CFrame;

namespace korvana::kit {

class FrameWindow : public juce::Component {
 public:
  // The window at `place` of the parent window.
  FrameWindow(CFrame& frame, void* parentWindow, const CRect& place);
  ~FrameWindow() override;

  // Shows these areas of the frame's picture in the window at once (see KitPaint.h).
  void showAreas(const std::vector<CRect>& areas);
  bool screenPosition(long& x, long& y) const;

  void paint(juce::Graphics& g) override;
  void mouseDown(const juce::MouseEvent& event) override;
  void mouseUp(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  void mouseMove(const juce::MouseEvent& event) override;
  void mouseExit(const juce::MouseEvent& event) override;
  void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
  bool keyPressed(const juce::KeyPress& key) override;

  // The kit's mouse button word for JUCE's modifier state.
  static long buttonsOf(const juce::ModifierKeys& modifiers);
  // The VST key record for a JUCE key press.
  static VstKeyCode keyCodeOf(const juce::KeyPress& key);

 private:
  CFrame& frame_;
};

}  // namespace korvana::kit
