#pragma once
// One mass point of a cable's chain. A step of the simulation is three passes over the chain:
// initTorseur (the bending term adds to the neighbours' force accumulators), moveA (the velocity
// from springs to the neighbours, damping, gravity, the finger and the accumulated forces; the
// cable runs it twice per step) and moveB (the position from the velocity; the accumulator is
// emptied). A node that is not mobile (a cable's pinned end) keeps a zero velocity and moves only
// when placed.

class Cable;
class Physics;

class CableNode {
 public:
  // A three-component vector; the chain lies in the plane z = 0.
  struct vect {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
  };
  // `in` scaled to length 1, or the zero vector when its length is below 1e-4.
  static void normalise(const vect& in, vect& out);

  CableNode(double x, double y, double depth, double mass, Cable* cable);

  void setPrec(CableNode* previous) { previous_ = previous; }
  void setNext(CableNode* next) { next_ = next; }
  void setMobile(bool mobile) { mobile_ = mobile; }
  // Strength of the bending term; 0 for every node of the editor's cables.
  void setBendingCoefficient(double b) { bending_ = b; }
  // Places the node at (x, y).
  void constrainedMove(double x, double y) {
    x_ = x;
    y_ = y;
  }
  void move(double dx, double dy) {
    x_ += dx;
    y_ += dy;
  }

  // The squared distance from (x, y) to the node as the finger sees it: higher nodes appear
  // shifted away from the perspective centre.
  double seenDistanceSquared(const Physics& physics, double x, double y) const;

  void initTorseur(const Physics& physics);
  void moveA(const Physics& physics);
  void moveB(const Physics& physics);

  double getX() const { return x_; }
  double getY() const { return y_; }
  double getDepth() const { return depth_; }
  double getVelocityX() const { return vx_; }
  double getVelocityY() const { return vy_; }
  double getForceX() const { return forceX_; }
  double getForceY() const { return forceY_; }
  double getLastForceX() const { return lastForceX_; }
  double getLastForceY() const { return lastForceY_; }
  bool isMobile() const { return mobile_; }

 private:
  // Where the finger sees the node.
  double seenX(const Physics& physics) const;
  double seenY(const Physics& physics) const;
  // Adds the bending push that this node's bend gives `target`, seen from `from` through this
  // node to `target`.
  void addBending(const CableNode& from, CableNode& target) const;

  double forceX_ = 0.0;  // external forces collected for the current step
  double forceY_ = 0.0;
  double lastForceX_ = 0.0;  // total force of the last velocity update
  double lastForceY_ = 0.0;
  double gravityFactor_ = 1.0;
  double bending_ = 0.0;
  double x_;
  double y_;
  double depth_;  // height above the panel, 0 to 50; the finger sees higher nodes in perspective
  double vx_ = 0.0;
  double vy_ = 0.0;
  double mass_;
  double inverseMass_;
  bool mobile_ = true;
  CableNode* previous_ = nullptr;
  CableNode* next_ = nullptr;
  Cable* cable_;
};
