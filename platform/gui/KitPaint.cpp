// JUCE's own switch for code that talks to its X connection; the X headers' macros stay in this
// file, compiled alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/gui/KitPaint.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvana::kit {

void paintNow(juce::Component& window) {
  juce::ComponentPeer* peer = window.getPeer();
  juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
  if (peer == nullptr || windowSystem == nullptr) return;
  // The server's word that it has taken the last picture, when it came, frees the picture for this one.
  windowSystem->processPendingPaintsForWindow(reinterpret_cast<::Window>(peer->getNativeHandle()));
  peer->performAnyPendingRepaintsNow();
  const juce::XWindowSystemUtilities::ScopedXLock lock;
  juce::X11Symbols::getInstance()->xFlush(windowSystem->getDisplay());
}

}  // namespace korvana::kit
