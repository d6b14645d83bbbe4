#include "platform/gui/KitThread.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

#include "platform/os/DiagnosticLog.h"

namespace korvana::kit {

void requireMessageThread(const char* entryPoint) {
  auto* manager = juce::MessageManager::getInstanceWithoutCreating();
  if (manager == nullptr || manager->isThisTheMessageThread()) return;
  DiagnosticLog::write("korvanav2: %s called off the GUI thread\n", entryPoint);
  std::abort();
}

}  // namespace korvana::kit
