#include "platform/gui/WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <array>

namespace {

// The atoms that JUCE's window system takes at its start only when they exist.
constexpr std::array<const char*, 9> kNames = {"WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                                               "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN"};

// Xlib is loaded as JUCE loads it: the plug-in links no X library.
template <typename Function>
Function symbol(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

WindowManagerAtoms::WindowManagerAtoms() {
  library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return;
  const auto openDisplay = symbol<decltype(&XOpenDisplay)>(library_, "XOpenDisplay");
  const auto internAtoms = symbol<decltype(&XInternAtoms)>(library_, "XInternAtoms");
  if (openDisplay == nullptr || internAtoms == nullptr) return;
  Display* display = openDisplay(nullptr);
  if (display == nullptr) return;
  display_ = display;
  std::array<const char*, kNames.size()> names = kNames;
  std::array<Atom, kNames.size()> atoms{};
  // False: made where missing. The answer comes back once the server has made them.
  internAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False, atoms.data());
}

WindowManagerAtoms::~WindowManagerAtoms() {
  if (display_ != nullptr) {
    if (const auto closeDisplay = symbol<decltype(&XCloseDisplay)>(library_, "XCloseDisplay")) {
      closeDisplay(static_cast<Display*>(display_));
    }
  }
  if (library_ != nullptr) dlclose(library_);
}
