#pragma once
// The small display of the four tracking curves beside the tracking controls. Each curve whose
// tracker is on is drawn as a trail: the points the read position has just passed light up in the
// curve's colour and fade toward the background with age, over a black plot that the panel's
// picture then veils at alpha 60. A double click (two presses within 250 ms) asks for the curve
// editor window through parameter 267.
//
// The view follows the curve parameters 259 to 262 as a receptor; receptors are called on the GUI
// thread only (curve echoes of other threads wait in the editor's pending echoes), so the copies
// of the curves are only ever replaced on the thread that paints them. Each idle pass ages the
// trails and reads the trackers' positions, which the engine publishes for any thread, and draws
// the view again when the trails it shows changed: trackers that stand still or are off leave the
// editor with nothing to draw.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/toolkit/AParameterReceptor.h"
#include "gui/toolkit/ScrollablePane.h"
#include "presets/ParamIds.h"

class KorvanaCurveInterface;

class KORSmallCurveView : public ScrollablePane, public AParameterReceptor {
 public:
  static constexpr int kCurveCount = 4;
  static constexpr int kFirstCurveId = ParamId::COURBE1_TRACKING;
  static constexpr int kOpenCurveWindowId = 267;
  // Idle passes after which a point has faded out.
  static constexpr int kMaxAge = 100;
  static constexpr int64_t kDoubleClickMs = 250;
  static constexpr unsigned char kVeilAlpha = 60;

  // `instrument` is the editor's, which also answers the curve interface.
  KORSmallCurveView(InstrumentInterface* instrument, int width, int height);
  ~KORSmallCurveView() override;

  // Ids 259 to 262: the curve is copied again from the plug-in.
  void setParameter(int id, float value) override;
  void setHighlight(float value) override {}

  void paint(CDrawContext* context, int x, int y) override;
  void idle() override;
  bool mousePressed(int x, int y, int buttons) override;
  void _paint(float xmin, float xmax, float ymin, float ymax, int width, int height) override;
  bool _mousePressed(float x, float y, int buttons) override { return false; }
  bool _mouseReleased(float x, float y) override { return false; }
  bool _mouseMoved(float x, float y) override { return false; }
  bool _mouseDragged(float x, float y) override { return false; }
  void valueChanged(CControl* control) override {}
  void _menuPressed(long index) override {}

  // The curve's value at x, between its points linearly.
  float ValueAt(int curve, float x) const;
  // One idle pass of the trails.
  void AgeCurve();
  // How much of the trail colour a point of that age keeps: 1 at age 0, 0 at kMaxAge.
  static float fade(int age);
  // The points drawn lit for a curve: those of an active tracker that have not faded out.
  std::vector<int> litPoints(int curve);
  int age(int curve, int point) const { return ages_[static_cast<size_t>(curve)][static_cast<size_t>(point)]; }

 private:
  // The point under a read position.
  int pointAt(float position) const;
  // Whether the trails differ from those the last paint showed.
  bool trailsChanged() const;
  void light(int curve, int from, int to);

  std::array<std::vector<float>, kCurveCount> values_;
  std::array<std::vector<int>, kCurveCount> ages_;
  // What the last paint showed of each curve's trail: whether its tracker was on, and the ages.
  std::array<bool, kCurveCount> paintedActive_{};
  std::array<std::vector<int>, kCurveCount> paintedAges_;
  std::array<CColor, kCurveCount> trailColors_;
  std::array<float, kCurveCount> currentPositions_{};
  std::array<float, kCurveCount> previousPositions_{};
  int pointCount_;
  int64_t lastClickTime_;
  KorvanaCurveInterface* curves_;
};
