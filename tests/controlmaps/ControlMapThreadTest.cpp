// The audio thread learns, applies and smooths while another thread changes configurations.
// Both sides run a fixed amount of work; the audio side keeps going until the other is done.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "controlmaps/ControlManager.h"
#include "controlmaps/ControlMapRepository.h"
#include "tests/controlmaps/ControlMapFixtures.h"

namespace control_map_thread_test {
class CheckingHandler : public ControlMapHandler {
 public:
  void handleControl(int parameter, float value) override {
    ++calls;
    // NaN compares false with both bounds, so only the isfinite test catches it; 0 and 1
    // themselves are allowed.
    if (parameter < 0 || parameter > ControlMap::kLastParameter || !std::isfinite(value) || value < 0.0f ||
        value > 1.0f)
      ++bad;
  }
  int calls = 0;
  int bad = 0;
};

class NullListener : public MidiNRPNListener {
 public:
  void receivedNRPN(int, int) override {}
  void receivedPitchBendRange(int) override {}
};

TEST(ControlMapThread, AudioThreadRunsWhileConfigurationsChange) {
  TempFolder folder;
  auto repository = ControlMapRepository::acquire();
  ASSERT_TRUE(repository->init(folder.file("control")));
  constexpr int kEditorRounds = 400;
  constexpr int kLeastAudioRounds = 20000;
  {
    // Declared before the manager that refers to them, so they outlive it. The enclosing block
    // ends before repository.reset(), so the manager and both clients are gone when the test drops
    // its reference.
    NullListener listener;
    CheckingHandler handler;
    ControlManager manager(&listener, handler);
    ControlMapClient& client = manager.getClient();
    client.create("live");
    for (int parameter = 0; parameter < 8; ++parameter) client.assign(Type::cc, 20 + parameter, parameter);
    client.setLearnMode(true);

    std::atomic<bool> editorDone{false};
    // Written by the audio thread alone and read here only after join(), as are the handler's
    // counters, so none of them needs to be atomic.
    int audioRounds = 0;
    std::thread audio([&] {
      while (audioRounds < kLeastAudioRounds || !editorDone.load()) {
        // Controllers 20 to 31: the first eight start out assigned, the other four do not.
        const int controller = 20 + audioRounds % 12;
        manager.handleController(controller, audioRounds % 128);
        // 99 gives the high half of the NRPN number, 0, and 98 the low half, so the number is 0 to
        // 3, the same one passed to handleNRPN.
        manager.handleNRPNCtrlMessage(99, 0);
        manager.handleNRPNCtrlMessage(98, audioRounds % 4);
        if (manager.handleNRPNCtrlMessage(6, 64)) manager.handleNRPN(audioRounds % 4, 64);
        manager.applyMapping();
        ++audioRounds;
      }
    });

    ControlMapClient other;  // a second instance on the same repository
    for (int round = 0; round < kEditorRounds; ++round) {
      const juce::String name = "t" + juce::String(round % 3);
      client.setLearntParameter(round % 10);
      client.handleAssignmentRequest();
      client.setMin(0.1f);
      client.setMax(0.9f);
      other.create(name);
      other.assign(Type::cc, 30 + round % 5, round % 16);
      other.save();
      if (round % 4 == 0) other.remove();
      if (round % 7 == 0) {
        // The copy names repeat every 21 rounds, and every 28th round the map has just been
        // removed, so a duplicate may be refused.
        try {
          other.duplicate(name + "copy");
        } catch (const std::exception&) {
        }
      }
      client.load(round % 5 == 0 ? name : juce::String("live"));
      client.assign(Type::cc, 20 + round % 12, round % 8);
      client.clear(round % 13);
      // Only the t maps are removed, so live can be fetched each round; the client is back on it
      // before the next one.
      client.load(repository->get("live")->getId());
    }
    // Must come before join(): the audio loop ends only once it sees this flag, so the reverse
    // order would hang.
    editorDone.store(true);
    audio.join();

    EXPECT_GE(audioRounds, kLeastAudioRounds);
    EXPECT_EQ(handler.bad, 0);
    // Quiet again: the instance still drives its parameters.
    client.handleAssignmentRequest();
    client.load("live");
    // Neither loop uses controller 90, so the call counted below comes from this assignment.
    client.assign(Type::cc, 90, 3);
    const int before = handler.calls;
    manager.handleController(90, 127);
    manager.applyMapping();
    EXPECT_GT(handler.calls, before);
    EXPECT_TRUE(repository->exists("live"));
  }
  repository.reset();
  // The last reference went: everything was written, and a new repository reads it back.
  ControlMapRepository reread;
  ASSERT_TRUE(reread.init(folder.file("control")));
  EXPECT_TRUE(reread.exists("live"));
}
}  // namespace control_map_thread_test
