#pragma once
// The cables of the editor: at most 500 simulated cables in drawing order (the last drawn on
// top), the physics settings they share and the filter that decides which are drawn.
//
// The set keeps no connection of its own. The connection manager rebuilds it from the cable
// parameters every 500 ms: it marks every cable unused (startCableCheck), asks for a cable per
// connection (addCable gives back the cable whose ends already lie at the two jacks, with its
// motion, or makes a new one on top) and deletes the cables that nobody asked for
// (endCableCheck). Between rebuilds the set steps the simulation on every editor idle and, every
// 500 ms, makes one step of a bubble sort that brings the cable lying in front later in the
// drawing order, so the order settles over many steps. What lies in front comes from the ranks
// that CableOrder gives from where the cables are drawn to cross, given again at a sort step when
// a cable was drawn elsewhere or went since the last ranking: a strict total order, so the sort
// ends. A new cable stays on top, where it is made, until its first draw has ranked it.
//
// Cables at rest skip their simulation (Cable::idle); the set wakes the ones that the finger
// reaches before or after it moves, all of them when the finger is switched on or off or the
// perspective changes.
//
// GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/editor/CableDisplayFilter.h"
#include "gui/editor/CableOrder.h"
#include "gui/editor/Physics.h"
#include "platform/gui/CRect.h"

class Cable;
class CDrawContext;

class CableSetView {
 public:
  static constexpr int kCapacity = 500;
  static constexpr int64_t kSortPeriodMillis = 500;
  // Left, top, right and bottom of the whole cable area, redrawn when the set as a whole changed.
  static constexpr CRect kWholeArea{0, 0, 1010, 1360};
  // The drawing rank of a cable not ranked yet: in front of the ranked ones.
  static constexpr int kUnranked = kCapacity;

  CableSetView();
  ~CableSetView();
  CableSetView(const CableSetView&) = delete;
  CableSetView& operator=(const CableSetView&) = delete;

  // The cable whose ends lie exactly at the two points (in either order), marked used and given
  // `data`; else a new cable on top of the others; null when the set is full.
  Cable* addCable(int x1, int y1, int x2, int y2, void* data);

  // The topmost cable that is shown and that (x, y) touches, or null.
  Cable* getCableAt(int x, int y) const;
  // Selects `cable` (null: none) and redraws the whole area.
  void setSelectedCable(Cable* cable);
  // Pulls the selected cable out of its input (its parameter becomes −1); the cable itself goes at
  // the next rebuild.
  void deleteSelectedCable();
  void setFingerActive(bool active);
  void setFingerPosition(double x, double y);
  // Swings every cable by (dx, dy) (the view moved).
  void moveCables(int dx, int dy);

  // Whether something must be drawn again: the whole area, or a cable that moved since its draw.
  bool hasChanged() const;
  // The area to redraw: the whole area when the set changed as a whole, else the union of the
  // ranges of the shown cables that moved, where they were drawn and where they go (ranges reaching
  // left of the panel left out), else empty.
  void getChangeRange(CRect& range) const;
  // Draws the shown cables that meet `area`, first to last, the finger seeing them from the
  // perspective (persX, persY, pers).
  void draw(CDrawContext* context, int persX, int persY, double pers, const CRect& area);

  void startCableCheck();
  void endCableCheck();

  // Steps every cable, and once every 500 ms the drawing order.
  void idle(int64_t now);
  // One step of the drawing-order sort, the cables ranked first when the ranks are out of date.
  void cableSort();

  int getCount() const { return static_cast<int>(cables_.size()); }
  Cable* getCable(int index) const { return cables_[static_cast<size_t>(index)].get(); }
  Physics& getPhysics() { return physics_; }
  const CableDisplayFilter& getFilter() const { return filter_; }

 private:
  void wakeAll();

  Physics physics_;
  bool changed_ = false;
  std::vector<std::unique_ptr<Cable>> cables_;  // drawing order; never more than kCapacity
  int sortCursor_ = 0;
  CableDisplayFilter filter_;
  int64_t lastSort_ = 0;
  CableOrder order_;
  bool ranksOutOfDate_ = false;
  std::vector<Cable*> ranked_;  // the cables as handed to order_
};
