#pragma once
// The component contract of the toolkit.
//
// Every visible element of the editor (knob, slider, switch, jack, button, display, keyboard,
// curve view, panel, popup window) is an AComponent. The kit's view tree is not used for them: the
// whole editor surface is one kit control, the frame (AFrame), which hosts one root panel
// (APanel); everything below it is a plain object that its panel lays out, paints, idles and
// feeds with mouse and key events.
//
// - Coordinates are integers relative to the top-left corner of the parent panel. A panel hands
//   its children mouse positions relative to the child's own top-left corner; contains() takes
//   the parent's coordinates.
// - Mouse, wheel and key operations answer true when they handled the event.
// - A component that must look different clears its up-to-date flag (repaint, setEnabled,
//   setVisible); the frame's idle sees the root panel out of date and draws. Nothing is drawn
//   outside the frame's draw pass.
// - A component is owned by the panel that holds it (removeDeleteAllComponents deletes it).
// - Everything here runs on the GUI thread: parameter echoes from other threads reach receptors
//   only through the GUI thread's idle (PendingEchoes), so components keep plain values.
//
// The mouse button word is the kit's (platform/gui/KitInput.h): left 0x2, middle 0x4, right 0x8,
// shift 0x10, control 0x20, alt 0x40, apple 0x80; a right press or shift (0x18) opens context menus.

#include "platform/gui/CRect.h"
#include "platform/gui/KitInput.h"

class AContainer;
class AFrame;
class APanel;
class CControl;
class CDrawContext;

class AComponent {
 public:
  AComponent() = default;
  AComponent(const AComponent&) = delete;
  AComponent& operator=(const AComponent&) = delete;
  virtual ~AComponent() = default;

  virtual void setBounds(int x, int y, int width, int height);
  virtual void setLocation(int x, int y);
  // Whether (px, py), in the parent's coordinates, lies in the component; the right and bottom
  // edges are outside.
  virtual bool contains(int px, int py) const;
  // The frame of the root panel; null while the component is in no container.
  virtual AFrame* getFrame() const;
  // With inWindow false: the position relative to the root panel. With true: inside the editor
  // window (the root panel adds the frame's offset and takes off the scroll offset). 0 while the
  // component is in no container.
  virtual int getAbsolutePosX(bool inWindow) const;
  virtual int getAbsolutePosY(bool inWindow) const;

  // Draws the whole component with its top-left corner at (x, y) of the context; the caller has
  // set the context's clip rectangle.
  virtual void paint(CDrawContext* context, int x, int y) = 0;
  // Draws the part in `clip` (already set on the context); the base draws everything.
  virtual void paint(CDrawContext* context, int x, int y, CRect& clip);
  // Draws the component when it is not up to date and reports the rectangle drawn in `painted`
  // (the empty rectangle when nothing was drawn).
  virtual void update(CDrawContext* context, int x, int y, CRect& painted);
  virtual bool isUpToDate() const;
  // Called on every idle pass of the editor.
  virtual void idle();
  virtual void focusGained();
  virtual void focusLost();
  virtual bool mouseMoved(int x, int y);
  virtual bool mouseDragged(int x, int y);
  virtual bool mousePressed(int x, int y, int buttons);
  virtual bool mouseReleased(int x, int y);
  virtual bool mouseExited();
  virtual bool onWheel(int x, int y, float distance);
  virtual bool onKeyDown(VstKeyCode& key);
  virtual bool onKeyUp(VstKeyCode& key);
  virtual AComponent* getComponentAt(int x, int y);
  // Told the editor view's position when it changes.
  virtual void currentPositionChanged(int x, int y);
  virtual void setEnabled(bool enabled);
  virtual long controlModifierClicked(CDrawContext* context, CControl* control, long buttons);
  virtual bool isVisible() const;
  virtual void setVisible(bool visible);

  void setComponentType(int type) { componentType_ = type; }
  int getComponentType() const { return componentType_; }
  void setContainer(AContainer* container) { container_ = container; }
  AContainer* getContainer() const { return container_; }
  // The panel that holds the component (its container is always a panel's child list).
  APanel* getParentPanel() const;
  // Asks for a repaint at the next update; draws nothing.
  void repaint() { upToDate_ = false; }
  void setUpToDate(bool upToDate) { upToDate_ = upToDate; }
  bool hasFocus() const { return hasFocus_; }
  bool isEnabled() const { return enabled_; }
  void setUserId(int id) { userId_ = id; }
  int getUserId() const { return userId_; }

  int getX() const { return x_; }
  int getY() const { return y_; }
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  // The component's rectangle in its parent's coordinates.
  CRect getRect() const { return CRect(x_, y_, x_ + width_, y_ + height_); }

 protected:
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  int userId_ = 0;
  int componentType_ = 0;  // jacks: 1 input, 2 output
  AContainer* container_ = nullptr;
  bool upToDate_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool hasFocus_ = false;
};
