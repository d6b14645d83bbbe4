#pragma once
// Everything that follows a plug-in parameter on screen (knobs, sliders, switches, choices, jacks,
// panels, the toolbar, the curve views). Receptors register with the GUI interface for the ids
// they follow and remove their registrations before they are destroyed. They are called on the
// GUI thread only (see PendingEchoes).

class AParameterReceptor {
 public:
  // The parameter with that id now has that value.
  virtual void setParameter(int id, float value) = 0;
  virtual void setIntParameter(int id, int value) {}
  // Shows a highlight level; receptors without a highlight do nothing.
  virtual void setHighlight(float value) = 0;

 protected:
  ~AParameterReceptor() = default;
};
