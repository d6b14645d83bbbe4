#include "plugin/PresetLoader.h"

#include <exception>
#include <utility>

#include "platform/os/DiagnosticLog.h"

namespace {

// A load that ends in an exception (no memory) ends there, not the host's process: the request
// counts as served, and the next program change loads whole.
void reportFailedLoad(const char* what) {
  DiagnosticLog::write("korvanav2: a program change's load ended in an exception and was given up: %s\n", what);
}

}  // namespace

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
    try {
      load_();
    } catch (const std::exception& failure) {
      reportFailedLoad(failure.what());
    } catch (...) {
      reportFailedLoad("an exception of no standard type");
    }
    served = round;
    served_.store(round);
  }
}
