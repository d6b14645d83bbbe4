#pragma once
// A plug-in's editor hosted the way a third-party host on X11 hosts it: a plain top-level window
// of the host's own as the parent, effEditGetRect, effEditOpen, effEditIdle at a steady rate and
// effEditClose, and the window resized when the plug-in asks for another size. Timed steps reach
// the editor through the X server (XTest), as a user's mouse and keyboard would, sent by a thread of
// their own (StepInjector) so that they reach menus and boxes the editor holds open during an idle
// call. Every size the window takes is printed as "window WxH".

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/common/X11Session.h"
#include "tools/vsthost/EditorStep.h"
#include "tools/vsthost/PluginModule.h"

struct EditorFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct EditorTimeline {
  static constexpr int kDefaultIdleHz = 30;
  double seconds = 1.0;  // how long the window stays open
  int idleHz = kDefaultIdleHz;
  std::vector<EditorStep> steps;  // in time order
};

class EditorSession {
 public:
  // Opens the plug-in's editor in a new window; throws EditorFailure when it does not open.
  EditorSession(PluginModule& plugin, X11Session& x11, std::FILE* out);
  // Closes the editor when close() was not called.
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // Idles the editor and injects the steps at their times until the timeline ends. The clock starts
  // once the plug-in's window is viewable (idling until then, for a while at most): input sent
  // before would land on the host's window and be lost.
  void run(const EditorTimeline& timeline);
  struct Picture {
    PluginModule::WindowSize size;
    std::vector<uint8_t> rgb;  // red, green, blue bytes, row by row
  };
  // What the window shows; throws EditorFailure when it cannot be read.
  Picture picture();
  // effEditClose, then the window goes.
  void close();

 private:
  void idleUntilShown(int idleHz);
  void idle();
  void resize(PluginModule::WindowSize size);
  void announceSize();
  void applySizeRequest();

  PluginModule& plugin_;
  X11Session& x11_;
  std::FILE* out_;
  unsigned long window_ = 0;
  PluginModule::WindowSize size_;
  bool open_ = false;
};
