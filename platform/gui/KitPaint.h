#pragma once
// A JUCE window shows what it was asked to repaint at JUCE's next screen refresh, a timer message
// that in a plug-in runs only when the host next idles, and its picture then waits in Xlib's output
// buffer for whatever next talks to the X server: a change drawn in one host idle would reach the
// screen one or two idles later. paintNow paints it at once and sends it to the server.

namespace juce {
class Component;
}

namespace korvana::kit {

// Paints the areas of `window` waiting to be repainted and flushes the requests to the X server.
// Nothing for a window not on the desktop, or while the server has not yet taken the window's last
// picture (JUCE's refresh paints it then). On the message thread.
void paintNow(juce::Component& window);

}  // namespace korvana::kit
