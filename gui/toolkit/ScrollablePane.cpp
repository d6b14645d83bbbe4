/*
 * Shows a movable, zoomable window of a real rectangle and translates between its units and
 * pixels. The state behind it is a scroll position and a zoom per axis, which this code keeps
 * within 0 to 1; the coordinate mappings, thumb sizes and marker places are computed from them at
 * each use, so a change needs only a repaint. A press selects what the gesture does (zoom, move a
 * thumb or act in the plot), the drags follow that choice, and the release clears it.
 */
#include "gui/toolkit/ScrollablePane.h"

#include <algorithm>

#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/COptionMenu.h"

namespace {

constexpr CColor kZoneColor = MakeCColor(100, 100, 100, 0);
// Pixels along the bar. paintBars takes this length off the marker's travel, so at zoom 1 the
// marker ends flush with the plot's edge.
constexpr int kMarkerLength = 10;
// Auto-scroll: pixels beyond the edge per step, and the largest step.
constexpr int kScrollDistance = 10;
constexpr int kMaxScrollStep = 3;

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

ScrollablePane::ScrollablePane(InstrumentInterface* instrument, int width, int height, float xmin, float xmax,
                               float ymin, float ymax, int horizontalBarHeight, int verticalBarWidth, CColor background,
                               CColor track, CColor thumb, CColor fourth, CColor zoomMarker, CColor corner)
    : instrument_(instrument),
      background_(background),
      trackColor_(track),
      thumbColor_(thumb),
      fourthColor_(fourth),
      zoomMarkerColor_(zoomMarker),
      cornerColor_(corner) {
  Resize(width, height, xmin, xmax, ymin, ymax, horizontalBarHeight, verticalBarWidth);
}

// Sets the fields without a repaint, which lets the constructor use it too. Any bar drag in
// progress is abandoned, because its grab offset belongs to the old geometry.
void ScrollablePane::Resize(int width, int height, float xmin, float xmax, float ymin, float ymax,
                            int horizontalBarHeight, int verticalBarWidth) {
  plotWidth_ = static_cast<float>(width - verticalBarWidth);
  plotHeight_ = static_cast<float>(height - horizontalBarHeight);
  verticalBarWidth_ = static_cast<float>(verticalBarWidth);
  horizontalBarHeight_ = static_cast<float>(horizontalBarHeight);
  xmin_ = xmin;
  xmax_ = xmax;
  ymin_ = ymin;
  ymax_ = ymax;
  xRange_ = xmax - xmin;
  yRange_ = ymax - ymin;
  verticalPosition_ = 0.5f;
  horizontalPosition_ = 0.0f;
  draggingVerticalThumb_ = draggingHorizontalThumb_ = false;
  zoomingVertically_ = zoomingHorizontally_ = false;
  grabOffset_ = 0;
  width_ = width;
  height_ = height;
}

void ScrollablePane::Resize(float xmin, float xmax, float ymin, float ymax) {
  Resize(width_, height_, xmin, xmax, ymin, ymax, static_cast<int>(horizontalBarHeight_),
         static_cast<int>(verticalBarWidth_));
  repaint();
}

// Only the plot absorbs the change of size: the bars keep their thickness, and ranges, scroll
// positions and zooms stay as they are.
void ScrollablePane::setBounds(int x, int y, int width, int height) {
  plotWidth_ = static_cast<float>(width) - verticalBarWidth_;
  plotHeight_ = static_cast<float>(height) - horizontalBarHeight_;
  AComponent::setBounds(x, y, width, height);
}

void ScrollablePane::valueChanged(CControl* control) {
  if (menu_ != nullptr && control == menu_) _menuPressed(menu_->getCurrentIndex(false));
}

// ---- coordinates ----

std::pair<float, float> ScrollablePane::real_to_screen(float x, float y) const {
  // At this zoom the whole range would be W / fx pixels wide, of which W (1 - fx) / fx lie outside
  // the plot; the scroll position says what share of those is hidden on the left. With range 10,
  // zoom 0, W = 100 and position 0, fx is 0.1, and the points xmin and xmin + 1 land at 0.5 and
  // 99.5 from the origin. The half pixel makes the later truncation to int round to the nearest
  // pixel.
  const float fx = visibleX();
  const float fy = visibleY();
  const float sx = ((x - xmin_) / xRange_ * (plotWidth_ - 1.0f) - plotWidth_ * horizontalPosition_ * (1.0f - fx)) / fx +
                   0.5f + static_cast<float>(originX_);
  // Measured down from ymax_, since pixel rows grow downwards while real y grows upwards.
  const float sy = ((ymax_ - y) / yRange_ * (plotHeight_ - 1.0f) - plotHeight_ * verticalPosition_ * (1.0f - fy)) / fy +
                   0.5f + static_cast<float>(originY_);
  return {sx, sy};
}

std::pair<float, float> ScrollablePane::screen_to_real(float px, float py) const {
  const float fx = visibleX();
  const float fy = visibleY();
  // For xmin 0, range 10, zoom 0, W = 100 and position 0.5, pixel 0 gives 4.5 and pixel 100 gives
  // 5.5: one unit from the middle of the range.
  const float x = xmin_ + xRange_ * (fx * px + (1.0f - fx) * plotWidth_ * horizontalPosition_) / plotWidth_;
  const float y = ymax_ - yRange_ * (fy * py + (1.0f - fy) * plotHeight_ * verticalPosition_) / plotHeight_;
  return {x, y};
}

// ---- drawing ----

void ScrollablePane::SetForeColor(const CColor& color) { drawContext_->setFrameColor(color); }

void ScrollablePane::SetBackColor(const CColor& color) { drawContext_->setFillColor(color); }

void ScrollablePane::MoveTo(float x, float y) {
  const auto [sx, sy] = real_to_screen(x, y);
  drawContext_->moveTo(CPoint(static_cast<int>(sx), static_cast<int>(sy)));
}

void ScrollablePane::LineTo(float x, float y) {
  const auto [sx, sy] = real_to_screen(x, y);
  drawContext_->lineTo(CPoint(static_cast<int>(sx), static_cast<int>(sy)));
}

void ScrollablePane::fillPixels(int left, int top, int right, int bottom, const CColor& color) {
  drawContext_->setFrameColor(color);
  drawContext_->setFillColor(color);
  // CRect's right and bottom edges are exclusive, hence the + 1. A length of zero, such as a thumb
  // shorter than one pixel, therefore gives an empty rectangle.
  drawContext_->fillRect(CRect(left, top, right + 1, bottom + 1));
}

void ScrollablePane::paint(CDrawContext* context, int x, int y) {
  CRect clip(x, y, x + width_, y + height_);
  paint(context, x, y, clip);
}

void ScrollablePane::paint(CDrawContext* context, int x, int y, CRect& clip) {
  drawContext_ = context;
  // The origin must be stored before _paint runs, because real_to_screen adds it to every point
  // the subclass draws.
  originX_ = x;
  originY_ = y;
  CRect saved;
  context->getClipRect(saved);
  const int w = static_cast<int>(plotWidth_);
  const int h = static_cast<int>(plotHeight_);
  // Confines the background and the subclass's drawing to the plot, so lines that run past the
  // visible range cannot cover the bars.
  CRect plot = CRect(x, y, x + w, y + h) & clip;
  context->setClipRect(plot);
  if (background_ == kTransparentCColor) {
    if (APanel* parent = getParentPanel()) {
      // The point is the same corner in the parent's coordinates: for a pane at x_ = 30 whose
      // first 5 pixels are clipped away, it is 35.
      parent->paintBack(context, plot, CPoint(plot.left - x + x_, plot.top - y + y_), kOpaque);
    }
  } else if (!plot.isEmpty()) {
    fillPixels(plot.left, plot.top, plot.right - 1, plot.bottom - 1, background_);
  }
  const auto [left, top] = screen_to_real(0.0f, 0.0f);
  const auto [right, bottom] = screen_to_real(plotWidth_, plotHeight_);
  // Pixel row 0 holds the largest y, so bottom is passed as ymin and top as ymax.
  _paint(left, right, bottom, top, w, h);
  // The bars lie outside the plot's clip, so the former clip has to return before they are
  // painted.
  context->setClipRect(saved);
  context->setFillColor(kZoneColor);
  context->setFrameColor(kWhiteCColor);
  paintBars(x, y);
  drawContext_ = nullptr;
}

void ScrollablePane::paintBars(int x, int y) {
  const int w = static_cast<int>(plotWidth_);
  const int h = static_cast<int>(plotHeight_);
  const int barHeight = static_cast<int>(horizontalBarHeight_);
  const int barWidth = static_cast<int>(verticalBarWidth_);
  const int hTrack = static_cast<int>(horizontalTrack());
  const int vTrack = static_cast<int>(verticalTrack());
  if (barHeight != 0) {
    if (horizontalZoneFraction_ != 0.0f) fillPixels(x + hTrack, y + h, x + w - 1, y + h + barHeight - 1, kZoneColor);
    // The marker's travel is the zone less the marker itself. For W = 200 and a fraction of 0.2
    // the zone starts at 160 and the travel is 30, so zoom 0 puts the marker at 160 and zoom 1 at
    // 190, covering pixels 190 to 199.
    const int zone = static_cast<int>(horizontalZoneFraction_ * plotWidth_ - kMarkerLength);
    const int marker =
        static_cast<int>(plotWidth_ - static_cast<float>(zone + kMarkerLength) + static_cast<float>(zone) * horizontalZoom_) + x;
    fillPixels(marker, y + h, marker + kMarkerLength - 1, y + h + barHeight - 1, zoomMarkerColor_);
    fillPixels(x, y + h, x + hTrack - 1, y + h + barHeight - 1, trackColor_);
    // Painted after the track, on top of it.
    const int start = horizontalThumbStart();
    fillPixels(x + start, y + h, x + start + horizontalThumb() - 1, y + h + barHeight - 1, thumbColor_);
  }
  if (barWidth != 0) {
    if (verticalZoneFraction_ != 0.0f) fillPixels(x + w, y + vTrack, x + w + barWidth - 1, y + h - 1, kZoneColor);
    const int zone = static_cast<int>(verticalZoneFraction_ * plotHeight_ - kMarkerLength);
    const int marker =
        static_cast<int>(plotHeight_ - static_cast<float>(zone + kMarkerLength) + static_cast<float>(zone) * verticalZoom_) + y;
    fillPixels(x + w, marker, x + w + barWidth - 1, marker + kMarkerLength - 1, zoomMarkerColor_);
    fillPixels(x + w, y, x + w + barWidth - 1, y + vTrack - 1, trackColor_);
    const int start = verticalThumbStart();
    fillPixels(x + w, y + start, x + w + barWidth - 1, y + start + verticalThumb() - 1, thumbColor_);
  }
  if (barHeight != 0 && barWidth != 0) {
    fillPixels(x + w, y + h, x + w + barWidth - 1, y + h + barHeight - 1, cornerColor_);
  }
}

// ---- scrolling and zooming ----

void ScrollablePane::HorScroll(float d) {
  // The pixels the thumb can travel; d is the wanted thumb start. With a track of 160 and a thumb
  // of 40, d = 30 gives position 30 / 120 = 0.25. When the thumb fills the track there is no
  // travel, and the early return avoids a division by zero and keeps the position.
  const float room = horizontalTrack() - static_cast<float>(horizontalThumb());
  if (room == 0.0f) return;
  horizontalPosition_ = clampUnit(d / room);
}

void ScrollablePane::VertScroll(float d) {
  const float room = verticalTrack() - static_cast<float>(verticalThumb());
  if (room == 0.0f) return;
  verticalPosition_ = clampUnit(d / room);
}

void ScrollablePane::zoomHorizontally(int x) {
  const float track = horizontalTrack();
  if (track == plotWidth_) return;  // no zoom zone
  // With W = 200 and the zone starting at 160, x = 170 gives 0.25; a pointer dragged past either
  // end of the zone holds the zoom at 0 or 1.
  horizontalZoom_ = clampUnit((static_cast<float>(x) - track) / (plotWidth_ - track));
}

void ScrollablePane::zoomVertically(int y) {
  const float track = verticalTrack();
  // Without a zoom zone the divisor below would be zero.
  if (track == plotHeight_) return;
  verticalZoom_ = clampUnit((static_cast<float>(y) - track) / (plotHeight_ - track));
}

bool ScrollablePane::pressOnBars(int px, int py) {
  const float x = static_cast<float>(px);
  const float y = static_cast<float>(py);
  const bool inHorizontalBar = y >= plotHeight_ && y < plotHeight_ + horizontalBarHeight_;
  const bool inVerticalBar = x >= plotWidth_ && x < plotWidth_ + verticalBarWidth_;
  // The upper limit takes in the corner square between the bars. This test comes before the
  // vertical one, so a press in the corner sets the horizontal zoom, clamped to 1.
  if (inHorizontalBar && x >= horizontalTrack() && x < plotWidth_ + verticalBarWidth_) {
    zoomHorizontally(px);
    zoomingHorizontally_ = true;
    return true;
  }
  if (inVerticalBar && y >= verticalTrack() && y < plotHeight_ + horizontalBarHeight_) {
    zoomVertically(py);
    zoomingVertically_ = true;
    return true;
  }
  if (inHorizontalBar && x >= 0.0f && x < horizontalTrack()) {
    const int start = horizontalThumbStart();
    // A press on the track beside the thumb centres the thumb on the pointer first.
    if (px < start || px >= start + horizontalThumb()) HorScroll(static_cast<float>(px - horizontalThumb() / 2));
    draggingHorizontalThumb_ = true;
    // The pointer's distance from the thumb's start, taken after any centring so that it fits the
    // new position. Drags subtract it again, which keeps the same spot of the thumb under the
    // pointer: a thumb at 30 pressed at 45 gives 15, and a drag to 55 asks for a start at 40.
    grabOffset_ = static_cast<int>(x - horizontalPosition_ * (horizontalTrack() - static_cast<float>(horizontalThumb())));
    return true;
  }
  if (inVerticalBar && y >= 0.0f && y < verticalTrack()) {
    const int start = verticalThumbStart();
    if (py < start || py >= start + verticalThumb()) VertScroll(static_cast<float>(py - verticalThumb() / 2));
    draggingVerticalThumb_ = true;
    grabOffset_ = static_cast<int>(y - verticalPosition_ * (verticalTrack() - static_cast<float>(verticalThumb())));
    return true;
  }
  return false;
}

bool ScrollablePane::autoScroll(int& x, int& y) {
  const int w = static_cast<int>(plotWidth_);
  const int h = static_cast<int>(plotHeight_);
  // Clamps both coordinates, whichever axis scrolled, so the caller gets a point inside the plot.
  auto toEdge = [&] {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
  };
  // The horizontal axis goes first: while the pointer is beyond a side edge, the vertical position
  // does not change, even if it is also above or below the plot.
  if (x >= w || x < 0) {
    // Fewer than 10 pixels beyond the edge gives step 1, 10 to 19 gives 2, and anything farther
    // gives 3.
    const int step = std::min((x >= w ? x - w : -x) / kScrollDistance + 1, kMaxScrollStep);
    // The step is applied to the scroll position, not to real units: step 3 with W = 200 moves it
    // by 0.015.
    const float move = static_cast<float>(step) / plotWidth_;
    horizontalPosition_ = x >= w ? std::min(1.0f, horizontalPosition_ + move) : std::max(0.0f, horizontalPosition_ - move);
    toEdge();
    return true;
  }
  if (y >= h || y < 0) {
    const int step = std::min((y >= h ? y - h : -y) / kScrollDistance + 1, kMaxScrollStep);
    const float move = static_cast<float>(step) / plotHeight_;
    verticalPosition_ = y >= h ? std::min(1.0f, verticalPosition_ + move) : std::max(0.0f, verticalPosition_ - move);
    toEdge();
    return true;
  }
  return false;
}

// ---- mouse ----

bool ScrollablePane::mousePressed(int x, int y, int buttons) {
  pressed_ = true;
  if (pressOnBars(x, y)) {
    repaint();
    return true;
  }
  if (x < 0 || y < 0 || static_cast<float>(x) >= plotWidth_ || static_cast<float>(y) >= plotHeight_) return true;
  // An exact comparison, so a right click that carries any other button or modifier flag goes to
  // the subclass.
  if (menu_ != nullptr && buttons == kRButton) {
    // Ends the gesture at once, so drags that arrive after the menu opens are ignored.
    pressed_ = false;
    ShowMenu(x, y);
    return true;
  }
  // Set only here, so drags reach the subclass only if the press began in the plot.
  plotPressed_ = true;
  const auto [rx, ry] = screen_to_real(static_cast<float>(x), static_cast<float>(y));
  if (_mousePressed(rx, ry, buttons)) repaint();
  return true;
}

bool ScrollablePane::mouseDragged(int x, int y) {
  if (!pressed_) return false;
  // A bar gesture keeps its mode even when the pointer leaves the bar, and the subclass hears
  // nothing of it until the release.
  if (zoomingHorizontally_ || zoomingVertically_ || draggingHorizontalThumb_ || draggingVerticalThumb_) {
    if (zoomingHorizontally_) zoomHorizontally(x);
    if (zoomingVertically_) zoomVertically(y);
    if (draggingHorizontalThumb_) HorScroll(static_cast<float>(x - grabOffset_));
    if (draggingVerticalThumb_) VertScroll(static_cast<float>(y - grabOffset_));
    repaint();
    return true;
  }
  // Has to come before the conversion below: it moves the point to the edge and changes the scroll
  // position that screen_to_real uses.
  const bool scrolled = autoScroll(x, y);
  bool changed = false;
  if (plotPressed_ && x >= 0 && y >= 0 && static_cast<float>(x) < plotWidth_ && static_cast<float>(y) < plotHeight_) {
    const auto [rx, ry] = screen_to_real(static_cast<float>(x), static_cast<float>(y));
    changed = _mouseDragged(rx, ry);
  }
  if (scrolled || changed) repaint();
  return true;
}

bool ScrollablePane::mouseReleased(int x, int y) {
  // This release belongs to the click that opened the menu; the subclass never saw its press, so
  // it is not told of the release either.
  if (menuShown_) {
    menuShown_ = false;
    return true;
  }
  pressed_ = false;
  x = std::clamp(x, 0, static_cast<int>(plotWidth_ - 1.0f));
  y = std::clamp(y, 0, static_cast<int>(plotHeight_ - 1.0f));
  const auto [rx, ry] = screen_to_real(static_cast<float>(x), static_cast<float>(y));
  // Called after bar gestures as well. The mode flags are cleared only afterwards, so the subclass
  // can still tell from them what kind of gesture is ending.
  const bool changed = _mouseReleased(rx, ry);
  draggingHorizontalThumb_ = draggingVerticalThumb_ = false;
  zoomingHorizontally_ = zoomingVertically_ = false;
  plotPressed_ = false;
  if (changed) repaint();
  return true;
}

// Positions are not limited to the plot: over the bars the subclass receives coordinates outside
// the visible rectangle.
bool ScrollablePane::mouseMoved(int x, int y) {
  const auto [rx, ry] = screen_to_real(static_cast<float>(x), static_cast<float>(y));
  if (_mouseMoved(rx, ry)) repaint();
  return true;
}

// ---- menu ----

void ScrollablePane::ShowMenu(int x, int y) {
  if (menu_ == nullptr) return;
  AFrame* frame = getFrame();
  if (frame == nullptr) return;
  // The frame takes menus at their place on the root panel and moves them into the window.
  const CPoint at(x + getAbsolutePosX(false), y + getAbsolutePosY(false));
  menu_->setViewSize(CRect(at.x, at.y, at.x, at.y));
  // Set only once a menu and a frame are known to exist, as the flag makes mouseReleased swallow
  // the next release.
  menuShown_ = true;
  frame->showMenu(menu_);
}
