#pragma once
// What a tool needs of an X11 display to act as a host does (no JUCE here): a plain parent window
// for a plug-in's editor, mouse and key events injected through the XTest extension, screenshots,
// and an error handler that counts errors (and keeps the first) instead of ending the process.
// Xlib's default handler exits on the first error, and without a window manager some atoms that
// toolkits ask for are missing: everything that opens windows installs this handler first.
//
// Xlib is made safe for threads before the first connection: a tool may drive the display from
// a thread of its own, each thread with its own session.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class X11Session {
 public:
  // The display named by DISPLAY, with the error handler installed; null with `error` set when
  // there is no display or no XTest extension.
  static std::unique_ptr<X11Session> open(std::string& error);
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  struct Point {
    int x = 0;
    int y = 0;
  };
  struct Size {
    int width = 0;
    int height = 0;
  };

  // A plain mapped window at (x, y) of the screen, as a host makes for an editor; its X id.
  unsigned long createWindow(int x, int y, int width, int height, const std::string& title);
  void resizeWindow(unsigned long window, int width, int height);
  void destroyWindow(unsigned long window);
  // Where the window's top-left corner lies on the screen (a window manager may have moved it).
  Point screenPosition(unsigned long window);
  // Whether a child of the window is mapped and viewable on the server: a plug-in's editor window
  // takes input only from then on, which may be well after the plug-in mapped it.
  bool hasViewableChild(unsigned long window);
  Size screenSize();
  struct Area {
    Point at;
    Size size;
  };
  // Where the windows shown over `window` among the screen's top-level ones lie, lowest first: the
  // menus and boxes that open over an editor.
  std::vector<Area> windowsAbove(unsigned long window);

  // Injected input, at screen coordinates. Buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
  void moveMouse(int x, int y);
  void button(int number, bool down);
  // A key by its X keysym name ("a", "BackSpace", "Return", "Shift_L", "Control_L"); false when the
  // display has no key for it.
  bool key(const std::string& keysymName, bool down);
  // Whether X knows the keysym name at all (no display needed).
  static bool isKeysymName(const std::string& keysymName);
  // Whether typing the keysym takes Shift on this display's keyboard ("A", "parenleft").
  bool needsShift(const std::string& keysymName);
  // Waits until the server has handled everything sent so far.
  void sync();

  // The pixels of a screen area as red, green, blue bytes, row by row; empty when it cannot be read.
  std::vector<uint8_t> grab(int x, int y, int width, int height);

  // X errors seen since the session opened (all sessions of the process).
  static int errorCount();
  // The first of them as Xlib names it ("BadAtom (invalid Atom parameter) on request 20
  // (X_GetProperty), resource 0x0"); empty when there was none.
  std::string describeFirstError();

 private:
  explicit X11Session(void* display);
  void* display_;
};
