/*
 * Answers learn requests from a map keyed by parameter, next to a cached copy of the control held
 * by the parameter being learnt. startLearningControl fills that cache, and assignControl,
 * clearControl and learnt update it. Range writes consult it to choose between a binding and the
 * default range. The two range ids go through the same setters and the same lookup as the direct
 * calls.
 */
#include "tools/support/FakeLearnInterface.h"

#include <cstdio>

#include "gui/learn/AMidiLearnWindow.h"

namespace {

const char* kindName(Type type) {
  switch (type) {
    case Type::cc:
      return "cc";
    case Type::nrpn:
      return "nrpn";
    default:
      return "none";
  }
}

// %g drops trailing zeros, so 0.25 is recorded as "0.25" and 1.0 as "1".
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

FakeLearnInterface::~FakeLearnInterface() { closeLearnWindow(); }

// The two range ids stop here and never reach the base class. They end in the range setters, so
// such a write is recorded like a direct call.
void FakeLearnInterface::setParameter(int id, float value) {
  if (id == kMinParameter) {
    setControlMin(value);
  } else if (id == kMaxParameter) {
    setControlMax(value);
  } else {
    FakeInstrumentInterface::setParameter(id, value);
  }
}

float FakeLearnInterface::getParameter(int id) {
  if (id != kMinParameter && id != kMaxParameter) return FakeInstrumentInterface::getParameter(id);
  // A range id names no parameter itself, so it answers for the one being learnt. Before any
  // learning this is -1, for which bound gives the default range.
  const int p = learntParameter_;
  return bound(id == kMinParameter, getControlType(p), getControlId(p), p);
}

FakeLearnInterface::Binding* FakeLearnInterface::bindingOf(Type type, int controlId, int parameter) {
  const auto found = bindings_.find(parameter);
  if (found == bindings_.end() || found->second.type != type || found->second.id != controlId) return nullptr;
  return &found->second;
}

void FakeLearnInterface::bind(Type type, int controlId, int parameter) {
  // A new entry starts at 0 to 1, so an exact match is left alone: with cc 7 set to 0.25..0.75,
  // binding cc 7 again keeps that range, while cc 8 replaces it and starts at 0..1.
  if (bindingOf(type, controlId, parameter) == nullptr) bindings_[parameter] = Binding{type, controlId};
}

void FakeLearnInterface::assignControl(Type type, int controlId, int parameter) {
  record(std::string("assignControl ") + kindName(type) + " " + std::to_string(controlId) + " " +
         std::to_string(parameter));
  bind(type, controlId, parameter);
  learntType_ = type;
  learntId_ = controlId;
}

void FakeLearnInterface::clearControl(int parameter) {
  record("clearControl " + std::to_string(parameter));
  bindings_.erase(parameter);
  learntType_ = Type::none;
  learntId_ = -1;
}

Type FakeLearnInterface::getControlType(int parameter) {
  const auto found = bindings_.find(parameter);
  return found != bindings_.end() ? found->second.type : Type::none;
}

int FakeLearnInterface::getControlId(int parameter) {
  const auto found = bindings_.find(parameter);
  return found != bindings_.end() ? found->second.id : -1;
}

void FakeLearnInterface::setBound(bool minimum, float value) {
  // With a learnt control the value goes to its binding, or is dropped when the learnt parameter
  // is not bound to exactly that control. The defaults change only when there is no learnt
  // control.
  if (learntType_ != Type::none && learntId_ >= 0) {
    if (Binding* binding = bindingOf(learntType_, learntId_, learntParameter_)) {
      (minimum ? binding->min : binding->max) = value;
    }
  } else {
    (minimum ? defaultMin_ : defaultMax_) = value;
  }
}

void FakeLearnInterface::setControlMin(float value) {
  record("setControlMin " + number(value));
  setBound(true, value);
}

void FakeLearnInterface::setControlMax(float value) {
  record("setControlMax " + number(value));
  setBound(false, value);
}

float FakeLearnInterface::bound(bool minimum, Type type, int controlId, int parameter) {
  if (type == Type::none || controlId < 0 || parameter < 0) return minimum ? defaultMin_ : defaultMax_;
  const Binding* binding = bindingOf(type, controlId, parameter);
  // A valid control that this parameter does not have shows the full range, not the defaults,
  // which stand for having no control.
  if (binding == nullptr) return minimum ? 0.0f : 1.0f;
  return minimum ? binding->min : binding->max;
}

float FakeLearnInterface::getControlMin(Type type, int controlId, int parameter) {
  return bound(true, type, controlId, parameter);
}

float FakeLearnInterface::getControlMax(Type type, int controlId, int parameter) {
  return bound(false, type, controlId, parameter);
}

void FakeLearnInterface::startLearningControl(int parameter) {
  learntParameter_ = parameter;
  // Taken at the start so that range writes reach an existing binding at once; an unbound
  // parameter gives none and -1, which sends them to the defaults.
  learntType_ = getControlType(parameter);
  learntId_ = getControlId(parameter);
  learning_ = true;
}

void FakeLearnInterface::openLearnWindow(AAssignableComponent* component, int parameter) {
  // One pointer owns the window, so the previous one must be freed before it is overwritten.
  closeLearnWindow();
  window_ = AMidiLearnWindow::open(this, component, parameter, kMinParameter, kMaxParameter);
}

void FakeLearnInterface::openLearnWindow(APanel* panel, CPoint point, int parameter) {
  closeLearnWindow();
  window_ = AMidiLearnWindow::open(this, panel, point, parameter, kMinParameter, kMaxParameter);
}

void FakeLearnInterface::closeLearnWindow() {
  if (window_ == nullptr) return;
  window_->close();
  delete window_;
  // Cleared so that a later close, or the destructor, does not delete the window twice.
  window_ = nullptr;
}

void FakeLearnInterface::learnt(int parameter, Type type, int controlId) {
  if (type == Type::none) {
    bindings_.erase(parameter);
  } else {
    bind(type, controlId, parameter);
  }
  // The binding changes for whichever parameter was given, but the cached control follows only the
  // one being learnt. Unlike assignControl, this adds no line to the record.
  if (parameter == learntParameter_) {
    learntType_ = type;
    learntId_ = type == Type::none ? -1 : controlId;
  }
}

std::vector<std::string> FakeLearnInterface::takeCalls() {
  std::vector<std::string> taken;
  taken.swap(calls_);
  return taken;
}
