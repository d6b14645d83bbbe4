#pragma once
// The GUI library's life inside the plug-in: a message thread of our own runs JUCE from the first
// live instance to the last, so that no host needs to know about it. stop() shuts JUCE down on
// that thread and joins it: once it returns no thread of ours is left to outlive an unload.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class GuiLayer {
 public:
  GuiLayer() = default;
  ~GuiLayer();
  GuiLayer(const GuiLayer&) = delete;
  GuiLayer& operator=(const GuiLayer&) = delete;

  // Starts the message thread and returns once JUCE is ready on it. Nothing when running.
  void start();
  // Deletes the tooltip window and the open top-level windows, shuts JUCE down and joins.
  void stop();
  bool isRunning() const { return thread_.joinable(); }

 private:
  void run();

  std::thread thread_;
  std::mutex startMutex_;
  std::condition_variable startedSignal_;
  bool started_ = false;
  std::atomic<bool> stopRequested_{false};
};
