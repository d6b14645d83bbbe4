#pragma once
// The curve pane of the curve editor window: it edits one of the four tracking curves of the
// programme (the edited curve, drawn in its own colour) over the curves of the other trackers that
// are on (drawn in darker colours), all as polylines through their points. It loads the curves
// from the plug-in and writes the edited one back after every stroke, undo and redo.
//
// The range is [-1, 1] on both axes with 255 points, point j at x = j * 2 / 255 - 1. The eraser
// sets the points it passes to 0 and keeps them, so the curve always has every point.
//
// The pane follows the curve parameters 259 to 262 as a receptor (GUI thread only: the echoes of
// other threads wait in the editor's pending echoes). An echo of the edited curve reloads the
// curves and keeps the undo history; the pane's own writes come back that way too.

#include <array>
#include <vector>

#include "gui/toolkit/ACurvePane.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "presets/ParamIds.h"

class KorvanaCurveInterface;

class KORBigCurveEdit : public ACurvePane, public AParameterReceptor {
 public:
  static constexpr int kCurveCount = 4;
  static constexpr int kFirstCurveId = ParamId::COURBE1_TRACKING;

  // `instrument` is the editor's, which also answers the curve interface.
  KORBigCurveEdit(InstrumentInterface* instrument, int width, int height);
  ~KORBigCurveEdit() override;

  // Reloads the four curves from the plug-in; the edited one becomes the pane's curve.
  virtual void UpdateCurve();
  // Ids 259 to 262: a change of the edited curve reloads it.
  void setParameter(int id, float value) override;
  void setHighlight(float value) override {}
  // Edits curve `curve` over the given range; both stacks start from the curve as it is now.
  using ACurvePane::Resize;
  virtual void Resize(float xmin, float xmax, float ymin, float ymax, int curve);

  void paint(CDrawContext* context, int x, int y) override;
  void _paint(float xmin, float xmax, float ymin, float ymax, int width, int height) override;
  void _paintPoints(float xmin, float xmax) override;
  void Erase(float x, float y) override;
  void UpdateParent() override;
  // The tools come from the window's buttons: the pane's own menu has no effect here.
  void valueChanged(CControl* control) override {}

  int editedCurve() const { return editedCurve_; }

 private:
  // The real x of point j.
  float pointX(int j) const;

  std::array<Curve, kCurveCount> copies_;
  KorvanaCurveInterface* curves_;
  int editedCurve_ = -1;
  std::array<CColor, kCurveCount> editedColors_;
  std::array<CColor, kCurveCount> otherColors_;
  std::vector<float> output_;
};
