#pragma once
// One host thread at a time inside the editors. A host may call an editor from several threads at
// once: an idle timer of its own beside the GUI thread that opens and closes the window, two
// timers, a close from another thread while a menu is open. An editor layer whose windows belong to
// one thread at a time gives the dispatcher a gate that every editor call passes for its whole
// length, modal loops included. The gate outlives the editors: an instance's close ends inside it.
//
// No call waits at the gate for long. The thread inside may sit in a menu the user holds open, or
// in a host callback that waits for the very thread that wants in (a host whose window-size
// callback takes a lock it holds while it closes another instance).

#include <functional>

class HostCallGate {
 public:
  // How long a call waits while another thread is inside. An idle does not wait: it is skipped, as
  // the next one comes soon. Calls the host can be told were not made (open, keys, the wheel) wait
  // briefly. The plug-in's own work outside a host call (an echo on the GUI thread) only tries: it
  // may hold the plug-in's other locks, so no close is ever handed to it (below).
  enum class Wait { Never, Briefly, Try };

  // Whether the calling thread is now inside (a thread already inside enters again at once).
  virtual bool enter(Wait wait) = 0;
  // Ends one enter that returned true, on the same thread. The last leave of a host call first
  // runs the closes handed to it.
  virtual void leave() = 0;

  // The close of an open editor window, alone or with its instance. `close` runs inside the gate:
  // on this thread when it gets in within the brief wait, else on the thread inside, as that
  // thread's host call ends, and this call returns at once. Meanwhile the thread inside is asked
  // to run `endModalLoops`, which ends the closing editor's own menus and boxes and nobody else's.
  virtual void runClose(std::function<void()> close, std::function<void()> endModalLoops) = 0;

  // The gate held for a scope; a null gate lets every call in.
  class Pass {
   public:
    Pass(HostCallGate* gate, Wait wait) : gate_(gate != nullptr && gate->enter(wait) ? gate : nullptr),
                                          entered_(gate == nullptr || gate_ != nullptr) {}
    ~Pass() {
      if (gate_ != nullptr) gate_->leave();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    explicit operator bool() const { return entered_; }

   private:
    HostCallGate* gate_;
    bool entered_;
  };

 protected:
  ~HostCallGate() = default;
};
