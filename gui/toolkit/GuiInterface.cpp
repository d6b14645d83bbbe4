/*
 * Passes parameter values and highlight levels on to the receptors registered under an id, and
 * hands out widget styles by index. The registry is read and changed under one lock, which stays
 * held while receptors are called, so other threads wait until the whole round is done.
 */
#include "gui/toolkit/GuiInterface.h"

#include "gui/toolkit/AParameterReceptor.h"

GuiInterface::~GuiInterface() = default;

template <class Visit>
void GuiInterface::forEachReceptor(int id, Visit visit) {
  // The mutex is recursive because a receptor may add or remove registrations, or start another
  // round, from inside its call; a plain one would lock up the thread.
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  // The end of the id's range is looked up again after every call: a receptor may have registered
  // or removed others meanwhile.
  for (auto entry = receptors_.lower_bound(id); entry != receptors_.end() && entry->first == id; ++entry) {
    // The receptor must not remove its own entry during this call, since the loop steps on from
    // that entry.
    visit(*entry->second);
  }
}

void GuiInterface::setParameter(int id, float value) { fanOut(id, value); }

void GuiInterface::fanOut(int id, float value) {
  forEachReceptor(id, [&](AParameterReceptor& receptor) { receptor.setParameter(id, value); });
}

void GuiInterface::setIntParameter(int id, int value) {
  forEachReceptor(id, [&](AParameterReceptor& receptor) { receptor.setIntParameter(id, value); });
}

void GuiInterface::setHighlight(int id, float value) {
  forEachReceptor(id, [&](AParameterReceptor& receptor) { receptor.setHighlight(value); });
}

void GuiInterface::addParameterListener(int id, AParameterReceptor* receptor) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  receptors_.emplace(id, receptor);
}

void GuiInterface::removeParameterListener(int id, AParameterReceptor* receptor) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex_);
  const auto [first, last] = receptors_.equal_range(id);
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second == receptor) {
      // Erasing makes the entry unusable, so the loop ends here. One call removes one registration
      // at most, and a pair that is not found changes nothing.
      receptors_.erase(entry);
      return;
    }
  }
}

ASliderStyle* GuiInterface::GetSliderStyle(int index) {
  // The table's filler goes along as a callback, so lookup can run it; the other style getters
  // work the same way.
  return sliderStyles_.lookup(index, [this] { CreateSliderStyles(); });
}

AKnobStyle* GuiInterface::GetKnobStyle(int index) {
  return knobStyles_.lookup(index, [this] { CreateKnobStyles(); });
}

ASwitchStyle* GuiInterface::GetSwitchStyle(int index) {
  return switchStyles_.lookup(index, [this] { CreateSwitchStyles(); });
}

ACableConnectorStyle* GuiInterface::GetConnectorStyle(int index) {
  return connectorStyles_.lookup(index, [this] { CreateConnectorStyles(); });
}

AButtonStyle* GuiInterface::GetButtonStyle(int index) {
  return buttonStyles_.lookup(index, [this] { CreateButtonStyles(); });
}

ADisplayStyle* GuiInterface::GetDisplayStyle(int index) {
  return displayStyles_.lookup(index, [this] { CreateDisplayStyles(); });
}

AChoiceStyle* GuiInterface::GetChoiceStyle(int index) {
  return choiceStyles_.lookup(index, [this] { CreateChoiceStyles(); });
}
