#pragma once
// A rectangle of a kit window that draws itself and may take mouse and keyboard events.
//
// A view's size is a rectangle in its parent container's coordinates, and every mouse position
// handed to it (`where`) is in the same system. It draws itself into that rectangle of the context
// it is given; the container sets the context so that its own coordinates apply. A view that must
// look different marks itself dirty; the frame redraws dirty views at its next idle, and nothing
// is drawn outside that pass (a view that keeps a picture of its own brings it up to date in that
// pass, prepareRedraw). All of this runs on the GUI thread (JUCE's message thread), except
// setDirty, which only raises a flag and may be called from any thread.

#include <atomic>
#include <string>

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CRect.h"
#include "platform/gui/KitInput.h"

class CDrawContext;
class CFrame;
class CViewContainer;

class CView : public CBaseObject {
 public:
  explicit CView(const CRect& size);

  // Drawing. draw paints the whole view; drawRect paints the part of it in `updateRect` (the
  // context's clip is set to it) and by default draws the whole view.
  virtual void draw(CDrawContext* context) {}
  virtual void drawRect(CDrawContext* context, const CRect& updateRect) { draw(context); }

  // Mouse, wheel and keys. The defaults take nothing.
  virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons) { return kMouseEventNotHandled; }
  virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons) { return kMouseEventNotHandled; }
  virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) { return kMouseEventNotHandled; }
  virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons) { return false; }
  virtual bool onKeyDown(VstKeyCode& key) { return false; }
  virtual bool onKeyUp(VstKeyCode& key) { return false; }
  // Whether a mouse event at `where` is for this view: inside its mouseable area.
  virtual bool hitTest(const CPoint& where, const long& buttons) const;

  // Keyboard focus, given and taken by CFrame::setFocusView.
  virtual void takeFocus() {}
  virtual void looseFocus() {}

  virtual void setDirty(bool dirty = true) {
    dirty_.store(dirty, std::memory_order_relaxed);
    if (dirty) dirtyMarks_.fetch_add(1, std::memory_order_release);
  }
  virtual bool isDirty() const { return dirty_.load(std::memory_order_relaxed); }
  // How many times a view of the process has been marked dirty so far: a frame that sees no new
  // mark since its last draw has nothing to draw, and need not look through its views.
  static unsigned dirtyMarks() { return dirtyMarks_.load(std::memory_order_acquire); }
  void invalid() { setDirty(true); }
  // Asked by the frame just before it redraws a dirty view: the part of the view that changed, in
  // the parent's coordinates, which the frame then draws again and shows; empty when nothing did.
  // The whole view by default. A view that draws from a picture of its own brings the picture up
  // to date here and names only what changed in it.
  virtual CRect prepareRedraw() { return size_; }
  // Whether the view's drawing covers every pixel of its rectangle: its container then draws no
  // background under it.
  virtual bool isOpaque() const { return false; }

  // The size; setting it also sets the mouseable area and, with `invalidate`, marks the view dirty.
  virtual void setViewSize(const CRect& size, bool invalidate = true);
  const CRect& getViewSize() const { return size_; }
  void getViewSize(CRect& size) const { size = size_; }
  int getWidth() const { return size_.getWidth(); }
  int getHeight() const { return size_.getHeight(); }
  // The part of the view that takes the mouse, in the parent's coordinates (the size by default).
  virtual void setMouseableArea(const CRect& area) { mouseableArea_ = area; }
  const CRect& getMouseableArea() const { return mouseableArea_; }
  void getMouseableArea(CRect& area) const { area = mouseableArea_; }

  void setVisible(bool visible);
  bool isVisible() const { return visible_; }
  void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
  bool getMouseEnabled() const { return mouseEnabled_; }
  // Transparency: bitmaps are drawn skipping their transparent colour.
  void setTransparency(bool transparent);
  bool getTransparency() const { return transparent_; }

  // The text that CTooltipSupport shows after the mouse has rested on the view; none when empty.
  void setTooltipText(const std::string& text) { tooltip_ = text; }
  const std::string& getTooltipText() const { return tooltip_; }

  CViewContainer* getParentView() const { return parent_; }
  // The frame that shows the view, or null while the view is not in one.
  virtual CFrame* getFrame() const;
  // Converts a point of this view's parent system into frame coordinates and back.
  CPoint& localToFrame(CPoint& point) const;
  CPoint& frameToLocal(CPoint& point) const;

  // Told by the container when the view is added to it and when it is taken out.
  virtual void attached(CViewContainer* parent) { parent_ = parent; }
  virtual void removed(CViewContainer* parent) { parent_ = nullptr; }

 protected:
  ~CView() override = default;

  CRect size_;
  CRect mouseableArea_;

 private:
  CViewContainer* parent_ = nullptr;
  std::atomic<bool> dirty_{true};
  static inline std::atomic<unsigned> dirtyMarks_{0};
  bool visible_ = true;
  bool mouseEnabled_ = true;
  bool transparent_ = false;
  std::string tooltip_;
};
