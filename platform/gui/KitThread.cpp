/*
 * Looks up JUCE's message manager without creating one, so that the check itself never makes the
 * calling thread the message thread.
 */
#include "platform/gui/KitThread.h"

#include <juce_events/juce_events.h>


#include "platform/os/DiagnosticLog.h"

namespace korvana::kit {

bool onMessageThread(const char* entryPoint) {
  auto* manager = juce::MessageManager::getInstanceWithoutCreating();
  if (manager == nullptr || manager->isThisTheMessageThread()) return true;
  DiagnosticLog::write("korvanav2: %s called off the GUI thread, refused\n", entryPoint);
  return false;
}

}  // namespace korvana::kit
