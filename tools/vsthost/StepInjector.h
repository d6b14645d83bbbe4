#pragma once
// The timed steps of an editor session, sent through the X server as a user's mouse and keyboard
// would send them, by a thread of their own with its own connection: a step reaches the editor even
// while the plug-in runs a modal loop (a menu, a message box) inside the host's idle call, as the
// host's thread cannot send anything then.
//
// A session whose steps leave a modal window open would never end (the host's idle call does not
// return): once the timeline is over and the host has not come back to end it, the injector
// presses Escape, as a user would, and the session fails, saying so.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/vsthost/EditorStep.h"

class StepInjector {
 public:
  using Clock = std::chrono::steady_clock;
  // A time of the timeline, in seconds, as a duration of the clock.
  static Clock::duration secondsOf(double seconds);

  // Starts sending `steps` (in time order, seconds from `start`) to the host window `window`.
  StepInjector(std::vector<EditorStep> steps, Clock::time_point start, Clock::time_point end, unsigned long window);
  ~StepInjector();
  StepInjector(const StepInjector&) = delete;
  StepInjector& operator=(const StepInjector&) = delete;

  // The host's thread has idled to the end of the timeline.
  void sessionEnded();
  // Waits for the thread; what went wrong, empty when nothing did.
  std::string finish();
  // True once a step could not be sent (the session then stops early).
  bool failed() const;

 private:
  void run();

  const std::vector<EditorStep> steps_;
  const Clock::time_point start_;
  const Clock::time_point end_;
  const unsigned long window_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::string failure_;
  std::thread thread_;
};
