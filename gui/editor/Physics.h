#pragma once
// The settings that every cable of one cable set shares: the constants of the mass-spring
// simulation, the finger (the mouse pointer, which pushes cables aside), the perspective under
// which the finger sees the cables, and the drawing quality. The editor changes only the finger,
// the perspective and the quality; the constants keep their defaults.

class Physics {
 public:
  void setFingerX(double x) { fingerX_ = x; }
  void setFingerY(double y) { fingerY_ = y; }
  void setPers(double factor) { pers_ = factor; }
  void setPersX(double x) { persX_ = x; }
  void setPersY(double y) { persY_ = y; }
  void setFingerActive(bool active) { fingerActive_ = active; }
  void setRenderingQuality(bool high) { renderingQuality_ = high; }

  double gravity() const { return gravity_; }
  double damping() const { return damping_; }
  double springStrength() const { return springStrength_; }
  double timeStep() const { return timeStep_; }
  double nodeMass() const { return nodeMass_; }
  bool fingerActive() const { return fingerActive_; }
  double fingerX() const { return fingerX_; }
  double fingerY() const { return fingerY_; }
  double fingerStrength() const { return fingerStrength_; }
  double fingerRadius() const { return fingerRadius_; }
  double pers() const { return pers_; }
  double persX() const { return persX_; }
  double persY() const { return persY_; }
  bool renderingQuality() const { return renderingQuality_; }

 private:
  double gravity_ = 100.0;  // toward larger y, down the screen
  double damping_ = 0.04;
  double springStrength_ = 10.0;
  double timeStep_ = 0.01;  // simulated seconds per step
  double nodeMass_ = 0.01;
  bool fingerActive_ = true;
  double fingerX_ = -40.0;
  double fingerY_ = -40.0;
  double fingerStrength_ = 30.0;  // force at the finger's centre
  double fingerRadius_ = 50.0;    // pixels
  double pers_ = 0.0;
  double persX_ = 0.0;
  double persY_ = 0.0;
  bool renderingQuality_ = true;
};
