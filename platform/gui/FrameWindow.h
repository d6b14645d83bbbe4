#pragma once
// The window of a frame shown in a host's window: a plain X window of ours, a child of the host's,
// that shows the frame's picture and hands the frame its mouse and the editor its keys. It is not a
// JUCE window, so JUCE keeps no screen-refresh timer running for it: at rest it costs nothing, what
// a draw changed goes to the X server as it is drawn, and the areas the server asks to have drawn
// again (after something covered them) come from the frame's picture.
//
// Input follows JUCE's rules for a window behind a modal one while a JUCE modal loop runs (a menu, a
// box): a press asks the modal window to give way (a menu closes) and reaches the frame only if it
// did, a release reaches the frame only after a press that did, keys go to the modal window (a
// menu's arrows and Escape), moves, the wheel and the pointer's leaving are dropped.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/CPoint.h"
#include "platform/gui/CRect.h"
#include "platform/vst/VstAbi.h"

class CFrame;
union _XEvent;
namespace juce {
class Component;
class KeyPress;
}  // namespace juce

namespace korvana::kit {

class FrameDisplay;

class FrameWindow {
 public:
  // The window at `place` of the parent window; null when there is no X display to show it on.
  static std::unique_ptr<FrameWindow> open(CFrame& frame, void* parentWindow, const CRect& place);
  ~FrameWindow();
  FrameWindow(const FrameWindow&) = delete;
  FrameWindow& operator=(const FrameWindow&) = delete;

  // Shows these areas of the frame's picture in the window at once.
  void showAreas(const std::vector<CRect>& areas);
  // The window's top-left corner on the screen. Pointer events tell it; only after the window
  // moved in its parent, or went to another, does it take a question to the server.
  bool screenPosition(long& x, long& y);
  void setSize(int width, int height);
  // The window as JUCE's windows see it: a component (not shown) with the window's place on the
  // screen, over which boxes and dialogs open centred.
  juce::Component& anchor();
  // One event of the X server for this window.
  void handle(_XEvent& event);

  // The VST key record for a JUCE key press.
  static VstKeyCode keyCodeOf(const juce::KeyPress& key);

  // JUCE's menus close at once unless one of JUCE's own windows has the keyboard, and take their
  // keys from it. While a loan lives, a window of JUCE's holds the keyboard for the frame's window
  // that asks (UiService::askingWindow): a one-pixel child of it that shows the frame's pixel there.
  // Once the loan ends the keyboard comes back to the frame's window. Nothing for any other asking
  // window, or none.
  class KeyboardLoan {
   public:
    explicit KeyboardLoan(juce::Component* askingWindow);
    ~KeyboardLoan();
    KeyboardLoan(const KeyboardLoan&) = delete;
    KeyboardLoan& operator=(const KeyboardLoan&) = delete;

   private:
    std::unique_ptr<juce::Component> standIn_;
  };

 private:
  FrameWindow(CFrame& frame, FrameDisplay& display, void* parentWindow, const CRect& place);

  void put(CRect area);
  void pressed(int button, unsigned int state, CPoint where, unsigned long time);
  void released(int button, unsigned int state, CPoint where);
  void moved(unsigned int state, CPoint where);
  void left();
  void keyPressed(const juce::KeyPress& key);
  void takeFocus(unsigned long time);
  // The origin as a pointer event at `where` (window) and `onScreen` tells it.
  void noteOrigin(CPoint where, CPoint onScreen);
  void locate();

  CFrame& frame_;
  FrameDisplay& display_;
  unsigned long id_ = 0;
  void* gc_ = nullptr;
  std::unique_ptr<juce::Component> anchor_;
  int width_;
  int height_;
  CPoint origin_;         // on the screen
  CPoint inParent_;       // in the parent, as the server last told
  bool located_ = false;  // whether origin_ holds
  bool destroyed_ = false;
  // The pointer's last place in the window, or none since it came in.
  CPoint pointer_;
  bool pointerKnown_ = false;
  // A press during a modal loop that the frame did not see: its release is not the frame's either.
  bool pressBlocked_ = false;
  std::vector<uint32_t> pixels_;  // the converted rows of one area on its way to the server
};

}  // namespace korvana::kit
