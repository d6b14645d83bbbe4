/*
 * Turns pointer positions in the root's pixels into direct calls of JUCE mouse handlers. A press
 * picks the target and keeps it until release, so drags reach that component even when the pointer
 * has left it. When the press lands in a button, no mouse handlers run and the whole gesture
 * becomes one click at release. Target and button are held by safe pointers, so a component
 * deleted in mid-gesture is skipped.
 */
#include "tools/support/ComponentPointer.h"

#include "platform/gui/GuiLayer.h"

namespace {
// Pixels a pointer moves before a press counts as a drag, as JUCE counts them.
constexpr int kDragThreshold = 4;
// One step of a mouse wheel, as JUCE reports a notch.
constexpr float kWheelNotch = 0.125f;

// Climbs from the hit component, so a press on a button's child still finds the button. The root
// itself is not tested.
juce::Button* buttonOf(juce::Component* component, juce::Component& root) {
  for (; component != nullptr && component != &root; component = component->getParentComponent()) {
    if (auto* button = dynamic_cast<juce::Button*>(component)) return button;
  }
  return nullptr;
}
}  // namespace

// A disabled component yields null and the event is dropped; it does not pass to the parent.
juce::Component* ComponentPointer::targetAt(juce::Point<int> at) const {
  juce::Component* target = root_.getComponentAt(at);
  return target != nullptr && target->isEnabled() ? target : nullptr;
}

juce::MouseEvent ComponentPointer::eventFor(juce::Component& target, juce::Point<int> at,
                                            juce::ModifierKeys modifiers) const {
  const juce::Point<float> position = target.getLocalPoint(&root_, at).toFloat();
  const juce::Point<float> downPosition = target.getLocalPoint(&root_, downAt_).toFloat();
  // Judged from the present distance alone: 4 pixels to the right is still a click, 5 is a drag,
  // and coming back near the press makes it a click again.
  const bool dragged = at.getDistanceFrom(downAt_) > kDragThreshold;
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), downPosition, downTime_, 1,
                          dragged);
}

void ComponentPointer::press(juce::Point<int> at, juce::ModifierKeys modifiers) {
  modifiers_ = modifiers;
  downAt_ = at;
  downTime_ = juce::Time::getCurrentTime();
  juce::Component* target = targetAt(at);
  target_ = target;
  button_ = buttonOf(target, root_);
  if (target == nullptr || button_ != nullptr) return;
  juce::ModifierKeys::currentModifiers = modifiers;
  target->mouseDown(eventFor(*target, at, modifiers));
}

void ComponentPointer::drag(juce::Point<int> at) {
  if (target_ == nullptr || button_ != nullptr) return;
  target_->mouseDrag(eventFor(*target_, at, modifiers_));
}

void ComponentPointer::release(juce::Point<int> at) {
  const juce::ModifierKeys keys = modifiers_.withoutMouseButtons();
  if (button_ != nullptr) {
    juce::Button& button = *button_;
    // Cleared before the click, so listeners that run inside it find no gesture in progress.
    button_ = nullptr;
    target_ = nullptr;
    if (button.getLocalBounds().contains(button.getLocalPoint(&root_, at))) click(button, keys);
    return;
  }
  if (target_ != nullptr) {
    juce::Component& target = *target_;
    target_ = nullptr;
    juce::ModifierKeys::currentModifiers = keys;
    // The event still carries the pressed mouse buttons, which tells the handler which one ended,
    // while the global modifiers already show them released.
    target.mouseUp(eventFor(target, at, modifiers_));
  }
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
}

void ComponentPointer::move(juce::Point<int> at) {
  if (target_ != nullptr) {
    drag(at);
    return;
  }
  if (juce::Component* target = targetAt(at)) target->mouseMove(eventFor(*target, at, {}));
}

void ComponentPointer::wheel(juce::Point<int> at, float distance) {
  juce::Component* target = targetAt(at);
  if (target == nullptr) return;
  juce::MouseWheelDetails details{};
  // A distance of 2 gives a deltaY of 0.25.
  details.deltaY = distance * kWheelNotch;
  target->mouseWheelMove(eventFor(*target, at, {}), details);
}

void ComponentPointer::click(juce::Button& button, juce::ModifierKeys keys) {
  juce::ModifierKeys::currentModifiers = keys;
  button.triggerClick();
  // The click runs as a message: now, while the keys are held.
  GuiLayer::runWaitingMessages();
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
}
