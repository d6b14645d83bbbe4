/*
 * Edits a curve kept as an ordered map, in which each key's value holds until the next key. A
 * press stores an anchor and, for the shapes and the noise, a snapshot; each drag lets the current
 * tool rewrite the span between anchor and pointer; the release commits a changed curve to the
 * undo history. The parable takes two rounds: its first release enters a shaping mode in which the
 * pointer bends it, and the next release commits it. undo_ holds the committed curves, newest
 * last, and redo_ those taken back.
 */
#include "gui/toolkit/ACurvePane.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/gui/COptionMenu.h"

namespace {

constexpr float kTopBand = 0.9f;
constexpr float kNoiseAmplitude = -0.25f;
constexpr float kPi = 3.1415927f;
constexpr char kUndoKey = 'z';
constexpr char kRedoKey = 'y';
// The bar colours that are not constructor arguments; this product's panes have no bars.
constexpr CColor kFourthColor = MakeCColor(0, 0, 0);
constexpr CColor kZoomMarkerColor = MakeCColor(255, 255, 255);
constexpr CColor kCornerColor = MakeCColor(60, 60, 60);

// A name's position is its menu index, which _menuPressed casts to a tool and selectTool uses to
// index kModeOfTool, so both lists must keep one order: entry 2 is Line and gives kModeLine.
constexpr const char* kToolNames[ACurvePane::kToolCount] = {"Free Drawing", "Eraser", "Line",  "Parable",
                                                            "Noise",        "Sine",   "Square"};

// Calls `write` for every grid position from `from` to `to` inclusive, stepping in floating point.
template <class Write>
void forGrid(float from, float to, float step, Write write) {
  // A step of zero or less would never reach the end. Rounding in the additions can also make the
  // loop miss `to`, which is why several strokes write their end point separately.
  if (step <= 0.0f) return;
  for (float v = from; v <= to; v += step) write(v);
}

uint32_t timeSeed() {
  // The narrowing keeps the low 32 bits, the part of the clock count that changes fastest.
  return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

ACurvePane::ACurvePane(InstrumentInterface* instrument, int width, int height, int verticalBarWidth,
                       int horizontalBarHeight, CColor background, CColor track, CColor thumb)
    : ScrollablePane(instrument, width, height, 0.0f, 1.0f, 0.0f, 1.0f, horizontalBarHeight, verticalBarWidth,
                     background, track, thumb, kFourthColor, kZoomMarkerColor, kCornerColor),
      pointCount_(width),
      random_(timeSeed()) {
  verticalZoneFraction_ = 0.0f;
  menu_ = new COptionMenu(CRect(0, 0, 0, 0), this, 0, nullptr, nullptr, kMultipleCheckStyle);
  for (const char* name : kToolNames) menu_->addEntry(name);
  menu_->checkEntry(kFreeDrawing, true);
  // The present curve forms the bottom of the history, because the release code reads undo_.back()
  // without testing for an empty stack.
  undo_.push_back(curve_);
  verticalZoom_ = 1.0f;
}

ACurvePane::~ACurvePane() { menu_->forget(); }

// Rounds down to a multiple of the step, counted from 0 and not from the range's start: with step
// 0.25, 0.6 becomes 0.5. Without a step x is returned as it is.
float ACurvePane::gridKey(float x) const {
  if (xStep_ <= 0.0f) return x;
  return xStep_ * std::floor(x / xStep_);
}

// Starts over with a flat curve at 0 and a new history, as the old keys belong to the old grid.
// The step splits the range into as many parts as the pane was given pixels of width: 0 to 1 over
// 200 gives 0.005.
void ACurvePane::Resize(float xmin, float xmax, float ymin, float ymax) {
  xStep_ = (xmax - xmin) / static_cast<float>(pointCount_);
  curve_.clear();
  SetCurveValueAt(xmin, 0.0f);
  snapshot_.clear();
  undo_.clear();
  redo_.clear();
  if (toolListener_ != nullptr) {
    toolListener_->setUndoAvailable(false);
    toolListener_->setRedoAvailable(false);
  }
  ScrollablePane::Resize(xmin, xmax, ymin, ymax);
  undo_.push_back(curve_);
  verticalZoom_ = 1.0f;
}

void ACurvePane::setSelectionToolListener(ACurveToolListener* listener) {
  toolListener_ = listener;
  // Brings a newly set listener in step at once instead of at the next edit.
  tellStacks();
}

void ACurvePane::tellStacks() {
  if (toolListener_ == nullptr) return;
  // The last entry is the curve on show, so undoing takes at least two.
  toolListener_->setUndoAvailable(undo_.size() > 1);
  toolListener_->setRedoAvailable(!redo_.empty());
}

// ---- tools and menu ----

void ACurvePane::selectTool(EToolModes tool) {
  static constexpr int kModeOfTool[kToolCount] = {kModeFree,  kModeEraser, kModeLine,  kModeParable,
                                                  kModeNoise, kModeSine,   kModeSquare};
  if (tool < 0 || tool >= kToolCount) return;
  // The menu allows several check marks, so all are cleared before the chosen tool gets its own.
  for (int entry = 0; entry < kToolCount; ++entry) menu_->checkEntry(entry, false);
  menu_->checkEntry(tool, true);
  if (toolListener_ != nullptr) toolListener_->toolSelectionChanged(tool);
  drawingMode_ = kModeOfTool[tool];
}

void ACurvePane::_menuPressed(long index) { selectTool(static_cast<EToolModes>(index)); }

void ACurvePane::Hide() {
  // Leaves the shaping round, in which mere pointer movement would go on bending the parable.
  if (drawingMode_ != kModeShaping) return;
  highlighting_ = false;
  drawingMode_ = kModeParable;
}

// ---- reading and writing points ----

float ACurvePane::GenericValueAt(const Curve& curve, float x) const {
  if (curve.empty()) return 0.0f;
  const float key = gridKey(x);
  auto at = curve.lower_bound(key);
  if (at != curve.end() && at->first == key) return at->second;
  if (at == curve.begin()) return curve.begin()->second;
  return std::prev(at)->second;
}

// Removes the keys from `from` up to but not including `to`. `from` must not exceed `to`, since a
// reversed iterator range is invalid; the callers sort their ends first.
void ACurvePane::eraseSpan(float from, float to) {
  curve_.erase(curve_.lower_bound(from), curve_.lower_bound(to));
}

float ACurvePane::nextNoise() {
  // 31 random bits, as a C library's rand() gives them, scaled to [0, 2).
  const uint32_t bits = random_() >> 1;
  return static_cast<float>(bits) * 0x1p-31f * 2.0f;
}

// ---- strokes ----

void ACurvePane::drawSegment(float x, float y) {
  const bool anchorLeft = lastX_ < x;
  const float lx = anchorLeft ? lastX_ : x;
  const float ly = anchorLeft ? lastY_ : y;
  const float rx = anchorLeft ? x : lastX_;
  const float ry = anchorLeft ? y : lastY_;
  eraseSpan(lx, rx);
  forGrid(lx, rx, xStep_, [&](float v) { SetCurveValueAt(v, ly + (v - lx) * (ry - ly) / (rx - lx)); });
  SetCurveValueAt(rx, ry);
}

void ACurvePane::FreeDrawing(float x, float y) {
  if (x == lastX_) {
    SetCurveValueAt(x, y);
    return;
  }
  drawSegment(x, y);
  // Moving the anchor makes the stroke a chain of short segments, one per drag event.
  lastX_ = x;
  lastY_ = y;
}

void ACurvePane::LineDrawing(float x, float y) {
  // Each drag starts again from the curve at the press and the anchor stays put, so only the
  // latest line remains.
  curve_ = snapshot_;
  if (x == lastX_) {
    SetCurveValueAt(x, y);
    return;
  }
  drawSegment(x, y);
}

// Joins anchor and pointer with an exponential bend whose factor runs from 0 at the left end to 1
// at the right. The sign of `e` follows the direction, so that a positive curvature lies above the
// chord whether it rises or falls: at curvature 1 a rise from 0 to 1 and a fall from 1 to 0 both
// pass about 0.62 halfway.
void ACurvePane::CurveDrawing(float x, float y) {
  curve_ = snapshot_;
  if (x == lastX_) return;
  parableStartX_ = lastX_;
  parableStartY_ = lastY_;
  parableEndX_ = x;
  parableEndY_ = y;
  const bool anchorLeft = lastX_ < x;
  const float lx = anchorLeft ? lastX_ : x;
  const float ly = anchorLeft ? lastY_ : y;
  const float rx = anchorLeft ? x : lastX_;
  const float ry = anchorLeft ? y : lastY_;
  const double e = ry >= ly ? -curvature_ : curvature_;
  eraseSpan(lx, rx);
  forGrid(lx, rx, xStep_, [&](float v) {
    const double t = (v - lx) / (rx - lx);
    SetCurveValueAt(v, static_cast<float>(ly + (1.0 - std::exp(t * e)) / (1.0 - std::exp(e)) * (ry - ly)));
  });
  SetCurveValueAt(rx, ry);
  // A curvature set by the shaping serves one drawing; the next plain drag starts from 1.
  curvature_ = 1.0f;
}

void ACurvePane::ChangeCurveSlope(float x, float y) {
  // Copied first, because CurveDrawing writes these fields again. Its start point comes from
  // lastX_ and lastY_, which must still hold the parable's anchor.
  const float sx = parableStartX_;
  const float sy = parableStartY_;
  const float ex = parableEndX_;
  const float ey = parableEndY_;
  if (sx == ex && sy == ey) return;
  const float chord = std::hypot(sx - ex, sy - ey);
  // The pointer's signed distance from the chord.
  float distance = (sy - ey) / chord * (x - ex) - (sx - ex) / chord * (y - ey);
  // Keeps "above the chord" positive when the parable was drawn from right to left.
  if (sx > ex) distance = -distance;
  // Relative to the visible height: with yRange_ 2, a distance of 0.02 gives curvature 1.
  curvature_ = distance * 100.0f / yRange_;
  // A curvature of 0 would make CurveDrawing divide 0 by 0; this small one looks straight.
  if (curvature_ == 0.0f) curvature_ = 0.001f;
  CurveDrawing(ex, ey);
}

void ACurvePane::SinusDrawing(float x, float y) {
  curve_ = snapshot_;
  if (x == lastX_) return;
  const float from = std::min(x, lastX_);
  const float to = std::max(x, lastX_);
  eraseSpan(from, to);
  forGrid(from, to, xStep_, [&](float v) {
    // One full period from the anchor to the pointer: a drag from (0, 0) to (0.8, 0.5) gives 0.5
    // at 0.2 and −0.5 at 0.6.
    SetCurveValueAt(v, lastY_ + (y - lastY_) * std::sin(2.0f * kPi * (v - lastX_) / (x - lastX_)));
  });
  SetCurveValueAt(to, lastY_);
}

void ACurvePane::SquareDrawing(float x, float y) {
  curve_ = snapshot_;
  if (x == lastX_) return;
  const float from = std::min(x, lastX_);
  const float to = std::max(x, lastX_);
  const float middle = (lastX_ + x) / 2.0f;
  eraseSpan(from, to);
  // The left half gets the pointer's level and the right half its mirror image about lastY_,
  // whichever way the drag runs. A drag from 0 to 0.8 at level 0.5 holds 0.5 up to 0.4 and −0.5
  // after it.
  forGrid(from, to, xStep_, [&](float v) { SetCurveValueAt(v, v <= middle ? y : lastY_ - (y - lastY_)); });
  SetCurveValueAt(to, lastY_);
}

void ACurvePane::NoiseDrawing(float x, float y) {
  if (x == lastX_) return;
  const float from = std::min(x, lastX_);
  const float to = std::max(x, lastX_);
  eraseSpan(from, to);
  forGrid(from, to, xStep_,
          [&](float v) { SetCurveValueAt(v, SecondValueAt(v) + (nextNoise() - 1.0f) * y * kNoiseAmplitude); });
  lastX_ = x;
  lastY_ = y;
}

void ACurvePane::Erase(float x, float y) {
  if (x == lastX_) return;
  // The emptied span then reads as the value of the key before it.
  eraseSpan(std::min(x, lastX_), std::max(x, lastX_));
  lastX_ = x;
  lastY_ = y;
  // Keeps at least one point for reading and painting.
  if (curve_.empty()) SetCurveValueAt(0.0f, 0.0f);
}

// ---- gestures ----

bool ACurvePane::_mousePressed(float x, float y, int buttons) {
  pressX_ = x;
  // A press in the top tenth is swallowed, and blocked_ makes the drags that follow it do nothing
  // until the release.
  if (y >= kTopBand && y <= 1.0f) {
    blocked_ = true;
    return true;
  }
  switch (drawingMode_) {
    case kModeFree:
      lastX_ = x;
      lastY_ = y;
      SetCurveValueAt(x, y);
      break;
    case kModeLine:
    case kModeParable:
    case kModeNoise:
      lastX_ = x;
      lastY_ = y;
      snapshot_ = curve_;
      break;
    case kModeSine:
    case kModeSquare:
      // These shapes swing around the level 0.
      lastX_ = x;
      lastY_ = 0.0f;
      snapshot_ = curve_;
      break;
    case kModeEraser:
      lastX_ = x;
      lastY_ = y;
      break;
    // Shaping comes here, so the press that ends it leaves anchor and snapshot alone.
    default:
      break;
  }
  return true;
}

bool ACurvePane::_mouseDragged(float x, float y) {
  currentX_ = x;
  if (blocked_) return true;
  switch (drawingMode_) {
    case kModeFree:
      FreeDrawing(x, y);
      break;
    case kModeLine:
      highlighting_ = true;
      LineDrawing(x, y);
      break;
    case kModeParable:
      highlighting_ = true;
      CurveDrawing(x, y);
      break;
    case kModeShaping:
      ChangeCurveSlope(x, y);
      break;
    case kModeSine:
      highlighting_ = true;
      SinusDrawing(x, y);
      break;
    case kModeNoise:
      NoiseDrawing(x, y);
      break;
    case kModeSquare:
      highlighting_ = true;
      SquareDrawing(x, y);
      break;
    case kModeEraser:
      Erase(x, y);
      break;
    default:
      break;
  }
  return true;
}

bool ACurvePane::_mouseMoved(float x, float y) {
  // Shaping follows the pointer with no button held.
  if (drawingMode_ == kModeShaping) ChangeCurveSlope(x, y);
  return true;
}

bool ACurvePane::_mouseReleased(float x, float y) {
  blocked_ = false;
  highlighting_ = false;
  // After a parable the snapshot holds the parable itself; shaping can still start from it because
  // it erases the same span before writing.
  if (snapshot_ != curve_) snapshot_ = curve_;
  if (drawingMode_ == kModeParable) {
    // The parable just drawn can now be shaped; the release after the shaping commits it.
    drawingMode_ = kModeShaping;
  } else {
    if (drawingMode_ == kModeShaping) drawingMode_ = kModeParable;
    // Only a stroke that changed the curve enters the history. It also empties redo_, whose curves
    // no longer follow from the present one.
    if (curve_ != undo_.back()) {
      UpdateParent();
      undo_.push_back(curve_);
      redo_.clear();
      if (toolListener_ != nullptr) {
        toolListener_->setUndoAvailable(true);
        toolListener_->setRedoAvailable(false);
      }
    }
  }
  UpdateParent();
  return true;
}

void ACurvePane::Undo() {
  // The bottom entry stays. With A, B, C in undo_, one call moves C to redo_ and shows B.
  if (undo_.size() < 2) return;
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  curve_ = undo_.back();
  repaint();
  tellStacks();
  UpdateParent();
}

void ACurvePane::Redo() {
  if (redo_.empty()) return;
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  curve_ = undo_.back();
  repaint();
  tellStacks();
  UpdateParent();
}

bool ACurvePane::onKeyDown(VstKeyCode& key) {
  // The modifier must be control alone; other keys are declined so that they can be handled
  // elsewhere.
  if (!hasFocus() || key.modifier != kModifierControl) return false;
  if (key.character == kUndoKey) {
    Undo();
    return true;
  }
  if (key.character == kRedoKey) {
    Redo();
    return true;
  }
  return false;
}

// ---- painting ----

void ACurvePane::_paint(float xmin, float xmax, float ymin, float ymax, int width, int height) {
  _paintPoints(xmin, xmax);
}

// Marks the span from press to pointer while a shape is dragged, and the whole parable while it is
// being shaped.
bool ACurvePane::highlighted(float key) const {
  auto between = [key](float a, float b) { return key >= std::min(a, b) && key <= std::max(a, b); };
  return (highlighting_ && between(pressX_, currentX_)) ||
         (drawingMode_ == kModeShaping && between(parableStartX_, parableEndX_));
}

void ACurvePane::_paintPoints(float xmin, float xmax) {
  if (curve_.empty()) return;
  MoveTo(curve_.begin()->first, curve_.begin()->second);
  const float* previous = nullptr;
  for (const auto& [key, value] : curve_) {
    SetForeColor(highlighted(key) ? highlightColor_ : curveColor_);
    // Runs level to the next key before the jump, so points (0, 0.2) and (0.5, 0.8) draw a step at
    // 0.5 and no slope.
    if (previous != nullptr) LineTo(key, *previous);
    LineTo(key, value);
    previous = &value;
  }
  // The last value holds up to the right edge.
  LineTo(xmax, curve_.rbegin()->second);
}
