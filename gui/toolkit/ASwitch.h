#pragma once
// A multi-position switch bound to one plug-in parameter (ASwitchStyle). It keeps no value of its
// own: every paint reads the parameter, position trunc(value × positions). A click steps to the
// next position, sending the centre of its bin ((position + 0.5) / positions), or picks the value
// from its height, as the style says; these are plain writes, not automated edits. A disabled
// switch whose strip holds a disabled frame shows it. While MIDI learn is on, a press on an
// assignable switch opens the set-up window for its parameter.
//
// GUI thread only.

#include "gui/toolkit/AAssignableComponent.h"
#include "gui/toolkit/AParameterReceptor.h"

class ASwitchStyle;
class GuiInterface;
class InstrumentInterface;

class ASwitch : public AAssignableComponent, public AParameterReceptor {
 public:
  // Sized by the style, registered as receptor of the parameter.
  ASwitch(ASwitchStyle* style, InstrumentInterface* instrument, int parameterId, bool assignable);
  // Leaves the receptor registry.
  ~ASwitch() override;

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  bool mousePressed(int x, int y, int buttons) override;

  // Repaints; the next paint reads the value.
  void setParameter(int id, float value) override;
  // Switches show no highlight.
  void setHighlight(float value) override {}
  virtual void refresh();

  float getValue();
  // A plain write of the parameter; repaints.
  void setValue(float value);
  // Takes the new style and repaints; the size stays.
  void setStyle(ASwitchStyle* style);
  ASwitchStyle* getStyle() const { return style_; }
  int getParameterId() const { return parameterId_; }
  // The strip frame that the switch shows now.
  int getShownFrame();

 protected:
  // Steps 1, 2 and 4 of every switch paint: the container's background, the overlay's shadow and
  // the strip's `frame`.
  void paintFrame(CDrawContext* context, int x, int y, int frame);

  ASwitchStyle* style_;
  InstrumentInterface* instrument_;
  GuiInterface* gui_;
  int parameterId_;
};
