// JUCE's switch for code that talks to the X server; the X headers' macros stay in this file,
// compiled alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/gui/FrameDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>
// Declares JUCE's access to the sources of its Linux loop.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdlib>

#include "platform/gui/FrameWindow.h"
#include "platform/os/DiagnosticLog.h"

namespace korvana::kit {

namespace {

juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

// The frames' pictures are 8-bit red, green and blue: windows take them as they are on a 24-bit
// true-colour visual with these masks, which every X server of a desktop offers.
constexpr unsigned long kRedMask = 0xff0000;
constexpr unsigned long kGreenMask = 0x00ff00;
constexpr unsigned long kBlueMask = 0x0000ff;
constexpr int kDepth = 24;

Visual* trueColourVisual(::Display* display) {
  XVisualInfo wanted{};
  wanted.screen = DefaultScreen(display);
  wanted.depth = kDepth;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* found =
      x11().xGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
  Visual* chosen = nullptr;
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& info = found[i];
    if (info.red_mask != kRedMask || info.green_mask != kGreenMask || info.blue_mask != kBlueMask) continue;
    // The screen's own visual when it fits: its windows need no colormap of their own.
    if (chosen == nullptr || info.visual == DefaultVisual(display, wanted.screen)) chosen = info.visual;
  }
  if (found != nullptr) x11().xFree(found);
  return chosen;
}

FrameDisplay* gOpen = nullptr;

}  // namespace

FrameDisplay* FrameDisplay::open() {
  if (gOpen != nullptr) return gOpen;
  // JUCE loads the X library when its window system starts, and its loop runs the connection.
  juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstance();
  if (!windowSystem->isX11Available()) {
    DiagnosticLog::write("editor window: the X library could not be loaded\n");
    return nullptr;
  }
  const char* name = std::getenv("DISPLAY");
  ::Display* display = x11().xOpenDisplay(name != nullptr && *name != '\0' ? name : ":0.0");
  if (display == nullptr) {
    DiagnosticLog::write("editor window: cannot open the X display %s\n", name != nullptr ? name : "");
    return nullptr;
  }
  Visual* visual = trueColourVisual(display);
  if (visual == nullptr) {
    DiagnosticLog::write("editor window: the X display has no 24-bit true-colour visual\n");
    x11().xCloseDisplay(display);
    return nullptr;
  }
  const int screen = DefaultScreen(display);
  const Colormap colormap = visual == DefaultVisual(display, screen)
                                ? DefaultColormap(display, screen)
                                : x11().xCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
  gOpen = new FrameDisplay(display, visual, colormap);
  return gOpen;
}

FrameDisplay::FrameDisplay(::Display* display, void* visual, unsigned long colormap)
    : display_(display),
      visual_(visual),
      colormap_(colormap),
      root_(RootWindow(display, DefaultScreen(display))),
      connection_(ConnectionNumber(display)) {
  juce::LinuxEventLoop::registerFdCallback(connection_, [this](int) { readInput(); });
}

FrameDisplay::~FrameDisplay() {
  juce::LinuxEventLoop::unregisterFdCallback(connection_);
  x11().xCloseDisplay(display_);
}

void FrameDisplay::serve(unsigned long id, FrameWindow& window) { windows_[id] = &window; }

void FrameDisplay::forget(unsigned long id) {
  windows_.erase(id);
  closeIfUnused();
}

void FrameDisplay::closeIfUnused() {
  if (!windows_.empty() || reading_ > 0) return;
  if (gOpen == this) gOpen = nullptr;
  delete this;
}

void FrameDisplay::readInput() {
  ++reading_;
  for (;;) {
    bool exposed = false;
    while (x11().xPending(display_) > 0) {
      XEvent event;
      x11().xNextEvent(display_, &event);
      exposed = exposed || event.type == Expose;
      dispatch(event);
    }
    // What the handlers asked of the server (a picture, the focus) goes now.
    if (!exposed) {
      x11().xFlush(display_);
      break;
    }
    // What a closed window uncovered is on the screen before whatever comes next on JUCE's
    // connection (a box that a menu's pick opens), which the server might otherwise draw first.
    // The wait reads what came meanwhile, which is handed on too.
    x11().xSync(display_, False);
    if (x11().xEventsQueued(display_, QueuedAlready) == 0) break;
  }
  --reading_;
  closeIfUnused();
}

void FrameDisplay::dispatch(XEvent& event) {
  // A window gone meanwhile (its editor closed) takes nothing more.
  const auto found = windows_.find(event.xany.window);
  if (found != windows_.end()) found->second->handle(event);
}

// Both connections are used on the message thread only, where this runs: their queues' lengths are
// read as they are, without a call into the X library, as every host idle reads them.
void FrameDisplay::runInputAlreadyRead() {
  if (juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating()) {
    ::Display* display = windowSystem->getDisplay();
    if (display != nullptr && QLength(display) > 0) {
      juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    }
  }
  if (gOpen != nullptr && QLength(gOpen->display_) > 0) gOpen->readInput();
}

::Display* FrameDisplay::current() { return gOpen != nullptr ? gOpen->display_ : nullptr; }

}  // namespace korvana::kit
