#include "gui/editor/CableOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "platform/gui/COffscreenContext.h"
#include "tests/support/KitFixture.h"

namespace cable_order_test {

constexpr int kWidth = 920;
constexpr int kHeight = 1093;

// Random cables of a layout, the same on every run: ends within `area`, the second end at most
// `span` pixels from the first in each direction.
struct Layout {
  std::string name;
  uint32_t seed;
  int cables;
  CRect area;
  int span;
  bool hangs;  // left to come to rest (sagging) before they are drawn, else drawn straight
  bool rings;  // whether its crossings contradict each other somewhere
};

const Layout kLayouts[] = {
    {"40 across the panel, hanging", 1, 40, {30, 30, 890, 1063}, 900, true, true},
    {"40 across the panel, straight", 2, 40, {30, 30, 890, 1063}, 900, false, true},
    {"40 crowded in a corner", 3, 40, {100, 100, 400, 400}, 300, true, true},
    {"72 short ones", 4, 72, {30, 30, 890, 1063}, 180, true, false},
    {"72 every way", 5, 72, {30, 30, 890, 1063}, 900, true, true},
};

class Placer {
 public:
  explicit Placer(uint32_t seed) : state_(seed) {}
  int within(int low, int high) { return low + static_cast<int>(next() % static_cast<uint32_t>(high - low + 1)); }

 private:
  uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  uint32_t state_;
};

class CableOrderTest : public KitFixture {
 protected:
  // The layout's cables in a set, drawn where they are.
  void build(const Layout& layout) {
    Placer place(layout.seed);
    for (int i = 0; i < layout.cables; ++i) {
      const int x1 = place.within(layout.area.left, layout.area.right);
      const int y1 = place.within(layout.area.top, layout.area.bottom);
      const int x2 = std::clamp(x1 + place.within(-layout.span, layout.span), layout.area.left, layout.area.right);
      const int y2 = std::clamp(y1 + place.within(-layout.span, layout.span), layout.area.top, layout.area.bottom);
      set.addCable(x1, y1, x2, y2, nullptr)->setFlavor(1 + i % 5);
    }
    if (layout.hangs) {
      for (int64_t now = 1000000; now < 1000000 + 20000; now += 50) {
        for (int i = 0; i < set.getCount(); ++i) set.getCable(i)->idle(now);
      }
    }
    set.draw(&context, 500, 300, 0.001, CRect(0, 0, kWidth, kHeight));
  }
  std::vector<Cable*> cables() const {
    std::vector<Cable*> all;
    for (int i = 0; i < set.getCount(); ++i) all.push_back(set.getCable(i));
    return all;
  }
  // reaches[a][b]: from a, lying over one cable after another where they cross, b is reached.
  static std::vector<std::vector<bool>> reaches(const std::vector<Cable*>& all) {
    const size_t n = all.size();
    std::vector<std::vector<bool>> r(n, std::vector<bool>(n, false));
    for (size_t a = 0; a < n; ++a) {
      std::vector<size_t> todo{a};
      while (!todo.empty()) {
        const size_t v = todo.back();
        todo.pop_back();
        for (size_t w = 0; w < n; ++w) {
          if (!r[a][w] && all[v]->crossingOrder(all[w]) > 0) {
            r[a][w] = true;
            todo.push_back(w);
          }
        }
      }
    }
    return r;
  }

  CableSetView set;
  COffscreenContext context{kWidth, kHeight};
};

// Over random layouts the front-to-back order is a strict total order (irreflexive, one of any
// two cables in front, transitive); it keeps every crossing as it lies (the cable over the other
// in front) but inside rings of crossings, where no order can, and there no single cable moved
// elsewhere would turn fewer crossings over; the cable set's sort comes to rest in it.
TEST_F(CableOrderTest, AStrictTotalOrderThatKeepsEveryCrossingOutsideRingsAndSettles) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    set.startCableCheck();
    set.endCableCheck();
    build(layout);
    set.cableSort();  // ranks them
    const std::vector<Cable*> all = cables();
    const size_t n = all.size();

    for (size_t a = 0; a < n; ++a) {
      ASSERT_FALSE(all[a]->isInFrontOf(all[a]));
      for (size_t b = 0; b < n; ++b) {
        if (a == b) continue;
        ASSERT_NE(all[a]->isInFrontOf(all[b]), all[b]->isInFrontOf(all[a])) << a << " " << b;
      }
    }
    for (size_t a = 0; a < n; ++a) {
      for (size_t b = 0; b < n; ++b) {
        if (!all[a]->isInFrontOf(all[b])) continue;
        for (size_t c = 0; c < n; ++c) {
          if (!all[b]->isInFrontOf(all[c])) continue;
          ASSERT_TRUE(all[a]->isInFrontOf(all[c])) << a << " " << b << " " << c;
        }
      }
    }

    const std::vector<std::vector<bool>> ring = reaches(all);
    int crossings = 0;
    int turned = 0;
    for (size_t a = 0; a < n; ++a) {
      for (size_t b = 0; b < n; ++b) {
        if (all[a]->crossingOrder(all[b]) <= 0) continue;
        ++crossings;
        if (all[a]->isInFrontOf(all[b])) continue;
        ++turned;
        EXPECT_TRUE(ring[b][a]) << "a crossing turned over outside a ring: " << a << " " << b;
      }
    }
    EXPECT_GT(crossings, layout.cables / 2);
    EXPECT_EQ(turned > 0, layout.rings) << turned << " of " << crossings << " crossings turned over";

    // A bubble sort needs at most n passes of n steps.
    for (size_t step = 0; step < n * n + n; ++step) set.cableSort();
    const std::vector<Cable*> sorted = cables();
    for (size_t i = 0; i + 1 < n; ++i) EXPECT_TRUE(sorted[i + 1]->isInFrontOf(sorted[i])) << i;
    for (size_t step = 0; step < 2 * n; ++step) set.cableSort();
    EXPECT_EQ(cables(), sorted);

    // No cable moved alone to another place in the order would turn fewer crossings over.
    for (size_t p = 0; p < n; ++p) {
      int gain = 0;
      for (size_t q = p; q-- > 0;) {
        gain += (sorted[q]->crossingOrder(sorted[p]) > 0 ? 1 : 0) - (sorted[p]->crossingOrder(sorted[q]) > 0 ? 1 : 0);
        EXPECT_LE(gain, 0) << "cable " << p << " behind " << q;
      }
      gain = 0;
      for (size_t q = p + 1; q < n; ++q) {
        gain += (sorted[p]->crossingOrder(sorted[q]) > 0 ? 1 : 0) - (sorted[q]->crossingOrder(sorted[p]) > 0 ? 1 : 0);
        EXPECT_LE(gain, 0) << "cable " << p << " in front of " << q;
      }
    }
  }
}

// The ranks come from the cables alone, whatever order they stand in.
TEST_F(CableOrderTest, RanksDoNotDependOnTheOrderTheCablesStandIn) {
  build(kLayouts[2]);
  std::vector<Cable*> all = cables();
  CableOrder order;
  order.rank(all);
  std::vector<int> ranks;
  for (const Cable* cable : all) ranks.push_back(cable->getDrawingRank());
  std::vector<int> sortedRanks = ranks;
  std::sort(sortedRanks.begin(), sortedRanks.end());
  for (int i = 0; i < static_cast<int>(sortedRanks.size()); ++i) ASSERT_EQ(sortedRanks[i], i);

  std::vector<Cable*> reversed(all.rbegin(), all.rend());
  order.rank(reversed);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->getDrawingRank(), ranks[i]) << i;
  std::rotate(all.begin(), all.begin() + 7, all.end());
  order.rank(all);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[(i + all.size() - 7) % all.size()]->getDrawingRank(), ranks[i]);
}

}  // namespace cable_order_test
