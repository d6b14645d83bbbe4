/*
 * Simulates one patch cable as a chain of nodes between two fixed ends, and settles which of two
 * cables lies in front. Moving an end or swinging the cable shifts nodes and wakes it; idle() then
 * steps the simulation until hasComeToRest() lets it sleep. For the drawing order, crossingOrder()
 * compares the style's points segment by segment, with node depths and then serials deciding,
 * while isInFrontOf() goes by rank first.
 */
#include "gui/editor/Cable.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gui/editor/Physics.h"

namespace {

// The node pairs that decide the drawing order: segments of 8 nodes starting at these nodes.
constexpr int kOrderSegment = 8;
// The last segment ends at point 24 + 8 = 32, so a cable needs at least 33 nodes.
constexpr int kOrderStarts[] = {0, 8, 16, 24};

std::atomic<uint64_t> cablesMade{0};

}  // namespace

Cable::Cable(double x1, double y1, double x2, double y2, Physics* physics, void* data)
    : data_(data), style_(kLayers, kNodeCount), physics_(physics), serial_(cablesMade++) {
  constexpr double half = 0.5 * (kNodeCount - 1);
  nodes_.reserve(kNodeCount);
  for (int i = 0; i < kNodeCount; ++i) {
    // h runs from 1 to −1 along the cable, so the depth follows a half ellipse: 0 at both ends and
    // kMaxDepth in the middle.
    const double h = (half - i) / half;
    nodes_.emplace_back(x1 + (x2 - x1) * i / (kNodeCount - 1), y1 + (y2 - y1) * i / (kNodeCount - 1),
                        kMaxDepth * std::sqrt(1.0 - h * h), physics->nodeMass(), this);
  }
  // Linked only once all nodes exist, as the links are addresses into nodes_; the vector must not
  // grow afterwards.
  for (int i = 0; i < kNodeCount; ++i) {
    if (i > 0) nodes_[i].setPrec(&nodes_[i - 1]);
    if (i + 1 < kNodeCount) nodes_[i].setNext(&nodes_[i + 1]);
  }
  first().setMobile(false);
  last().setMobile(false);
  updateCableDist();
}

void Cable::updateCableDist() {
  endDistance_ = std::hypot(first().getX() - last().getX(), first().getY() - last().getY());
}

// Unlike setEndPos(), this shifts no inner node and leaves them to the simulation.
void Cable::setStartPos(int x, int y) {
  if (first().getX() == x && first().getY() == y) return;
  first().constrainedMove(x, y);
  updateCableDist();
  wake();
}

void Cable::setEndPos(int x, int y) {
  if (last().getX() == x && last().getY() == y) return;
  const int dx = static_cast<int>(x - last().getX());
  const int dy = static_cast<int>(y - last().getY());
  // Each inner node takes a share of the end's movement that grows with its index, about half of
  // it in the middle. The movement is read before the last node itself is moved.
  for (int j = 1; j <= kNodeCount - 2; ++j) {
    nodes_[j].move(static_cast<double>(j * dx) / (kNodeCount - 1), static_cast<double>(j * dy) / (kNodeCount - 1));
  }
  last().constrainedMove(x, y);
  updateCableDist();
  wake();
}

void Cable::move(double dx, double dy) {
  if (dx == 0.0 && dy == 0.0) return;
  wake();
  constexpr double n = kNodeCount;
  for (int j = 1; j <= kNodeCount - 2; ++j) {
    // The weight is close to 1 in the middle and falls to roughly three quarters beside the ends.
    // With 33 nodes, node 1 has t = −15.5 / 32.5 and w of about 0.77.
    const double t = (j - 0.5 * n) / (n - 0.5);
    const double w = 1.0 - t * t;
    nodes_[j].move(w * dx, w * dy);
  }
}

void Cable::idle(int64_t now) {
  if (resting_) {
    // Kept current during rest, so that a woken cable does not try to make up for the time it
    // slept.
    lastIdle_ = now;
    return;
  }
  // At least one step runs even when calls come quickly, and time beyond kMaxStepsPerIdle steps is
  // dropped after a long pause.
  const int64_t steps = std::clamp<int64_t>((now - lastIdle_) / kStepMillis, 1, kMaxStepsPerIdle);
  lastIdle_ = now;
  const Physics& physics = *physics_;
  for (int64_t step = 0; step < steps; ++step) {
    // Each phase passes over all nodes before the next begins, so no node works with a neighbour
    // that is a phase ahead.
    for (CableNode& node : nodes_) node.initTorseur(physics);
    // The velocity update runs twice, with the same accumulated forces.
    for (CableNode& node : nodes_) node.moveA(physics);
    for (CableNode& node : nodes_) node.moveA(physics);
    for (CableNode& node : nodes_) node.moveB(physics);
  }
  resting_ = hasComeToRest();
}

// Speed alone is not enough: at the turning point of a swing it is near zero while the force is
// still large.
bool Cable::hasComeToRest() const {
  return std::all_of(nodes_.begin(), nodes_.end(), [](const CableNode& node) {
    return !node.isMobile() || (std::abs(node.getVelocityX()) < kRestSpeed && std::abs(node.getVelocityY()) < kRestSpeed &&
                                std::abs(node.getLastForceX()) < kRestForce && std::abs(node.getLastForceY()) < kRestForce);
  });
}

bool Cable::withinFingerReach(double x, double y) const {
  const double radius = physics_->fingerRadius();
  return std::any_of(nodes_.begin(), nodes_.end(), [&](const CableNode& node) {
    return node.isMobile() && node.seenDistanceSquared(*physics_, x, y) < radius * radius;
  });
}

void Cable::setFingerImmunity(bool immune) {
  if (immune == fingerImmune_) return;
  fingerImmune_ = immune;
  wake();
}

// Matches the ends in either direction, and a match claims the cable by marking it used and taking
// the new data.
bool Cable::isUsed(int x1, int y1, int x2, int y2, void* data) {
  const auto at = [](const CableNode& node, int x, int y) { return node.getX() == x && node.getY() == y; };
  const CableNode& a = nodes_.front();
  const CableNode& b = nodes_.back();
  if (!((at(a, x1, y1) && at(b, x2, y2)) || (at(a, x2, y2) && at(b, x1, y1)))) return false;
  used_ = true;
  data_ = data;
  return true;
}

// Returns 1 when this cable's segment is in front, −1 when the other's is, and 0 when their
// bounding boxes are apart. Boxes that only touch, such as x 10 to 40 and 40 to 70, count as
// overlapping.
int Cable::compareNodePair(const Cable* other, int i, int j) const {
  const std::vector<CPoint>& mine = style_.getPoints();
  const std::vector<CPoint>& theirs = other->style_.getPoints();
  const CPoint& a1 = mine[i];
  const CPoint& a2 = mine[i + kOrderSegment];
  const CPoint& b1 = theirs[j];
  const CPoint& b2 = theirs[j + kOrderSegment];
  if (std::min(a1.x, a2.x) > std::max(b1.x, b2.x) || std::min(b1.x, b2.x) > std::max(a1.x, a2.x) ||
      std::min(a1.y, a2.y) > std::max(b1.y, b2.y) || std::min(b1.y, b2.y) > std::max(a1.y, a2.y))
    return 0;
  const auto height = [](const Cable* cable, int k) {
    const auto depth = [cable](int node) { return static_cast<int>(cable->nodes_[node].getDepth()); };
    return depth(k) + depth(k + kOrderSegment);
  };
  const int own = height(this, i);
  const int others = height(other, j);
  if (own != others) return own > others ? 1 : -1;
  return serial_ > other->serial_ ? 1 : -1;
}

int Cable::crossingOrder(const Cable* other) const {
  // Scanned from the cable made first, so that both cables find the same deciding segments.
  if (other->serial_ < serial_) return -other->crossingOrder(this);
  for (int i : kOrderStarts) {
    for (int j : kOrderStarts) {
      if (const int r = compareNodePair(other, i, j); r != 0) return r;
    }
  }
  return 0;
}

// Equal ranks fall back to the serials, which differ between constructed cables, so two of them do
// not tie.
bool Cable::isInFrontOf(const Cable* other) const {
  if (rank_ != other->rank_) return rank_ > other->rank_;
  return serial_ > other->serial_;
}

void Cable::setFlavor(int flavour) {
  static constexpr CColor kFlavourColors[] = {color_oscillator, color_filter, color_envelope, color_vca, color_other};
  if (flavour == flavour_) return;
  flavour_ = flavour;
  // A flavour outside 1 to 5 is stored but leaves the colour as it was.
  if (flavour >= 1 && flavour <= 5) style_.setColor(kFlavourColors[flavour - 1]);
}

void Cable::draw(CDrawContext* context, const CRect& area) {
  // The area only decides whether to draw; the whole cable is then drawn, and the caller's clip
  // rectangle has to cut it.
  if (intersects(area)) style_.draw(context, nodes_.data(), selected_, physics_->renderingQuality());
}
