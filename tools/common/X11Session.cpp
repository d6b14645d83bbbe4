/*
 * Drives an X display as a user would, with XTest mouse and key events, and reads back windows,
 * stacking order and pixels. Xlib queues requests and learns of their errors later, so the calls
 * that create, resize or destroy a window end in XSync, while input events are only flushed.
 * Errors do not end the process: a handler counts them for all sessions together and keeps the
 * first for describeFirstError. The count covers only what the server has already answered, so
 * sync() belongs before errorCount() when the latest requests matter.
 */
#include "tools/common/X11Session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> errors{0};
// The first error, kept by the handler (written once, read after the count shows it).
XErrorEvent firstError{};

// Xlib's default handler would end the process. fetch_add returns the count before this error, so
// only the first one sees 0 and is copied.
int countError(Display*, XErrorEvent* error) {
  if (errors.fetch_add(1) == 0) firstError = *error;
  return 0;
}

Display* asDisplay(void* display) { return static_cast<Display*>(display); }

int shiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A colour channel of an image pixel, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A channel without a mask would divide by zero below. With mask 0xF800 the maximum is 31, so 31
  // becomes 255 and 16 becomes 131.
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> shiftOf(mask);
  const unsigned long maximum = mask >> shiftOf(mask);
  return static_cast<uint8_t>(value * 255 / maximum);
}

}  // namespace

std::unique_ptr<X11Session> X11Session::open(std::string& error) {
  // Before the first connection (Xlib 1.8 makes itself safe for threads at load, older ones not).
  [[maybe_unused]] static const Status threadsSafe = XInitThreads();
  XSetErrorHandler(countError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "no X display (set DISPLAY, or run under xvfb-run -a)";
    return nullptr;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display);
    error = "the X display has no XTest extension";
    return nullptr;
  }
  return std::unique_ptr<X11Session>(new X11Session(display));
}

X11Session::X11Session(void* display) : display_(display) {}

X11Session::~X11Session() { XCloseDisplay(asDisplay(display_)); }

unsigned long X11Session::createWindow(int x, int y, int width, int height, const std::string& title) {
  Display* display = asDisplay(display_);
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                            BlackPixel(display, screen));
  XStoreName(display, window, title.c_str());
  XMapWindow(display, window);
  // Waits until the server has handled the requests, so an error from them is counted by the time
  // the window is returned.
  XSync(display, False);
  return window;
}

void X11Session::resizeWindow(unsigned long window, int width, int height) {
  XResizeWindow(asDisplay(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(asDisplay(display_), False);
}

X11Session::Point X11Session::screenPosition(unsigned long window) {
  Display* display = asDisplay(display_);
  Point position;
  Window child = 0;
  // A window's own x and y are relative to its parent, which need not be the root, so the server
  // translates the corner.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &position.x, &position.y, &child);
  return position;
}

// Looks at direct children only and stops at the first viewable one. Viewable means mapped with
// every ancestor mapped too, so the result is false while the window itself is unmapped.
bool X11Session::hasViewableChild(unsigned long window) {
  Display* display = asDisplay(display_);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
  bool viewable = false;
  for (unsigned int i = 0; i < count && !viewable; ++i) {
    XWindowAttributes attributes;
    // A child may go between the two requests; then it simply does not count.
    viewable = XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
  }
  if (children != nullptr) XFree(children);
  return viewable;
}

X11Session::Size X11Session::screenSize() {
  Display* display = asDisplay(display_);
  const int screen = DefaultScreen(display);
  return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

// The server lists the root's children from bottom to top, so those after the given window are
// above it. A window that is not a direct child of the root is not in the list, and the result is
// then empty.
std::vector<X11Session::Area> X11Session::windowsAbove(unsigned long window) {
  Display* display = asDisplay(display_);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Area> areas;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return areas;
  bool above = false;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window may go between the two requests; then it is not shown.
    if (above && XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
      const int border = attributes.border_width;
      // Width and height leave out the border: 100 with a border of 2 covers 104 pixels.
      areas.push_back({{attributes.x, attributes.y}, {attributes.width + 2 * border, attributes.height + 2 * border}});
    }
    // Set after the test, so that the window does not count itself.
    above = above || children[i] == window;
  }
  if (children != nullptr) XFree(children);
  return areas;
}

void X11Session::destroyWindow(unsigned long window) {
  XDestroyWindow(asDisplay(display_), window);
  XSync(asDisplay(display_), False);
}

void X11Session::moveMouse(int x, int y) {
  XTestFakeMotionEvent(asDisplay(display_), -1, x, y, CurrentTime);
  XFlush(asDisplay(display_));
}

void X11Session::button(int number, bool down) {
  XTestFakeButtonEvent(asDisplay(display_), static_cast<unsigned>(number), down ? True : False, CurrentTime);
  XFlush(asDisplay(display_));
}

// Sends the key that carries the symbol and no modifier with it: where needsShift is true, the
// caller has to hold Shift down itself. An unknown name or a symbol on no key sends nothing.
bool X11Session::key(const std::string& keysymName, bool down) {
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  if (keysym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(asDisplay(display_), keysym);
  if (code == 0) return false;
  XTestFakeKeyEvent(asDisplay(display_), code, down ? True : False, CurrentTime);
  XFlush(asDisplay(display_));
  return true;
}

bool X11Session::isKeysymName(const std::string& keysymName) {
  return XStringToKeysym(keysymName.c_str()) != NoSymbol;
}

bool X11Session::needsShift(const std::string& keysymName) {
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(asDisplay(display_), keysym);
  if (code == 0) return false;
  // Compares the key's first two levels in the first group: on a US layout "A" is found only with
  // Shift, "a" without.
  return XkbKeycodeToKeysym(asDisplay(display_), code, 0, 0) != keysym &&
         XkbKeycodeToKeysym(asDisplay(display_), code, 0, 1) == keysym;
}

void X11Session::sync() { XSync(asDisplay(display_), False); }

std::vector<uint8_t> X11Session::grab(int x, int y, int width, int height) {
  Display* display = asDisplay(display_);
  // Reading the root takes in whatever windows show in that area. An area reaching off the screen
  // is an X error, which is counted and gives an empty result.
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      rgb.push_back(channel(pixel, image->red_mask));
      rgb.push_back(channel(pixel, image->green_mask));
      rgb.push_back(channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return rgb;
}

int X11Session::errorCount() { return errors.load(); }

std::string X11Session::describeFirstError() {
  if (errors.load() == 0) return {};
  Display* display = asDisplay(display_);
  char text[256] = {};
  XGetErrorText(display, firstError.error_code, text, sizeof text);
  const std::string request = std::to_string(firstError.request_code);
  char requestName[256] = {};
  XGetErrorDatabaseText(display, "XRequest", request.c_str(), "", requestName, sizeof requestName);
  char resource[32];
  std::snprintf(resource, sizeof resource, "0x%lx", firstError.resourceid);
  std::string description = std::string(text) + " on request " + request;
  // Requests without a name in Xlib's error database are shown by number alone.
  if (requestName[0] != '\0') description += std::string(" (") + requestName + ")";
  return description + ", resource " + resource;
}
