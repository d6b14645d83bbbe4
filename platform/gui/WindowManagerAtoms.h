#pragma once
// JUCE's window system reads a few window-manager atoms once, when it starts (WM_PROTOCOLS,
// WM_STATE, _NET_WM_STATE...), asking the X server for each only if it exists, and then uses them
// without looking: on a server that no window manager or toolkit has prepared (Xvfb, a bare
// session) every window it makes and every move of one ask for atom 0, a BadAtom error, and a
// host that keeps Xlib's default error handler exits on the first. While one of these lives, the
// atoms exist on the server, as every window manager and most toolkits make them: JUCE's window
// system must start meanwhile. It holds a connection of its own until then, so that the server
// keeps them even when no other client is connected.
//
// No display, or no Xlib to load: nothing is done (JUCE opens no window then either).

class WindowManagerAtoms {
 public:
  WindowManagerAtoms();
  ~WindowManagerAtoms();
  WindowManagerAtoms(const WindowManagerAtoms&) = delete;
  WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

 private:
  void* library_ = nullptr;
  void* display_ = nullptr;
};
