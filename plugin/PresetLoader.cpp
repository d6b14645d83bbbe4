#include "plugin/PresetLoader.h"

#include <utility>

PresetLoader::PresetLoader(std::function<void()> load) : load_(std::move(load)), thread_([this] { run(); }) {}

void PresetLoader::request() {
  requested_.fetch_add(1);
  requested_.notify_one();
}

void PresetLoader::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  // The counter is what the thread sleeps on: moving it wakes the thread.
  requested_.fetch_add(1);
  requested_.notify_one();
  thread_.join();
}

void PresetLoader::run() {
  uint32_t served = 0;
  for (;;) {
    requested_.wait(served);
    if (stopping_.load()) return;
    // Requests that arrive during this load are served by the next round.
    const uint32_t round = requested_.load();
    load_();
    served = round;
    served_.store(round);
  }
}
