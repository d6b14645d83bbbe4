#pragma once
// A component that shows a rectangle of real coordinates: a plot area in which subclasses draw in
// their own units (y points up: the largest y is at the top), optional scroll bars with zoom
// zones along the bottom and right edges, and mouse handling that turns pixel positions into real
// coordinates before handing them to the subclass.
//
// Geometry, in the pane's own pixels: the plot is 0 <= x < W, 0 <= y < H, where W and H are the
// component's size less the bar sizes (a bar of size 0 does not exist). Each bar is a scroll track
// followed by a zoom zone (a fraction of the bar, 0.2 by default); the thumb's length is the
// visible fraction of the track. With range r and zoom z of an axis the visible fraction is
// ((r - 1) z + 1) / r: z = 1 shows the whole range, z = 0 one unit of it.
//
// Subclasses draw inside _paint with SetForeColor, SetBackColor, MoveTo and LineTo in real
// coordinates, on the context of the paint in progress; the pane maps them with real_to_screen.
// A press in the plot goes to _mousePressed unless it is a plain right click and the subclass
// made a menu, which then opens at the pointer. A drag that leaves the plot scrolls it (at most 3
// pixels per event) and reaches the subclass on the plot's edge, and so does the release.

#include <utility>

#include "gui/toolkit/AComponent.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CControl.h"

class COptionMenu;
class InstrumentInterface;

class ScrollablePane : public AComponent, public CControlListener {
 public:
  ScrollablePane(InstrumentInterface* instrument, int width, int height, float xmin, float xmax, float ymin, float ymax,
                 int horizontalBarHeight, int verticalBarWidth, CColor background, CColor track, CColor thumb,
                 CColor fourth, CColor zoomMarker, CColor corner);

  // New sizes and ranges; the scroll positions go back to 0.5 (vertical) and 0 (horizontal), the
  // zooms stay.
  void Resize(int width, int height, float xmin, float xmax, float ymin, float ymax, int horizontalBarHeight,
              int verticalBarWidth);

  void setBounds(int x, int y, int width, int height) override;
  void paint(CDrawContext* context, int x, int y) override;
  void paint(CDrawContext* context, int x, int y, CRect& clip) override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;

  // New real ranges at the present size, then a repaint.
  virtual void Resize(float xmin, float xmax, float ymin, float ymax);
  // The pane's menu tells its choice to _menuPressed (separators not counted).
  void valueChanged(CControl* control) override;
  // The plot contents: the visible real rectangle and the plot's size in pixels.
  virtual void _paint(float xmin, float xmax, float ymin, float ymax, int width, int height) = 0;
  // Mouse events in real coordinates; true asks for a repaint.
  virtual bool _mousePressed(float x, float y, int buttons) = 0;
  virtual bool _mouseReleased(float x, float y) = 0;
  virtual bool _mouseMoved(float x, float y) = 0;
  virtual bool _mouseDragged(float x, float y) = 0;
  virtual void _menuPressed(long index) {}

  // Drawing for _paint, in real coordinates.
  void SetForeColor(const CColor& color);
  void SetBackColor(const CColor& color);
  void MoveTo(float x, float y);
  void LineTo(float x, float y);

  // A real point in the drawing context's coordinates (before truncation to pixels).
  std::pair<float, float> real_to_screen(float x, float y) const;
  // The real point of a pixel position in the pane's own coordinates. Not the exact inverse of
  // real_to_screen, which scales by W - 1 and H - 1 and adds half a pixel.
  std::pair<float, float> screen_to_real(float px, float py) const;
  // Opens the menu, if any, at (x, y) of the pane.
  void ShowMenu(int x, int y);

  float getPlotWidth() const { return plotWidth_; }
  float getPlotHeight() const { return plotHeight_; }
  float getHorizontalPosition() const { return horizontalPosition_; }
  float getVerticalPosition() const { return verticalPosition_; }
  float getHorizontalZoom() const { return horizontalZoom_; }
  float getVerticalZoom() const { return verticalZoom_; }

 protected:
  // The visible fractions of the two axes.
  float visibleX() const { return visibleFraction(xRange_, horizontalZoom_); }
  float visibleY() const { return visibleFraction(yRange_, verticalZoom_); }

  InstrumentInterface* instrument_;
  float xRange_ = 0.0f;
  float yRange_ = 0.0f;
  float xmin_ = 0.0f;
  float xmax_ = 0.0f;
  float ymin_ = 0.0f;
  float ymax_ = 0.0f;
  // kTransparentCColor lets the parent panel's background show through.
  CColor background_;
  // Made and deleted by the subclass.
  COptionMenu* menu_ = nullptr;
  float verticalZoneFraction_ = 0.2f;
  float horizontalZoneFraction_ = 0.2f;
  float verticalZoom_ = 0.0f;
  float horizontalZoom_ = 0.0f;
  float plotWidth_ = 0.0f;
  float plotHeight_ = 0.0f;
  float verticalBarWidth_ = 0.0f;
  float horizontalBarHeight_ = 0.0f;
  float verticalPosition_ = 0.5f;
  float horizontalPosition_ = 0.0f;
  bool draggingVerticalThumb_ = false;
  bool draggingHorizontalThumb_ = false;
  int grabOffset_ = 0;
  bool zoomingVertically_ = false;
  bool zoomingHorizontally_ = false;
  CColor trackColor_;
  CColor thumbColor_;
  CColor fourthColor_;  // kept for subclasses
  CColor zoomMarkerColor_;
  CColor cornerColor_;
  // Valid during a paint only.
  CDrawContext* drawContext_ = nullptr;
  bool pressed_ = false;
  bool plotPressed_ = false;
  bool menuShown_ = false;

 private:
  static float visibleFraction(float range, float zoom) { return ((range - 1.0f) * zoom + 1.0f) / range; }
  // Scroll tracks' lengths and the thumbs' lengths and starts, in pixels.
  float horizontalTrack() const { return (1.0f - horizontalZoneFraction_) * plotWidth_; }
  float verticalTrack() const { return (1.0f - verticalZoneFraction_) * plotHeight_; }
  int horizontalThumb() const { return static_cast<int>(visibleX() * horizontalTrack()); }
  int verticalThumb() const { return static_cast<int>(visibleY() * verticalTrack()); }
  int horizontalThumbStart() const {
    return static_cast<int>(horizontalPosition_ * (horizontalTrack() - static_cast<float>(horizontalThumb())));
  }
  int verticalThumbStart() const {
    return static_cast<int>(verticalPosition_ * (verticalTrack() - static_cast<float>(verticalThumb())));
  }
  void HorScroll(float d);
  void VertScroll(float d);
  void zoomHorizontally(int x);
  void zoomVertically(int y);
  // The press lies on a bar: zoom zone, thumb or track; true when it was one of them.
  bool pressOnBars(int x, int y);
  // A drag outside the plot scrolls one step and moves the point onto the plot's edge; true when
  // it scrolled.
  bool autoScroll(int& x, int& y);
  void paintBars(int x, int y);
  // Fills pixels left..right, top..bottom (inclusive) of the context.
  void fillPixels(int left, int top, int right, int bottom, const CColor& color);

  // Where the paint in progress puts the pane's top-left corner on the context.
  int originX_ = 0;
  int originY_ = 0;
};
