/*
 * Advances one mass point of a cable by a time step. initTorseur adds bending forces to the
 * neighbours' sums, moveA turns a node's sum, springs, damping, gravity and finger into a
 * velocity, and moveB applies that velocity and clears the sum. moveA reads the neighbours'
 * positions, so the whole chain should pass one phase before the next begins.
 */
#include "gui/editor/CableNode.h"

#include <cmath>

#include "gui/editor/Cable.h"
#include "gui/editor/Physics.h"

namespace {

// Added and taken away again in the updates, so that velocities and positions that decay toward
// zero end at zero instead of lingering as denormal numbers.
constexpr double kDenormalGuard = 1e-50;

}  // namespace

// Vectors shorter than 1e-4 become zero, so nodes that coincide cause no bending force instead of
// a division by almost nothing.
void CableNode::normalise(const vect& in, vect& out) {
  const double length = std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z);
  if (length < 1e-4) {
    out = vect{};
    return;
  }
  out = vect{in.x / length, in.y / length, in.z / length};
}

// A mass of practically zero gets the inverse 0, so forces never accelerate such a node.
CableNode::CableNode(double x, double y, double depth, double mass, Cable* cable)
    : x_(x), y_(y), depth_(depth), mass_(mass), inverseMass_(mass > 1e-25 ? 1.0 / mass : 0.0), cable_(cable) {}

// With x 110, centre 100, depth 50 and factor 0.002 the node is seen at 111; at depth 0 it is seen
// where it lies.
double CableNode::seenX(const Physics& physics) const { return x_ + (x_ - physics.persX()) * depth_ * physics.pers(); }

double CableNode::seenY(const Physics& physics) const { return y_ + (y_ - physics.persY()) * depth_ * physics.pers(); }

double CableNode::seenDistanceSquared(const Physics& physics, double x, double y) const {
  const double dx = x - seenX(physics);
  const double dy = y - seenY(physics);
  return dx * dx + dy * dy;
}

void CableNode::addBending(const CableNode& from, CableNode& target) const {
  vect u;
  vect v;
  normalise({x_ - from.x_, y_ - from.y_, 0.0}, u);
  normalise({target.x_ - x_, target.y_ - y_, 0.0}, v);
  // This is the sine of the bend, 0 for a straight chain. With u (1, 0) and v (0, 1) it is 1, and
  // the target is pushed along u, back toward the straight line.
  const double w = u.x * v.y - u.y * v.x;  // z of u × v
  // v × (u × v), in the plane
  target.forceX_ += bending_ * (v.y * w);
  target.forceY_ += bending_ * (-v.x * w);
}

void CableNode::initTorseur(const Physics&) {
  if (bending_ == 0.0) return;
  // An end of the chain bends against a neighbour one pixel below it, whose push goes nowhere.
  CableNode virtualPrevious(x_, y_ + 1.0, 0.0, 0.0, nullptr);
  CableNode virtualNext(x_, y_ + 1.0, 0.0, 0.0, nullptr);
  CableNode& previous = previous_ != nullptr ? *previous_ : virtualPrevious;
  CableNode& next = next_ != nullptr ? *next_ : virtualNext;
  addBending(previous, next);
  addBending(next, previous);
}

void CableNode::moveA(const Physics& physics) {
  // Cleared before the return, so a fixed node reports no force.
  lastForceX_ = 0.0;
  lastForceY_ = 0.0;
  if (!mobile_) return;
  double fx = forceX_;
  double fy = forceY_;
  // Springs of rest length 0: the neighbours pull each other together.
  const double k = physics.springStrength();
  for (const CableNode* neighbour : {previous_, next_}) {
    if (neighbour == nullptr) continue;
    fx += k * (neighbour->x_ - x_);
    fy += k * (neighbour->y_ - y_);
  }
  fx -= physics.damping() * vx_;
  fy -= physics.damping() * vy_;
  fy += gravityFactor_ * physics.gravity() * mass_;
  if (physics.fingerActive() && !cable_->isFingerImmune()) {
    const double seenX = this->seenX(physics);
    const double seenY = this->seenY(physics);
    const double dx = physics.fingerX() - seenX;
    const double dy = physics.fingerY() - seenY;
    const double d2 = dx * dx + dy * dy;
    const double radius = physics.fingerRadius();
    // The lower bound avoids dividing by zero when the finger is exactly on the node.
    if (radius * radius > d2 && d2 > 1e-25) {
      const double d = std::sqrt(d2);
      // Full strength at the centre, none at the rim: at distance 5 of radius 20 it is 0.75 of the
      // strength.
      const double s = (1.0 - d / radius) * physics.fingerStrength();
      fx += (seenX - physics.fingerX()) * s / d;
      fy += (seenY - physics.fingerY()) * s / d;
    }
  }
  const double dt = physics.timeStep();
  vx_ = (vx_ + (fx * inverseMass_ * dt + kDenormalGuard)) - kDenormalGuard;
  vy_ = (dt * (fy * inverseMass_) + kDenormalGuard + vy_) - kDenormalGuard;
  lastForceX_ = fx;
  lastForceY_ = fy;
}

void CableNode::moveB(const Physics& physics) {
  const double dt = physics.timeStep();
  // Uses the velocity moveA has just updated, which keeps the springs steadier than the old one
  // would.
  x_ = (dt * vx_ + kDenormalGuard + x_) - kDenormalGuard;
  y_ = (dt * vy_ + kDenormalGuard + y_) - kDenormalGuard;
  // initTorseur only adds to these, so they must start the next step at zero.
  forceX_ = 0.0;
  forceY_ = 0.0;
}
