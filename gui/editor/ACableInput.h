#pragma once
// An input jack, bound to its cable-input parameter, which it follows as a receptor to show the
// plug picture over the jack while its default connection is bypassed (−2). A press starts a cable
// drag from it, or, with the right button or shift, opens its connection menu; a disabled input
// (under a closed trap door) refuses the press, which then goes on to what lies under it.

#include "gui/editor/ACable.h"
#include "gui/toolkit/AParameterReceptor.h"

class GuiInterface;

class ACableInput : public ACable, public AParameterReceptor {
 public:
  static constexpr float kDisconnected = -1.0f;
  static constexpr float kBypassed = -2.0f;

  // Registered as receptor of its parameter (`id`); shows the parameter's bypassed state of the
  // moment.
  ACableInput(ACableConnectorStyle* style, InstrumentInterface* instrument, int id, const std::string& name,
              int family);
  // Leaves the receptor registry.
  ~ACableInput() override;

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseDragged(int x, int y) override;
  bool mouseReleased(int x, int y) override;
  void setParameter(int id, float value) override;
  void setHighlight(float value) override {}

  // Pulls the cable out: the parameter becomes −1.
  void disconnect();
  // Whether the input has a default connection that can be bypassed: its style has a plug picture.
  bool bouchonnable() const;
  bool isBypassed() const { return bypassed_; }

 protected:
  // The press of an input: the connection menu or a cable drag.
  void pressJack(int x, int y, int buttons);

  GuiInterface* gui_;
  bool bypassed_ = false;
};
