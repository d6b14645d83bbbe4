#pragma once
// A patch cable: a chain of 40 mass points pinned at both ends to the jacks, pulled together by
// springs, pulled down by gravity, slowed by damping and pushed aside by the finger (Physics).
// At rest it hangs in a parabola below the line between its ends. The nodes also have a depth,
// their height above the panel, rising in a half ellipse from 0 at the ends to 50 in the middle:
// the finger sees the cable in perspective, and where two cables cross the one whose crossing
// part lies higher is drawn in front.
//
// The cable set owns the cables and steps them from the editor's idle with the time in 64-bit
// milliseconds: one simulation step per 10 ms of real time, at most 100 per idle, so a long pause
// loses simulated time instead of running long. A cable whose nodes have come to rest (within a
// few thousandths of a pixel of where they would end) skips its steps until something moves it:
// an end placed elsewhere, a swing, or the finger coming within or going out of its reach. An
// editor full of cables then costs nothing while nothing moves. Nothing here allocates after
// construction.

#include <cstdint>
#include <vector>

#include "gui/editor/CableNode.h"
#include "gui/editor/CableStyle.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CRect.h"

class CDrawContext;
class Physics;

class Cable {
 public:
  static constexpr int kNodeCount = 40;
  static constexpr int kLayers = 5;
  static constexpr double kMaxDepth = 50.0;
  static constexpr int64_t kStepMillis = 10;
  static constexpr int64_t kMaxStepsPerIdle = 100;
  // At rest when no mobile node moves faster than this (pixels per second) nor feels more force
  // than this (springs, gravity, damping and finger together, in mass × pixels per second²): the
  // node then lies within about 2e-3 pixels of its resting place.
  static constexpr double kRestSpeed = 1e-3;
  static constexpr double kRestForce = 1e-4;

  // The colours of the five flavours, given by the output jack that feeds the cable.
  static constexpr CColor color_oscillator{180, 32, 0, 255};  // flavour 1
  static constexpr CColor color_filter{235, 90, 0, 255};      // 2
  static constexpr CColor color_envelope{0, 150, 0, 255};     // 3
  static constexpr CColor color_vca{0, 200, 0, 255};          // 4
  static constexpr CColor color_other{180, 180, 180, 255};    // 5

  // A straight cable from (x1, y1) to (x2, y2), its nodes evenly spaced on the line; `data` is
  // the input jack it belongs to (or null), kept for the cable set. `physics` must outlive it.
  Cable(double x1, double y1, double x2, double y2, Physics* physics, void* data);
  Cable(const Cable&) = delete;
  Cable& operator=(const Cable&) = delete;

  // Places the first end.
  void setStartPos(int x, int y);
  // Places the other end and drags the inner nodes along evenly, each by its share of the move.
  void setEndPos(int x, int y);
  // Swings the inner nodes by (dx, dy), the middle most, the nodes next to the ends by about 0.77
  // of it (the view moved).
  void move(double dx, double dy);
  // Runs the simulation steps due since the last idle, none while the cable rests.
  void idle(int64_t now);
  bool isResting() const { return resting_; }
  // Something outside the cable changed what moves it (the finger, the perspective): the
  // simulation runs again from the next idle.
  void wake() { resting_ = false; }
  // Whether the finger at (x, y) reaches one of the nodes as the simulation sees them (in
  // perspective, within the finger's radius).
  bool withinFingerReach(double x, double y) const;

  // Drawing order, a strict total order: the cable of the higher drawing rank lies in front, and
  // of two cables of the same rank the one made later. The cable set gives the ranks from where
  // its cables cross (CableOrder).
  bool isInFrontOf(const Cable* other) const;
  void setDrawingRank(int rank) { rank_ = rank; }
  int getDrawingRank() const { return rank_; }
  // Where the two cables cross, +1 when this one lies over `other`, −1 when under; 0 when they do
  // not cross. The first of the cables' 8-node segments (from nodes 0, 8, 16, 24 of the cable made
  // first, and inside from those of the other) whose boxes meet decides: the segment that lies
  // higher on its hump is over, and of two as high the one of the cable made later. Uses the
  // points of the last draw; crossingOrder(b) of a is −crossingOrder(a) of b.
  int crossingOrder(const Cable* other) const;
  // +1 when this cable's segment from node i to i + 8 lies over the other's from j to j + 8, −1
  // when under, 0 when their boxes do not meet.
  int compareNodePair(const Cable* other, int i, int j) const;
  void updateCableDist();
  // Counts the cables in the order they were made: the key that settles what the geometry leaves
  // equal.
  uint64_t getSerial() const { return serial_; }

  // Rebuild marks: a cable that no connection claims again is deleted by the cable set.
  void unused() { used_ = false; }
  bool isUnused() const { return !used_; }
  // True when the ends lie exactly at these two points, in either order; the cable is then
  // marked used and takes `data`.
  bool isUsed(int x1, int y1, int x2, int y2, void* data);

  void setFingerImmunity(bool immune);
  bool isFingerImmune() const { return fingerImmune_; }
  void setSelected(bool selected) { selected_ = selected; }
  bool isSelected() const { return selected_; }
  int getFlavor() const { return flavour_; }
  // Flavours 1 to 5 take their colour; any other keeps the colour the cable has.
  void setFlavor(int flavour);

  // Draws the cable when it meets `area`.
  void draw(CDrawContext* context, const CRect& area);
  bool intersects(const CRect& area) const { return style_.intersects(area); }
  bool mouseOver(int x, int y) const { return style_.mouseOver(x, y); }
  void getRange(CRect& range) const { style_.getRange(range); }
  // The box the cable would be drawn in now, grown as getRange's.
  void getNextRange(CRect& range) const { style_.getNextRange(nodes_.data(), range); }
  bool hasChanged() const { return style_.hasChanged(nodes_.data()); }

  void* getData() const { return data_; }
  const CableNode& getNode(int i) const { return nodes_[i]; }
  int getNodeCount() const { return kNodeCount; }
  double getCableDist() const { return endDistance_; }
  const CableStyle& getStyle() const { return style_; }

 private:
  CableNode& first() { return nodes_.front(); }
  CableNode& last() { return nodes_.back(); }
  // Whether no mobile node moves or is pushed more than kRestSpeed and kRestForce allow.
  bool hasComeToRest() const;

  void* data_;
  int64_t lastIdle_ = 0;
  bool used_ = true;
  std::vector<CableNode> nodes_;  // reserved once; the nodes point at their neighbours
  CableStyle style_;
  Physics* physics_;
  bool fingerImmune_ = false;
  double endDistance_ = 0.0;
  int flavour_ = 0;  // 0: not yet set
  bool selected_ = false;
  bool resting_ = false;
  int rank_ = 0;
  uint64_t serial_;
};
