/*
 * Draws the tracking curves from three things kept per curve: a copy of its values, an age for
 * each point and the last read position. The idle pass drives the display: AgeCurve() raises the
 * ages and sets those of the points just passed back to 0, then trailsChanged() compares them with
 * the record paint() took, and a difference asks for a repaint. A curve change takes a shorter
 * path, since setParameter() replaces the copy and repaints at once. Ages count idle passes, not
 * time, so the trail's speed follows the idle rate.
 */
#include "gui/editor/KORSmallCurveView.h"

#include <algorithm>
#include <cmath>

#include "gui/editor/KorvanaCurveInterface.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CDrawContext.h"

namespace {

constexpr float kMin = -1.0f;
constexpr float kMax = 1.0f;
constexpr CColor kViewBackground = kBlackCColor;
// Bar colours; the view has no bars.
constexpr CColor kViewBarColor = MakeCColor(60, 60, 60);
// The fade below which a point is not drawn.
constexpr float kVisibleFade = 0.1f;
constexpr float kAgeingRate = 20.0f;
// The tracker's position carries its direction as +100 or -100; beyond 50 it has one.
constexpr float kDirectionOffset = 100.0f;
constexpr float kDirectionThreshold = 50.0f;

enum class Direction { None, Forward, Backward };

}  // namespace

KORSmallCurveView::KORSmallCurveView(InstrumentInterface* instrument, int width, int height)
    : ScrollablePane(instrument, width, height, kMin, kMax, kMin, kMax, 0, 0, kViewBackground, kViewBarColor, kViewBarColor,
                     kViewBarColor, kViewBarColor, kViewBarColor),
      trailColors_{MakeCColor(255, 0, 0), MakeCColor(0, 255, 0), MakeCColor(0, 0, 255), MakeCColor(255, 255, 255)},
      curves_(KorvanaCurveInterface::of(instrument)) {
  horizontalZoom_ = verticalZoom_ = 1.0f;
  pointCount_ = curves_->GetNbPointPerCurve();
  for (int i = 0; i < kCurveCount; ++i) {
    values_[static_cast<size_t>(i)].assign(static_cast<size_t>(pointCount_), 0.0f);
    // The starting age of pointCount_ lies beyond kMaxAge, so fade() is below kVisibleFade and no
    // point is lit until AgeCurve() lights it.
    ages_[static_cast<size_t>(i)].assign(static_cast<size_t>(pointCount_), pointCount_);
    currentPositions_[static_cast<size_t>(i)] = previousPositions_[static_cast<size_t>(i)] = xmin_;
  }
  // The direct setParameter() call fetches each curve now, so the zeros above do not wait for a
  // first echo.
  for (int id = kFirstCurveId; id < kFirstCurveId + kCurveCount; ++id) {
    instrument_->getGuiInterface()->addParameterListener(id, this);
    setParameter(id, instrument_->getParameter(id));
  }
  lastClickTime_ = getTimeMillis();
}

// The registry was handed a raw pointer to this view, so all four ids are withdrawn here; the
// instrument and its GUI interface must still be alive.
KORSmallCurveView::~KORSmallCurveView() {
  for (int id = kFirstCurveId; id < kFirstCurveId + kCurveCount; ++id) {
    instrument_->getGuiInterface()->removeParameterListener(id, this);
  }
}

// The value is only a signal; the points come from the curve interface. ValueAt() indexes the copy
// by pointCount_, so both must have the same size.
void KORSmallCurveView::setParameter(int id, float) {
  const int curve = id - kFirstCurveId;
  if (curve < 0 || curve >= kCurveCount) return;
  const KorvanaCurveInterface::Points points = curves_->GetCurve(curve);
  values_[static_cast<size_t>(curve)].assign(points.begin(), points.end());
  repaint();
}

// Maps x to a fractional point index, clamped so that x outside the range gives an end point. With
// 255 points over [-1, 1], x = 0.5 gives p = 190.5, the mean of points 190 and 191.
float KORSmallCurveView::ValueAt(int curve, float x) const {
  const std::vector<float>& values = values_[static_cast<size_t>(curve)];
  const float p = std::clamp((x - xmin_) / xRange_ * static_cast<float>(pointCount_ - 1), 0.0f,
                             static_cast<float>(pointCount_ - 1));
  const int below = static_cast<int>(p);
  const float fraction = p - static_cast<float>(below);
  // Returning here at the last point keeps below + 1 inside the vector.
  if (fraction == 0.0f || below + 1 == pointCount_) return values[static_cast<size_t>(below)];
  return values[static_cast<size_t>(below)] * (1.0f - fraction) + values[static_cast<size_t>(below + 1)] * fraction;
}

// ---- trails ----

float KORSmallCurveView::fade(int age) {
  // Dividing by the full ageing makes the exponential reach exactly 0 at kMaxAge. Age 11 keeps
  // about 0.11 and age 12 about 0.09, so with kVisibleFade at 0.1 a point is drawn through age 11.
  static const float kFullAgeing = 1.0f - std::exp(-kAgeingRate);
  return 1.0f - (1.0f - std::exp(-kAgeingRate * static_cast<float>(age) / static_cast<float>(kMaxAge))) / kFullAgeing;
}

// Rounds down to a point and does not clamp: the caller must pass a position within the range.
int KORSmallCurveView::pointAt(float position) const {
  return static_cast<int>((position - xmin_) / xRange_ * static_cast<float>(pointCount_ - 1));
}

// Both ends are included and cut to the curve; a range such as 0 to -1, which a wrap at point 0
// produces, lights nothing.
void KORSmallCurveView::light(int curve, int from, int to) {
  std::vector<int>& ages = ages_[static_cast<size_t>(curve)];
  for (int p = std::max(from, 0); p <= std::min(to, pointCount_ - 1); ++p) ages[static_cast<size_t>(p)] = 0;
}

void KORSmallCurveView::AgeCurve() {
  for (int i = 0; i < kCurveCount; ++i) {
    if (!curves_->GetTrackingActif(i)) continue;
    std::vector<int>& ages = ages_[static_cast<size_t>(i)];
    // Ageing comes before lighting, so points passed in this pass end at 0. The cap lets old ages
    // settle, after which they no longer cause repaints.
    for (int& pointAge : ages) pointAge = std::min(pointAge + 1, kMaxAge);

    long unused = 0;
    float position = curves_->GetTrackingPos(i, unused);
    Direction direction = Direction::None;
    // For example, 100.5 means forward at 0.5 and -99.5 means backward at 0.5.
    if (position > kDirectionThreshold) {
      direction = Direction::Forward;
      position -= kDirectionOffset;
    } else if (position < -kDirectionThreshold) {
      direction = Direction::Backward;
      position += kDirectionOffset;
    }
    position = std::clamp(position, xmin_, xmax_);
    currentPositions_[static_cast<size_t>(i)] = position;

    const int last = pointCount_ - 1;
    if (direction == Direction::None) {
      // Without a direction the whole curve is lit on each pass, so its ages stay 0 and
      // trailsChanged() finds nothing new.
      light(i, 0, last);
    } else {
      const int j = pointAt(position);
      const int k = pointAt(previousPositions_[static_cast<size_t>(i)]);
      const bool forward = direction == Direction::Forward;
      if (j == k) {
        light(i, j, j);
      } else if (k < j) {
        // Backward from k to j means the position wrapped from the start to the end.
        if (forward) {
          light(i, k, j);
        } else {
          // Going backward from k = 10 to j = 240 lights 0 to 9 and 240 to 254.
          light(i, 0, k - 1);
          light(i, j, last);
        }
      } else {
        if (!forward) {
          light(i, j, k);
        } else {
          // Going forward from k = 250 to j = 5 lights 250 to 254 and 0 to 4; point 5 follows on
          // the next forward pass, as its starting point.
          light(i, k, last);
          light(i, 0, j - 1);
        }
      }
    }
    previousPositions_[static_cast<size_t>(i)] = position;
  }
}

std::vector<int> KORSmallCurveView::litPoints(int curve) {
  std::vector<int> lit;
  if (!curves_->GetTrackingActif(curve)) return lit;
  for (int p = 0; p < pointCount_; ++p) {
    if (fade(age(curve, p)) > kVisibleFade) lit.push_back(p);
  }
  return lit;
}

// Ages of a tracker that is off are not compared, as its curve is not drawn. The painted ages
// start empty, so an active curve differs until the first paint.
bool KORSmallCurveView::trailsChanged() const {
  for (int i = 0; i < kCurveCount; ++i) {
    const bool active = curves_->GetTrackingActif(i);
    if (active != paintedActive_[static_cast<size_t>(i)]) return true;
    if (active && ages_[static_cast<size_t>(i)] != paintedAges_[static_cast<size_t>(i)]) return true;
  }
  return false;
}

void KORSmallCurveView::idle() {
  if (!isEnabled()) return;
  AgeCurve();
  if (trailsChanged()) repaint();
}

// ---- painting ----

void KORSmallCurveView::paint(CDrawContext* context, int x, int y) {
  for (int i = 0; i < kCurveCount; ++i) {
    // Recorded as the painting starts, so the next idle pass compares with the trails this paint
    // shows.
    paintedActive_[static_cast<size_t>(i)] = curves_->GetTrackingActif(i);
    paintedAges_[static_cast<size_t>(i)] = ages_[static_cast<size_t>(i)];
  }
  CRect rect(x, y, x + width_, y + height_);
  context->setFrameColor(background_);
  context->setFillColor(background_);
  context->fillRect(rect);
  ScrollablePane::paint(context, x, y);
  // The panel's picture over the curves, as a translucent veil.
  if (APanel* parent = getParentPanel()) parent->paintBack(context, rect, CPoint(x_, y_), kVeilAlpha);
}

void KORSmallCurveView::_paint(float xmin, float xmax, float ymin, float ymax, int width, int height) {
  for (int i = 0; i < kCurveCount; ++i) {
    if (!curves_->GetTrackingActif(i)) continue;
    const CColor& trail = trailColors_[static_cast<size_t>(i)];
    // Blends one colour part toward the background: 255 over 0 with keep 0.25 gives 255 - 191 =
    // 64. The difference is a signed int, so a background brighter than the trail works too.
    auto faded = [&](uint8_t trailPart, uint8_t backgroundPart, float keep) {
      return static_cast<uint8_t>(trailPart - static_cast<int>((trailPart - backgroundPart) * (1.0f - keep)));
    };
    MoveTo(xmin, ValueAt(i, xmin));
    for (int column = 0; column < width; ++column) {
      const float x = static_cast<float>(column) * xRange_ / plotWidth_ + xmin;
      // The age is picked by column alone, which relies on xmin being the x of the first point.
      // The limit below covers columns beyond the plot width.
      const int point = static_cast<int>(static_cast<float>(column * pointCount_) / plotWidth_);
      const float keep = fade(age(i, std::min(point, pointCount_ - 1)));
      if (keep > kVisibleFade) {
        SetForeColor(MakeCColor(faded(trail.red, background_.red, keep), faded(trail.green, background_.green, keep),
                                faded(trail.blue, background_.blue, keep), trail.alpha));
        LineTo(x, ValueAt(i, x));
      } else {
        // A faded column still moves the pen, so the next lit segment starts beside it instead of
        // bridging the gap.
        MoveTo(x, ValueAt(i, x));
      }
    }
  }
}

// ---- mouse ----

bool KORSmallCurveView::mousePressed(int x, int y, int buttons) {
  if (!isEnabled()) return false;
  const int64_t now = getTimeMillis();
  if (now - lastClickTime_ < kDoubleClickMs) instrument_->setParameter(kOpenCurveWindowId, 1.0f);
  // Each press restarts the interval, so three quick presses send the request twice.
  lastClickTime_ = now;
  return true;
}
