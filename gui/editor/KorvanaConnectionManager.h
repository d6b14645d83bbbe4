#pragma once
// The connection manager that the editor creates when its window opens.

#include "gui/editor/CableConnectionManager.h"

class KorvanaConnectionManager : public CableConnectionManager {
 public:
  using CableConnectionManager::CableConnectionManager;
};
