#pragma once
// The thread that carries out the preset loads MIDI program changes ask for. Asking never waits
// and takes no lock (a counter and a wake-up), so the audio thread may ask. A request made while a
// load runs is served by one more load afterwards, which reads the selection as it is then: the
// latest request wins. A caller that may wait (an offline render) can wait until every request
// made so far has been served.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

class PresetLoader {
 public:
  // `load` runs on the loader's thread, once per round of requests. One that throws is given up
  // (named in the developers' log), its requests served.
  explicit PresetLoader(std::function<void()> load);
  ~PresetLoader() { stop(); }
  PresetLoader(const PresetLoader&) = delete;
  PresetLoader& operator=(const PresetLoader&) = delete;

  void request();
  // Requests are numbered on from 1 (the count wraps); a request is served once the number of
  // the last one served has reached it.
  uint32_t lastRequest() const { return requested_.load(); }
  uint32_t lastServed() const { return served_.load(); }
  // Whether a request has not been served yet.
  bool outstanding() const { return requested_.load() != served_.load(); }
  // Waits until the requests made before the call are served, calling `whileWaiting` between two
  // looks. Returns at once once the loader is stopped.
  template <class WhileWaiting>
  void waitUntilServed(WhileWaiting&& whileWaiting);
  // Ends the thread after the load under way, if any; later requests are not served.
  void stop();

 private:
  static constexpr auto kServedPoll = std::chrono::microseconds(100);

  void run();

  std::function<void()> load_;
  std::atomic<uint32_t> requested_{0};
  std::atomic<uint32_t> served_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

template <class WhileWaiting>
void PresetLoader::waitUntilServed(WhileWaiting&& whileWaiting) {
  const uint32_t target = requested_.load();
  // Counters wrap: the distance tells which one is ahead.
  while (static_cast<int32_t>(target - served_.load()) > 0 && !stopping_.load()) {
    whileWaiting();
    std::this_thread::sleep_for(kServedPoll);
  }
}
