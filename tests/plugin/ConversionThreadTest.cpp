#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "RecordingEngine.h"
#include "plugin/Conversion.h"
#include "presets/ParamProgrammeV1.h"

using namespace ParamId;

namespace conversion_thread_test {

// Counts echoes from every thread; everything else of the client is idle.
class CountingClient : public Conversion::Client {
 public:
  void parameterEchoed(int, float) override { echoes.fetch_add(1); }
  int64_t subBankCount(int64_t) override { return 2; }
  int64_t presetCount(int64_t, int64_t) override { return 4; }
  void loadSelectedPreset() override { loads.fetch_add(1); }
  std::atomic<int> echoes{0};
  std::atomic<int> loads{0};
};

ParamProgramme defaultProgramme() {
  ParamProgramme p{};
  ParamProgrammeV1::setToDefaultV1(p);
  return p;
}

// A value fitting the id's kind, so that cables get real outputs, -1 and -2.
float randomValue(int id, std::mt19937& random) {
  if (Parametres::isCable(id)) return static_cast<float>(static_cast<int>(random() % 66) - 3);
  if (id == NBR_VOICES) return static_cast<float>(random() % 40);
  return static_cast<float>(random() % 1001) / 1000.0f;
}

TEST(ConversionThreads, ConcurrentWritesTempoAndChunksKeepEngineConsistent) {
  RecordingEngine engine;
  CountingClient client;
  Conversion conversion(engine, &client);
  conversion.replaceProgramme(defaultProgramme());
  conversion.applyProgramme();

  constexpr int kWriters = 3;
  constexpr int kWritesPerThread = 3000;
  constexpr int kChunkRounds = 40;
  std::atomic<bool> writersDone{false};
  std::vector<std::thread> threads;

  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(100 + t));
      for (int i = 0; i < kWritesPerThread; ++i) {
        const int id = static_cast<int>(random() % 256);  // sound parameters, cables and voices
        conversion.setParameterEx(id, randomValue(id, random));
        if (i % 500 == 0) conversion.getParameter(static_cast<int>(random() % 265));
      }
    });
  }
  // The audio thread's share: tempo changes and MIDI-driven wheels, never waiting.
  threads.emplace_back([&] {
    std::mt19937 random(7);
    while (!writersDone.load()) {
      conversion.setTempo(60.0 + static_cast<double>(random() % 120));
      conversion.setParameterEx(MOD_WHEEL, randomValue(MOD_WHEEL, random));
      std::this_thread::yield();
    }
  });
  // The host saving and restoring its state.
  threads.emplace_back([&] {
    for (int round = 0; round < kChunkRounds; ++round) {
      ParamProgramme chunk = conversion.getChunk(round);
      chunk.canalMidi = static_cast<float>(round % 20);
      EXPECT_TRUE(conversion.setChunk(&chunk, sizeof chunk, std::nullopt));
    }
  });

  for (int t = 0; t < kWriters; ++t) threads[static_cast<size_t>(t)].join();
  threads.back().join();
  writersDone.store(true);
  threads[kWriters].join();

  // Whoever converted, the engine never saw a connection to an input that was still connected,
  // and a full re-send of the final programme changes no connection.
  EXPECT_EQ(engine.refusedConnections(), 0);
  RecordingEngine fresh;
  Conversion reference(fresh, nullptr);
  reference.replaceProgramme(conversion.programme());
  reference.applyProgramme();
  conversion.applyProgramme();
  EXPECT_EQ(engine.table(), fresh.table());
  EXPECT_EQ(conversion.GetMidiChannel(), reference.GetMidiChannel());
  EXPECT_GE(client.echoes.load(), kWriters * kWritesPerThread);
}

}  // namespace conversion_thread_test
