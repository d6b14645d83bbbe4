#pragma once
// JUCE's life inside the plug-in: a message thread of our own runs JUCE's loop from the first live
// instance to the last, so that no host needs to know about it.
//
// While an editor window is open the host's GUI thread (the one calling effEditOpen, effEditIdle
// and effEditClose) is JUCE's message thread instead: the first open parks this loop and the host
// thread takes the role, each host idle runs the waiting messages, and the last close hands the
// role back. Modal loops (menus, message boxes) then run on the host's GUI thread, as JUCE's own
// editors do. The parked thread watches the sources of JUCE's loop (its message queue, the X
// connections) meanwhile, so that a host idle runs JUCE's loop only once something came: an idle
// with nothing to read makes no system call.
//
// A host may move its GUI work to another thread while an editor is open: each editor call then
// makes its calling thread the message thread (followHostThread). A host may also call editors from
// several threads at once (an idle timer of its own beside its GUI thread): every host call of an
// editor passes the layer's gate (hostCallGate), so that one thread at a time holds the editors and
// JUCE's message thread. While one thread is inside, another thread's idle is skipped, its open and
// keys wait briefly and are refused if the first is still inside (a modal loop: a menu, a box), and
// its close of an open window waits briefly too, asking the first thread to end the closing
// editor's own modal loops as Escape would; if the first is still inside then (another editor's
// menu, a host callback that waits for the closing thread), it takes the close with it and runs it
// as its host call ends. An instance whose window is closed, and whose editor no other host thread
// is calling, ends without the gate.
//
// The desktop side of JUCE (the default typeface and look, anything that reads the desktop's
// settings) starts only when something is first shown: merely loading the plug-in starts no
// process and writes nothing outside the data folder. JUCE's tooltip window finds the component
// under the pointer by asking the X server where the pointer is, about 18 times a second, whatever
// is shown: it lives only while a window placed on the desktop (UiService::placeWindow, the JUCE
// windows that have tooltips) is visible, so that an editor at rest asks the server nothing. What
// JUCE logs goes to the developers' log (DiagnosticJuceLogger), not to the host's standard error.
//
// A host may also exit with instances alive, an editor open: the process's static objects, JUCE's
// own among them, are then destroyed before a layer that lives as long as the process. Its
// destructor only ends the loop; JUCE and its windows are left to the end of the process.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/vst/HostCallGate.h"

namespace juce {
class Component;
}

class GuiLayer {
 public:
  GuiLayer();
  // Ends the loop of a layer still running, without shutting JUCE down (see above).
  ~GuiLayer();
  GuiLayer(const GuiLayer&) = delete;
  GuiLayer& operator=(const GuiLayer&) = delete;

  // Starts the message thread and returns once JUCE is ready on it. Nothing when running. Throws
  // what kept the thread or JUCE from starting, with nothing left running.
  void start();
  // Deletes the tooltip window and the open top-level windows, shuts JUCE down and joins.
  void stop();
  bool isRunning() const { return thread_.joinable(); }

  // The hand-over, for AEffGUIEditor. takeMessageThread makes the calling thread JUCE's message
  // thread (parking the running layer's loop at the first taker); giveBackMessageThread, once every
  // taker has given back, returns the role to the layer's thread. Without a running layer the
  // calling thread must already be the message thread (a tool's or a test's), and both do nothing.
  static void takeMessageThread();
  static void giveBackMessageThread();
  // While a taker holds the role, makes the calling thread the message thread: the host's editor
  // calls now come from it. Nothing without a taker or a running layer.
  static void followHostThread();
  // Runs the JUCE messages and window events waiting on the calling thread, which must be the
  // message thread.
  static void runWaitingMessages();
  // The same for a host's idle, once the parked layer thread saw something come (always when no
  // layer thread watches: a tool's or a test's own loop). What was posted a moment before may wait
  // for the next idle; tools and tests that must see it run runWaitingMessages.
  static void runMessagesThatCame();
  // The gate of the host's editor calls, for every editor of the process (see above).
  static HostCallGate& hostCallGate();

  // Starts JUCE's desktop side once per JUCE session: the embedded DejaVu Sans as the default
  // typeface, then `setup` as given to onDesktopStart (the look and feel). Called on the message
  // thread before anything is shown.
  static void startDesktop();
  // What starting the desktop also does, e.g. make a look and feel the default.
  static void onDesktopStart(std::function<void()> setup);
  // Deletes the tooltip window; tools and tests call it before they shut JUCE down themselves.
  static void stopDesktop();
  // A top-level window placed on the started desktop, and taken away again: while one of them is
  // visible, JUCE's tooltip window (300 ms) serves them. On the message thread.
  static void windowPlaced(juce::Component& window);
  static void windowRemoved(juce::Component& window);
  // Whether JUCE's tooltip window lives now.
  static bool hasTooltipWindow();

  // Lets the windowing system finish with a top-level window deleted just before (three short
  // runs of the message loop, each followed by the window events already read, among them the
  // requests of the windows it covered to be drawn again), before anything else is deleted or
  // shown. On the message thread.
  static void jucePostDeletePeerHandling();

 private:
  void run();
  void parkWhileHandedOver(std::unique_lock<std::mutex>& lock);
  // Ends the loop and joins; the loop shuts JUCE down after it when asked to.
  void finish(bool shutDownJuce);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  std::exception_ptr startFailure_;  // what kept JUCE from starting on the thread
  bool parkRequested_ = false;
  bool parked_ = false;
  bool stopPosted_ = false;
  bool shutDownJuce_ = true;
  std::atomic<bool> stopRequested_{false};
};
