#include "platform/gui/KitThread.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace korvana::kit {

void requireMessageThread(const char* entryPoint) {
  auto* manager = juce::MessageManager::getInstanceWithoutCreating();
  if (manager == nullptr || manager->isThisTheMessageThread()) return;
  std::fprintf(stderr, "korvanav2: %s called off the GUI thread\n", entryPoint);
  std::abort();
}

}  // namespace korvana::kit
