// The delay the plug-in tells the host is the delay its output has: an impulse at the input comes
// out exactly that many samples later, at every rate and host block size, in both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/plugin/CKorvanavTestHost.h"

namespace latency_test {

class LatencyTest : public CKorvanavFixture {
 protected:
  // The effect's first programme (an empty library) lets the input straight through; the
  // instrument takes it as a chunk.
  void createPassingInput(const BuildIdentity& identity) {
    create(kEffectIdentity);
    void* data = nullptr;
    const VstInt32 size = plugin->getChunk(&data, false);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    create(identity);
    ASSERT_EQ(plugin->setChunk(const_cast<char*>(chunk.data()), size, false), 0);
  }
};

TEST_F(LatencyTest, AnImpulseComesOutAsLateAsThePluginReports) {
  constexpr int64_t kImpulse = 3001;  // on no block boundary of the engine or the host
  constexpr int64_t kFrames = 8192;
  for (const BuildIdentity* identity : {&kInstrumentIdentity, &kEffectIdentity}) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
      for (int64_t block : {64, 1024}) {
        SCOPED_TRACE(std::string(identity->effectName) + " at " + std::to_string(rate) + " Hz, blocks of " +
                     std::to_string(block));
        createPassingInput(*identity);
        plugin->setSampleRate(rate);
        std::vector<float> input(kFrames, 0.0f);
        input[kImpulse] = 1.0f;
        const Stereo out = render(kFrames, block, {}, input);
        const auto loudest = std::max_element(out.left.begin(), out.left.end(),
                                              [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        ASSERT_GT(std::fabs(*loudest), 0.1f) << "the impulse comes through";
        EXPECT_EQ(loudest - out.left.begin() - kImpulse, plugin->getAeffect()->initialDelay);
      }
    }
  }
}

}  // namespace latency_test
