#pragma once
// One host thread at a time inside the editors. A host may call an editor from several threads at
// once: an idle timer of its own beside the GUI thread that opens and closes the window, two
// timers, a close from another thread while a menu is open. An editor layer whose windows belong to
// one thread at a time gives the dispatcher a gate that every editor call passes for its whole
// length, modal loops included. The gate outlives the editors: an instance's close ends inside it.

class HostCallGate {
 public:
  // How long a call waits while another thread is inside. An idle does not wait: it is skipped, as
  // the next one comes soon. Calls the host can be told were not made (open, keys, the wheel) wait
  // briefly. A close waits until the other thread's call has ended.
  enum class Wait { Never, Briefly, UntilFree };

  // Whether the calling thread is now inside (a thread already inside enters again at once).
  virtual bool enter(Wait wait) = 0;
  // Ends one enter that returned true, on the same thread.
  virtual void leave() = 0;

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
