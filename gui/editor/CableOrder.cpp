/*
 * Turns pairwise crossings into one rank per cable. rank fills the over_ table and starts a
 * depth-first search from each cable not yet visited; a group closes only after the groups it lies
 * over, so nextRank_ can simply count upwards. placeGroup lines up each closed group, lets
 * improveLine rearrange it and hands out the ranks. The members are shared working storage, which
 * rank must reset before search runs.
 */
#include "gui/editor/CableOrder.h"

#include <algorithm>

#include "gui/editor/Cable.h"

void CableOrder::rank(const std::vector<Cable*>& cables) {
  sorted_.assign(cables.begin(), cables.end());
  std::sort(sorted_.begin(), sorted_.end(), [](const Cable* a, const Cable* b) {
    if (a->getCableDist() != b->getCableDist()) return a->getCableDist() < b->getCableDist();
    return a->getSerial() < b->getSerial();
  });
  const size_t n = sorted_.size();
  over_.assign(n * n, 0);
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      // Each pair is asked once and sets at most one direction; an order of 0 leaves both entries
      // clear.
      const int order = sorted_[a]->crossingOrder(sorted_[b]);
      if (order > 0) over_[a * n + b] = 1;
      if (order < 0) over_[b * n + a] = 1;
    }
  }
  index_.assign(n, -1);
  lowest_.assign(n, 0);
  onStack_.assign(n, 0);
  stack_.clear();
  visited_ = 0;
  nextRank_ = 0;
  for (int v = 0; v < static_cast<int>(n); ++v) {
    if (index_[v] < 0) search(v);
  }
}

// With 0 over 2 and 2 over 1 the calls nest 0, 2, 1 and finish in reverse: 1 gets rank 0, 2 gets
// rank 1 and 0 gets rank 2.
void CableOrder::search(int v) {
  index_[v] = lowest_[v] = visited_++;
  stack_.push_back(v);
  onStack_[v] = 1;
  for (int w = 0; w < static_cast<int>(sorted_.size()); ++w) {
    if (!over(v, w)) continue;
    if (index_[w] < 0) {
      search(w);
      lowest_[v] = std::min(lowest_[v], lowest_[w]);
    } else if (onStack_[w] != 0) {
      // A visited cable that has left the stack belongs to a group already ranked, so it must not
      // lower v's value.
      lowest_[v] = std::min(lowest_[v], index_[w]);
    }
  }
  if (lowest_[v] != index_[v]) return;
  // v roots a group that lies over nothing unplaced outside itself.
  group_.clear();
  int w = -1;
  do {
    w = stack_.back();
    stack_.pop_back();
    onStack_[w] = 0;
    group_.push_back(w);
  } while (w != v);
  placeGroup();
}

void CableOrder::placeGroup() {
  // The back first: each time the member over the fewest members still to place, then the one
  // first in sorted_.
  std::sort(group_.begin(), group_.end());
  const size_t m = group_.size();
  under_.assign(m, 0);
  for (size_t a = 0; a < m; ++a) {
    for (size_t b = 0; b < m; ++b) under_[a] += over(group_[a], group_[b]) ? 1 : 0;
  }
  line_.clear();
  // In the ring 0 over 1, 1 over 2, 2 over 0 each count starts at 1. Cable 0 wins the tie, which
  // brings 2 down to 0, and 1 comes last: only 0 over 1 is turned over.
  for (size_t placed = 0; placed < m; ++placed) {
    size_t back = m;
    for (size_t a = 0; a < m; ++a) {
      if (under_[a] >= 0 && (back == m || under_[a] < under_[back])) back = a;
    }
    line_.push_back(group_[back]);
    under_[back] = -1;
    for (size_t a = 0; a < m; ++a) {
      if (under_[a] > 0 && over(group_[a], group_[back])) --under_[a];
    }
  }
  improveLine();
  for (int member : line_) sorted_[member]->setDrawingRank(nextRank_++);
}

void CableOrder::improveLine() {
  // This ends because a move needs a gain of at least 1, so the number of crossings turned over
  // falls with each one.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t p = 0; p < line_.size(); ++p) {
      const int cable = line_[p];
      int bestGain = 0;
      size_t bestPlace = p;
      // Behind the cables before it: right where they lie over it, wrong where it lies over them.
      int gain = 0;
      for (size_t q = p; q-- > 0;) {
        gain += (over(line_[q], cable) ? 1 : 0) - (over(cable, line_[q]) ? 1 : 0);
        if (gain > bestGain) {
          bestGain = gain;
          bestPlace = q;
        }
      }
      gain = 0;
      for (size_t q = p + 1; q < line_.size(); ++q) {
        gain += (over(cable, line_[q]) ? 1 : 0) - (over(line_[q], cable) ? 1 : 0);
        if (gain > bestGain) {
          bestGain = gain;
          bestPlace = q;
        }
      }
      if (bestPlace < p) std::rotate(line_.begin() + bestPlace, line_.begin() + p, line_.begin() + p + 1);
      if (bestPlace > p) std::rotate(line_.begin() + p, line_.begin() + p + 1, line_.begin() + bestPlace + 1);
      moved = moved || bestPlace != p;
    }
  }
}
