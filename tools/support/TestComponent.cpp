/*
 * Fills a rectangle and reports the events it gets as text lines, so that a test can compare the
 * log with what it expects. The answers to presses, drags, moves and keys come from the Takes
 * given at construction. A parameter value that arrives after follow() is logged and kept, and the
 * next paint shows it.
 */
#include "tools/support/TestComponent.h"

#include <algorithm>
#include <cstdio>

#include "gui/toolkit/GuiInterface.h"
#include "platform/gui/CDrawContext.h"

namespace {

// The colour darkened towards a third of its brightness as the value falls from 1 to 0.
CColor tinted(const CColor& color, float value) {
  // Parameter values arrive unchecked, and one above 1 could push a channel past 255. A channel of
  // 240 gives 240 at value 1, 160 at 0.5 and 80 at 0.
  const float v = std::clamp(value, 0.0f, 1.0f);
  const auto channel = [v](uint8_t c) { return static_cast<uint8_t>(c * (1.0f + 2.0f * v) / 3.0f); };
  return MakeCColor(channel(color.red), channel(color.green), channel(color.blue));
}

std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

// Starting at 1 shows the full colour until a parameter arrives.
TestComponent::TestComponent(std::string name, const CRect& rect, CColor color, Takes takes)
    : name_(std::move(name)), color_(color), takes_(takes), value_(1.0f) {
  setBounds(rect.left, rect.top, rect.getWidth(), rect.getHeight());
}

TestComponent::~TestComponent() {
  // Still null when follow() was never called. Otherwise the GuiInterface must outlive this
  // component.
  if (gui_ == nullptr) return;
  for (int id : followed_) gui_->removeParameterListener(id, this);
}

// One pointer serves every followed id, so all calls must pass the same GuiInterface.
void TestComponent::follow(GuiInterface& gui, int id) {
  gui_ = &gui;
  followed_.push_back(id);
  gui.addParameterListener(id, this);
}

void TestComponent::log(const std::string& event) {
  if (log_ != nullptr) log_->push_back(name_ + " " + event);
}

void TestComponent::paint(CDrawContext* context, int x, int y) {
  ++paintCount_;
  context->setFillColor(tinted(color_, value_));
  context->fillRect(CRect(x, y, x + width_, y + height_));
}

void TestComponent::idle() {
  if (onIdle) onIdle(*this);
}

void TestComponent::focusGained() {
  AComponent::focusGained();
  log("focus+");
}

void TestComponent::focusLost() {
  AComponent::focusLost();
  log("focus-");
}

bool TestComponent::mouseMoved(int x, int y) {
  // A refused move leaves no log line, whereas a refused drag or press is still logged.
  if (!takes_.hover) return false;
  log("moved " + point(x, y));
  return true;
}

bool TestComponent::mouseDragged(int x, int y) {
  log("dragged " + point(x, y));
  return takes_.drags;
}

bool TestComponent::mousePressed(int x, int y, int buttons) {
  log("pressed " + point(x, y) + " " + std::to_string(buttons));
  // The callback must not destroy this component, because takes_ is read after it returns.
  if (onPress) onPress(*this, x, y, buttons);
  return takes_.presses;
}

bool TestComponent::mouseReleased(int x, int y) {
  log("released " + point(x, y));
  return true;
}

bool TestComponent::mouseExited() {
  log("exited");
  return true;
}

bool TestComponent::onKeyDown(VstKeyCode& key) {
  if (!takes_.keys) return false;
  log(std::string("key ") + static_cast<char>(key.character));
  return true;
}

void TestComponent::setParameter(int id, float value) {
  char line[64];
  std::snprintf(line, sizeof line, "set %d=%g", id, value);
  log(line);
  // Stored as received, so value() can lie outside 0 to 1; only the tint is clamped.
  value_ = value;
  repaint();
}
