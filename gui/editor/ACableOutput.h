#pragma once
// An output jack: a signal source, named by its output id. Cables from it take its flavour (their
// colour, 5 until the panel gives it one). A press starts a cable drag from it, or, with the right
// button or shift, opens its connection menu; a disabled output refuses only the press: a drag
// that started on it keeps going. It follows no parameter.

#include "gui/editor/ACable.h"
#include "gui/toolkit/AParameterReceptor.h"

class ACableOutput : public ACable, public AParameterReceptor {
 public:
  ACableOutput(ACableConnectorStyle* style, InstrumentInterface* instrument, int id, const std::string& name,
               int family);

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseDragged(int x, int y) override;
  bool mouseReleased(int x, int y) override;
  void setParameter(int id, float value) override {}
  void setHighlight(float value) override {}

  void setFlavor(int flavour) { flavour_ = flavour; }
  int getFlavor() const { return flavour_; }

 private:
  int flavour_ = 5;
};
