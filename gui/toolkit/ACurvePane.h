#pragma once
// A scrollable pane holding one editable curve: a function from x to y stored as points on a grid
// of x values (the x range divided by the point count), drawn with seven tools (free drawing,
// eraser, line, parable, noise, sine, square). Every completed gesture can be undone and redone.
// The pane knows nothing of where the curve comes from: a subclass loads it and writes it back in
// UpdateParent, which runs after every completed gesture, undo and redo.
//
// Grid keys. A point written at x lands on the key step * floor(x / step), so every key is a
// multiple of the step and neighbouring grid positions keep keys of their own on both sides of 0
// (rounding toward zero would give the positions just left and right of 0 the same key 0).
// Reading at x takes the point of x's key, else the nearest point to its left, else the first
// point: the curve reads as a staircase.
//
// Gestures run press, drags, release. The top band (0.9 <= y <= 1) starts no gesture. Line,
// parable, sine and square strokes redraw from the curve as it was at the press (a rubber band);
// free drawing and the eraser change it as the pointer goes; noise adds to the curve of the press.
// A parable, once released, can be shaped by moving the mouse without a button; the next press
// and release commit it.

#include <cstdint>
#include <deque>
#include <map>
#include <random>

#include "gui/toolkit/ScrollablePane.h"

class ACurveToolListener;

class ACurvePane : public ScrollablePane {
 public:
  using Curve = std::map<float, float>;
  // The tools in the order of the menu and of the tool buttons.
  enum EToolModes { kFreeDrawing = 0, kEraser, kLine, kParable, kNoise, kSine, kSquare };
  static constexpr int kToolCount = 7;

  // A pane over x in [0, 1] and y in [0, 1]. `width` is the point count until a subclass sets the
  // real count (before the first Resize).
  ACurvePane(InstrumentInterface* instrument, int width, int height, int verticalBarWidth, int horizontalBarHeight,
             CColor background, CColor track, CColor thumb);
  ~ACurvePane() override;

  // New ranges: the curve becomes the one point (xmin, 0), the stacks empty but for it.
  using ScrollablePane::Resize;
  void Resize(float xmin, float xmax, float ymin, float ymax) override;
  void _paint(float xmin, float xmax, float ymin, float ymax, int width, int height) override;
  bool _mousePressed(float x, float y, int buttons) override;
  bool _mouseReleased(float x, float y) override;
  bool _mouseMoved(float x, float y) override;
  bool _mouseDragged(float x, float y) override;
  void _menuPressed(long index) override;
  // While the pane has the focus: Ctrl+Z undoes, Ctrl+Y redoes.
  bool onKeyDown(VstKeyCode& key) override;

  virtual void selectTool(EToolModes tool);
  // Leaves the shaping of a parable.
  virtual void Hide();
  virtual void _paintPoints(float xmin, float xmax);
  virtual void Erase(float x, float y);
  virtual float GenericValueAt(const Curve& curve, float x) const;
  virtual float CurveValueAt(float x) const { return GenericValueAt(curve_, x); }
  virtual float SecondValueAt(float x) const { return GenericValueAt(snapshot_, x); }
  virtual void SetCurveValueAt(float x, float y) { SetMapValueAt(curve_, x, y); }
  virtual void SetMapValueAt(Curve& curve, float x, float y) const { curve[gridKey(x)] = y; }
  // Hands the edited curve to the owner.
  virtual void UpdateParent() = 0;

  // Tells the listener at once whether undo and redo are available.
  void setSelectionToolListener(ACurveToolListener* listener);
  void Undo();
  void Redo();

  // The tool strokes, at the pointer's real position.
  void FreeDrawing(float x, float y);
  void LineDrawing(float x, float y);
  void CurveDrawing(float x, float y);
  void ChangeCurveSlope(float x, float y);
  void SinusDrawing(float x, float y);
  void NoiseDrawing(float x, float y);
  void SquareDrawing(float x, float y);

  // The noise tool's generator starts from the time; tests start it where they like.
  void seedNoise(uint32_t seed) { random_.seed(seed); }
  float gridKey(float x) const;
  const Curve& curve() const { return curve_; }
  int undoDepth() const { return static_cast<int>(undo_.size()); }
  int redoDepth() const { return static_cast<int>(redo_.size()); }
  int drawingMode() const { return drawingMode_; }
  int pointCount() const { return pointCount_; }

 protected:
  // Drawing modes; the tools select them through kModeOfTool.
  enum Mode { kModeFree = 0, kModeLine, kModeParable, kModeShaping, kModeSine, kModeNoise, kModeSquare, kModeEraser };

  // Whether the point of key `key` is drawn in the highlight colour.
  bool highlighted(float key) const;
  // Tells the listener what the stacks allow now.
  void tellStacks();

  Curve curve_;
  // The curve as it was when the gesture began.
  Curve snapshot_;
  float xStep_ = 0.0f;
  CColor curveColor_ = MakeCColor(70, 70, 255, 0);
  CColor highlightColor_ = MakeCColor(255, 0, 255, 255);
  bool highlighting_ = false;
  float curvature_ = 1.0f;
  float pressX_ = 0.0f;
  float currentX_ = 0.0f;
  // The anchor of the gesture.
  float lastX_ = 0.0f;
  float lastY_ = 0.0f;
  float parableStartX_ = 0.0f;
  float parableStartY_ = 0.0f;
  float parableEndX_ = 0.0f;
  float parableEndY_ = 0.0f;
  int drawingMode_ = kModeFree;
  std::deque<Curve> undo_;
  std::deque<Curve> redo_;
  bool blocked_ = false;
  ACurveToolListener* toolListener_ = nullptr;
  int pointCount_;

 private:
  // Removes the keys k with from <= k < to.
  void eraseSpan(float from, float to);
  // The straight segment between the anchor and (x, y), over the grid, and its right end.
  void drawSegment(float x, float y);
  // The next noise factor, in [0, 2).
  float nextNoise();

  std::mt19937 random_;
};

// Told by the curve pane of the tool chosen and of what the undo and redo stacks allow.
class ACurveToolListener {
 public:
  virtual void toolSelectionChanged(ACurvePane::EToolModes tool) = 0;
  virtual void setUndoAvailable(bool available) = 0;
  virtual void setRedoAvailable(bool available) = 0;

 protected:
  ~ACurveToolListener() = default;
};
