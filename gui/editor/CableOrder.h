#pragma once
// The drawing ranks of a set of cables, from where they cross (Cable::crossingOrder): the cable
// that lies over another where they cross gets the higher rank, so that it is drawn later, in
// front. Crossings may contradict each other in a ring (a over b, b over c, c over a): no order
// draws a ring as it lies, and a ring's cables are put in an order that turns few of its
// crossings over: the cable that lies over the fewest of the ring's others still to place goes
// to the back first, then single cables move to wherever fewer crossings turn over, until no
// such move is left. Crossings outside rings are always drawn as they lie. Cables that no
// crossing ties together go in front of each other as the more stretched one (the larger end
// distance), then the one made later.
//
// The ranks depend only on the cables' last drawn points and the order they were made in, not on
// the order they stand in: ranking again without a draw in between gives the same ranks, so the
// cable set's sorting toward them comes to an end.
//
// GUI thread only. The working storage is kept from one ranking to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

class Cable;

class CableOrder {
 public:
  // Gives the cables the ranks 0 .. n − 1 (Cable::setDrawingRank), 0 at the back.
  void rank(const std::vector<Cable*>& cables);

 private:
  // Whether cable a lies over cable b where they cross (indices into sorted_).
  bool over(int a, int b) const { return over_[static_cast<size_t>(a) * sorted_.size() + b] != 0; }
  // Tarjan's search for the rings (strongly connected groups) from cable v: a group is placed
  // once every group it lies over is.
  void search(int v);
  // Ranks the cables of the group just found (group_), behind the groups still to come.
  void placeGroup();
  // Moves single cables of line_ to where fewer of the group's crossings turn over, while a move
  // gains.
  void improveLine();

  std::vector<Cable*> sorted_;  // by end distance, then by the order they were made
  std::vector<uint8_t> over_;   // n × n: over_[a n + b] when a lies over b
  std::vector<int> index_;      // the search's visiting order, −1 not yet visited
  std::vector<int> lowest_;     // the smallest visiting order reachable
  std::vector<int> stack_;
  std::vector<uint8_t> onStack_;
  std::vector<int> group_;   // the group being placed
  std::vector<int> under_;  // per member of a group: the members still to place that it lies over
  std::vector<int> line_;   // the group's members, the back first
  int visited_ = 0;
  int nextRank_ = 0;
};
