/*
 * Plays timed mouse and keyboard steps into a window from a worker thread. run sleeps on changed_
 * until each step is due, so sessionEnded can wake it early; finish signals the end, joins the
 * thread and returns the failure text. mutex_ guards ended_ and failure_ and is released while
 * steps are sent, so the host's thread does not wait for the display.
 */
#include "tools/vsthost/StepInjector.h"

#include "tools/common/X11Session.h"

namespace {

constexpr int kLeftButton = 1;
// How long the host may take to come back from its last idle call once the timeline is over, and
// how many times Escape is then pressed, a while apart, to close what holds it.
constexpr std::chrono::seconds kLongestLastIdle{5};
constexpr int kEscapes = 10;
constexpr std::chrono::milliseconds kBetweenEscapes{500};

void pointerTo(X11Session& x11, unsigned long window, int x, int y) {
  // Steps count from the window's corner, which is looked up each time in case the window has
  // moved.
  const X11Session::Point origin = x11.screenPosition(window);
  x11.moveMouse(origin.x + x, origin.y + y);
}

// Sends one step; false when the display has no key for it.
bool inject(X11Session& x11, unsigned long window, const EditorStep& step) {
  switch (step.action) {
    case EditorStep::Action::Press:
      pointerTo(x11, window, step.x, step.y);
      x11.button(kLeftButton, true);
      break;
    case EditorStep::Action::Drag:
      pointerTo(x11, window, step.x, step.y);
      break;
    case EditorStep::Action::Release:
      pointerTo(x11, window, step.x, step.y);
      x11.button(kLeftButton, false);
      break;
    case EditorStep::Action::Click:
      pointerTo(x11, window, step.x, step.y);
      x11.button(kLeftButton, true);
      x11.button(kLeftButton, false);
      break;
    case EditorStep::Action::Key: {
      const bool shift = x11.needsShift(step.key);
      if (shift) x11.key("Shift_L", true);
      const bool typed = x11.key(step.key, true);
      x11.key(step.key, false);
      // Shift goes up before `typed` is tested, so a missing key does not leave it held.
      if (shift) x11.key("Shift_L", false);
      if (!typed) return false;
      break;
    }
  }
  x11.sync();
  return true;
}

}  // namespace

StepInjector::Clock::duration StepInjector::secondsOf(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// thread_ is the last member declared, so the mutex, condition and flags that run uses exist
// before the thread starts.
StepInjector::StepInjector(std::vector<EditorStep> steps, Clock::time_point start, Clock::time_point end,
                           unsigned long window)
    : steps_(std::move(steps)), start_(start), end_(end), window_(window), thread_([this] { run(); }) {}

StepInjector::~StepInjector() { finish(); }

void StepInjector::sessionEnded() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between a waiter's test and
    // its sleep.
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

std::string StepInjector::finish() {
  sessionEnded();
  // The joinable test lets the destructor call finish again after the host has.
  if (thread_.joinable()) thread_.join();
  const std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

bool StepInjector::failed() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return !failure_.empty();
}

void StepInjector::run() {
  std::string error;
  const std::unique_ptr<X11Session> x11 = X11Session::open(error);
  std::unique_lock<std::mutex> lock(mutex_);
  if (x11 == nullptr) {
    failure_ = error;
    return;
  }
  for (const EditorStep& step : steps_) {
    // True means the session ended early and the remaining steps are dropped; false means the step
    // is due, at once if its time has passed.
    if (changed_.wait_until(lock, start_ + secondsOf(step.seconds), [this] { return ended_; })) return;
    lock.unlock();
    const bool sent = inject(*x11, window_, step);
    lock.lock();
    if (!sent) {
      failure_ = "step " + std::to_string(step.number) + " (" + step.text + "): the display has no key " + step.key;
      return;
    }
  }
  if (changed_.wait_until(lock, end_ + kLongestLastIdle, [this] { return ended_; })) return;
  // Recorded before the first Escape, so the session fails even when the key closes the window.
  failure_ = "the editor still held a modal window (a menu, a box) when the session ended, and Escape was pressed "
             "to close it: end the steps with one that closes it";
  for (int escape = 0; escape < kEscapes && !ended_; ++escape) {
    lock.unlock();
    x11->key("Escape", true);
    x11->key("Escape", false);
    x11->sync();
    lock.lock();
    changed_.wait_for(lock, kBetweenEscapes, [this] { return ended_; });
  }
}
