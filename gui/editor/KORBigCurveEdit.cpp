/*
 * Edits one curve of a set while showing the others behind it. UpdateCurve loads the curves from
 * curves_ into copies_ and puts the edited one into curve_, the working curve that Erase changes
 * and _paintPoints draws. UpdateParent samples curve_ and sends the result back through curves_.
 * Resize chooses the edited curve and must come first, because the x positions used in both
 * directions depend on the pane's range.
 */
#include "gui/editor/KORBigCurveEdit.h"

#include <algorithm>

#include "gui/editor/KorvanaCurveInterface.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CDrawContext.h"

namespace {

constexpr CColor kPaneBackground = kBlackCColor;
// Bar colours; the pane has no bars.
constexpr CColor kPaneBarColor = MakeCColor(60, 60, 60);

}  // namespace

KORBigCurveEdit::KORBigCurveEdit(InstrumentInterface* instrument, int width, int height)
    : ACurvePane(instrument, width, height, 0, 0, kPaneBackground, kPaneBarColor, kPaneBarColor),
      curves_(KorvanaCurveInterface::of(instrument)),
      editedColors_{MakeCColor(255, 0, 0), MakeCColor(0, 255, 0), MakeCColor(0, 0, 255), MakeCColor(255, 255, 255)},
      otherColors_{MakeCColor(150, 0, 0), MakeCColor(0, 100, 0), MakeCColor(0, 0, 100), MakeCColor(60, 60, 60)} {
  horizontalZoom_ = verticalZoom_ = 1.0f;
  // The destructor removes the same ids, so no listener entry outlives the pane.
  for (int id = kFirstCurveId; id < kFirstCurveId + kCurveCount; ++id) {
    instrument_->getGuiInterface()->addParameterListener(id, this);
  }
  pointCount_ = curves_->GetNbPointPerCurve();
  output_.assign(static_cast<size_t>(pointCount_), 0.0f);
}

KORBigCurveEdit::~KORBigCurveEdit() {
  for (int id = kFirstCurveId; id < kFirstCurveId + kCurveCount; ++id) {
    instrument_->getGuiInterface()->removeParameterListener(id, this);
  }
}

// Dividing by the count leaves the last point one step short of the right edge: 4 points over 0 to
// 1 lie at 0, 0.25, 0.5 and 0.75.
float KORBigCurveEdit::pointX(int j) const {
  return static_cast<float>(j) * xRange_ / static_cast<float>(pointCount_) + xmin_;
}

void KORBigCurveEdit::Resize(float xmin, float xmax, float ymin, float ymax, int curve) {
  editedCurve_ = curve;
  Hide();
  ACurvePane::Resize(xmin, xmax, ymin, ymax);
  // The bottom of the stacks is the curve as loaded, not the pane's empty one.
  undo_.pop_back();
  // Has to run before the push, which stores curve_ as the state that undoing can go back to.
  UpdateCurve();
  undo_.push_back(curve_);
}

// Replaces curve_, so edits not yet passed on by UpdateParent are lost. An index outside the set,
// such as −1, leaves curve_ empty, and then no edited curve is painted.
void KORBigCurveEdit::UpdateCurve() {
  curve_.clear();
  for (int i = 0; i < kCurveCount; ++i) {
    Curve& copy = copies_[static_cast<size_t>(i)];
    copy.clear();
    const KorvanaCurveInterface::Points points = curves_->GetCurve(i);
    for (int j = 0; j < pointCount_; ++j) SetMapValueAt(copy, pointX(j), points[static_cast<size_t>(j)]);
  }
  if (editedCurve_ >= 0 && editedCurve_ < kCurveCount) curve_ = copies_[static_cast<size_t>(editedCurve_)];
  repaint();
}

// The value is ignored because the points themselves are read from curves_.
void KORBigCurveEdit::setParameter(int id, float) {
  if (id - kFirstCurveId == editedCurve_) UpdateCurve();
}

void KORBigCurveEdit::UpdateParent() {
  if (editedCurve_ < 0) return;
  // Sampling at the positions where UpdateCurve laid the points brings point j back to slot j.
  for (int j = 0; j < pointCount_; ++j) output_[static_cast<size_t>(j)] = CurveValueAt(pointX(j));
  curves_->SetCurve(editedCurve_, output_.data());
}

void KORBigCurveEdit::Erase(float x, float y) {
  if (x == lastX_) return;
  // Zeroes the points from the smaller x up to, but not including, the larger one, whichever way
  // the pointer went. With lastX_ = 0.25 and x = 0.75, the points at 0.25 and 0.5 become 0. lastX_
  // may change only after both bounds are found.
  const auto from = curve_.lower_bound(std::min(x, lastX_));
  const auto to = curve_.lower_bound(std::max(x, lastX_));
  for (auto point = from; point != to; ++point) point->second = 0.0f;
  lastX_ = x;
  lastY_ = y;
}

// ---- painting ----

void KORBigCurveEdit::paint(CDrawContext* context, int x, int y) {
  CRect rect(x, y, x + width_, y + height_);
  if (APanel* parent = getParentPanel()) parent->paintBack(context, rect, CPoint(x_, y_), kOpaque);
  ScrollablePane::paint(context, x, y);
}

void KORBigCurveEdit::_paint(float xmin, float xmax, float ymin, float ymax, int width, int height) {
  SetBackColor(background_);
  ACurvePane::_paint(xmin, xmax, ymin, ymax, width, height);
}

void KORBigCurveEdit::_paintPoints(float xmin, float xmax) {
  for (int i = 0; i < kCurveCount; ++i) {
    const Curve& copy = copies_[static_cast<size_t>(i)];
    // The edited curve is left to the end so that it lies on top, and it is drawn even when its
    // tracking is off.
    if (i == editedCurve_ || copy.empty() || !curves_->GetTrackingActif(i)) continue;
    SetForeColor(otherColors_[static_cast<size_t>(i)]);
    MoveTo(copy.begin()->first, copy.begin()->second);
    for (const auto& [key, value] : copy) LineTo(key, value);
  }
  if (editedCurve_ < 0 || editedCurve_ >= kCurveCount || curve_.empty()) return;
  curveColor_ = editedColors_[static_cast<size_t>(editedCurve_)];
  MoveTo(curve_.begin()->first, curve_.begin()->second);
  for (const auto& [key, value] : curve_) {
    // The colour is set before the line, so a highlighted point colours the segment that leads to
    // it.
    SetForeColor(highlighted(key) ? highlightColor_ : curveColor_);
    LineTo(key, value);
  }
  // The last point lies before the right edge, so the line is carried on to xmax.
  LineTo(xmax, CurveValueAt(xmax));
}
