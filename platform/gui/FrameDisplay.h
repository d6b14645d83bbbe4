#pragma once
// The X connection of the frames' windows (FrameWindow), one for every editor window of the
// process: opened with the first window and closed with the last. JUCE's own windows (menus,
// boxes, the browser) keep JUCE's connection.
//
// The connection is one of the sources of JUCE's loop: its events are read and handed to their
// windows wherever that loop runs on the message thread, in a host's idle and inside the modal
// loops of menus and boxes alike. A host's idle with nothing new asks the X server nothing: the
// loop's one poll of its sources finds no data.
//
// On the message thread only; the windows' events are handled one at a time, and a handler may run
// a modal loop that hands on the next events meanwhile.

#include <map>

struct _XDisplay;
union _XEvent;

namespace korvana::kit {

class FrameWindow;

class FrameDisplay {
 public:
  // The connection for a new window, opened if it is not; null when the X display cannot be
  // opened or offers no 24-bit true-colour visual (the cause goes to the developers' log).
  static FrameDisplay* open();
  // Events of the X window `id` go to `window` until it is forgotten; the connection closes once
  // it serves no window and opened none since.
  void serve(unsigned long id, FrameWindow& window);
  void forget(unsigned long id);

  // Hands on the events that Xlib has already read from the server, on this connection and on
  // JUCE's: JUCE's loop wakes only for data still waiting on a connection, and a request that waited
  // for the server's answer read whatever came before the answer.
  static void runInputAlreadyRead();
  // The open connection, or null; tests look into it.
  static _XDisplay* current();

  _XDisplay* display() const { return display_; }
  // What new windows are made with: a 24-bit true-colour visual (a Visual*) and its colormap.
  void* visual() const { return visual_; }
  unsigned long colormap() const { return colormap_; }
  unsigned long rootWindow() const { return root_; }

 private:
  FrameDisplay(_XDisplay* display, void* visual, unsigned long colormap);
  ~FrameDisplay();
  FrameDisplay(const FrameDisplay&) = delete;
  FrameDisplay& operator=(const FrameDisplay&) = delete;

  // JUCE's loop found data on the connection: every event read goes to its window.
  void readInput();
  void dispatch(_XEvent& event);
  // Closes the connection once it serves no window and is not reading (a handler may run a modal
  // loop that reads again).
  void closeIfUnused();

  _XDisplay* display_;
  void* visual_;
  unsigned long colormap_;
  unsigned long root_;
  int connection_;
  int reading_ = 0;
  std::map<unsigned long, FrameWindow*> windows_;
};

}  // namespace korvana::kit
