/*
 * Passes incoming controllers and NRPNs to the client as a key and a value scaled to 0..1, and
 * later lets the client apply the mapped values to the handler. Both kinds of input meet in
 * handleController, where the number alone tells them apart.
 */
#include "controlmaps/ControlManager.h"

#include "controlmaps/ControlMapHandler.h"

ControlManager::ControlManager(MidiNRPNListener* listener, ControlMapHandler& handler)
    : MidiNRPNHandler(listener), handler_(handler) {}

void ControlManager::handleController(int number, int value) {
  // NRPN 5 arrives here as 133, which is at or above 128, and keeps 133 as its id.
  const Type type = number >= ControlKey::kNrpnIdOffset ? Type::nrpn : Type::cc;
  const float scaled = static_cast<float>(value) * kControllerScale;
  // The audio thread must survive whatever the maps might throw.
  try {
    if (client_.isLearnMode()) client_.learn(type, number, scaled);
    client_.processControl(type, number, scaled);
  } catch (...) {
  }
}

void ControlManager::handleNRPN(int number, int value) { handleController(number + ControlKey::kNrpnIdOffset, value); }

void ControlManager::applyMapping() {
  try {
    client_.processMapping(handler_);
  } catch (...) {
  }
}

int ControlManager::getSelectedMapId() const {
  const auto map = client_.getCurrentMap();
  return map == nullptr ? -1 : map->getId();
}

int ControlManager::getDefaultMapId() const {
  const auto map = client_.getDefault();
  return map == nullptr ? -1 : map->getId();
}
