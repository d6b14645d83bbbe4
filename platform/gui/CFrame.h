#pragma once
// The top of a kit window: the container that fills an editor window and hands it the mouse and
// the keyboard. One drawing path serves two targets: the frame draws into a picture of its own,
// which it shows in the host's window when it has one (a plain X window of ours, a child of the
// host's: FrameWindow) and which tools and tests read when it has none. Both give the same pixels.
// What a draw changed reaches the window before the draw returns.
//
// Mouse events reach the frame from its window, or from whoever drives a frame without a window
// (tools, tests), in frame coordinates. The frame remembers where the mouse was last and which
// buttons were held. A release that a modal loop (a menu, a message box) swallowed while the
// pressing view was busy is delivered to that view once the loop is over. While the frame hands
// on an event, its window is the one that asks (UiService::AskingWindow), and its editor the one
// whose work asks: a box or dialog that a view asks for opens centred over the editor, and a close
// of the editor ends it.
//
// Runs on the GUI thread: every entry point checks that it runs on JUCE's message thread.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/CViewContainer.h"

class CTooltipSupport;
class VSTGUIEditorInterface;
namespace juce {
class Component;
}
namespace korvana::kit {
class FrameWindow;
class Surface;
}  // namespace korvana::kit

class CFrame : public CViewContainer {
 public:
  // `size` is the frame's place in the host's parent window `systemWindow` (null: no window).
  // The frame's views and events use the frame's own coordinates: (0, 0) is its top-left corner.
  CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);

  // Draws the dirty views and shows or hides the tooltip. Called from the editor's idle.
  void idle();
  // Whether a press, a release, a drag or the wheel reached the frame since its last draw: an
  // editor that idles its views at a slower pace draws what the click changed at once.
  bool hasInputToDraw() const { return inputToDraw_; }
  // Draws the dirty views now and shows them in the window.
  void drawDirtyViews();

  // Events in frame coordinates, as the window delivers them.
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
  // The mouse left the window (or a window came over it): no view is under it, so no tooltip
  // shows, and until it moves over the frame again its location is kNowhere.
  void onMouseLeft();
  // The mouse location of a mouse that is not over the frame: a point outside every frame.
  static constexpr CPoint kNowhere{-1, -1};
  // Keys go to the focus view.
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;

  // Where the mouse was at the last event, in frame coordinates, and the buttons then held.
  void getCurrentMouseLocation(CPoint& where) const { where = mouseLocation_; }
  long getCurrentMouseButtons() const { return mouseButtons_; }
  // The window's position on the screen; false for a frame without a window.
  bool getPosition(long& x, long& y) const;
  // Resizes the window and the frame's picture (which is then drawn whole again).
  bool setSize(int width, int height);

  // The view that receives keys. Giving the focus calls the new view's takeFocus (a menu pops up,
  // a text edit starts editing) after the old one's looseFocus.
  void setFocusView(CView* view);
  CView* getFocusView() const { return focusView_; }

  VSTGUIEditorInterface* getEditor() const { return editor_; }
  void* getSystemWindow() const { return systemWindow_; }
  bool hasWindow() const { return window_ != nullptr; }

  CFrame* getFrame() const override { return const_cast<CFrame*>(this); }

  // The frame's picture as last drawn (drawn views only: call idle() first to catch up).
  const korvana::kit::Surface& getSurface() const { return *surface_; }

 protected:
  ~CFrame() override;

 private:
  friend class CTooltipSupport;
  friend class CViewContainer;
  void drawArea(const CRect& area);
  // A view left the frame's tree: it no longer has the focus, the tooltip or the mouse.
  void viewRemoved(const CView* view);
  bool focusViewContains(const CPoint& where) const;
  // The window that asks while the frame hands on an event: the window's stand-in for JUCE.
  juce::Component* askingWindow() const;
  void updateTooltip(const CPoint& where);

  VSTGUIEditorInterface* editor_;
  void* systemWindow_;
  std::unique_ptr<korvana::kit::Surface> surface_;
  std::unique_ptr<korvana::kit::FrameWindow> window_;
  CView* focusView_ = nullptr;
  CTooltipSupport* tooltip_ = nullptr;
  std::vector<CRect> pendingAreas_;  // areas to draw again at the next idle (the tooltip's)
  CPoint mouseLocation_;
  long mouseButtons_ = 0;
  bool inputToDraw_ = false;
  // CView::dirtyMarks() when the views were last looked at; none before the first draw.
  std::optional<unsigned> lookedAtMarks_;
};
