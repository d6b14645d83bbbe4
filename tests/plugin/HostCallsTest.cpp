// What a host may send the plug-in outside the audio callback: values of any kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace host_calls_test {

using HostCallsTest = CKorvanavFixture;
using namespace ParamId;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Every host parameter: a value past either end is stored at that end, and one that is no number
// is refused, the parameter keeping what it held; neither reaches a reading or the chunk a host
// saves. The parameters the editor writes through the same call keep their own ranges.
TEST_F(HostCallsTest, ParameterWritesAreKeptInsideEachParametersRange) {
  create();
  struct Write {
    float value;
    float stored;
  };
  const Write writes[] = {{0.3f, 0.3f}, {std::nanf(""), 0.3f}, {kInf, 0.3f}, {-kInf, 0.3f},
                          {1e30f, 1.0f}, {2.0f, 1.0f},        {-5.0f, 0.0f}, {-1e-30f, 0.0f}};
  for (int id = 0; id <= Parametres::kLastHostVisible; ++id) {
    for (const Write& w : writes) {
      plugin->setParameter(id, w.value);
      ASSERT_EQ(plugin->getParameter(id), w.stored) << "id " << id << " after " << w.value;
    }
  }
  void* data = nullptr;
  ASSERT_EQ(plugin->getChunk(&data, false), static_cast<VstInt32>(sizeof(ParamProgramme)));
  const auto& saved = *static_cast<const ParamProgramme*>(data);
  for (int id = 0; id <= Parametres::kLastHostVisible; ++id) EXPECT_EQ(Conversion::getParameterEx(saved, id), 0.0f) << id;

  struct Case {
    int id;
    float value;
    float stored;
  };
  for (const Case& c : {Case{IN_FM1_OSC1, 1e30f, 62.0f}, Case{IN_FM1_OSC1, -40.0f, -2.0f}, Case{NBR_VOICES, 1e9f, 31.0f},
                        Case{FICHIER_MENU, -3.0f, 0.0f}, Case{MIDI_CHANNEL, 40.0f, 0.0f}}) {
    plugin->setParameter(c.id, c.value);
    EXPECT_EQ(plugin->getParameter(c.id), c.stored) << c.id << " " << c.value;
  }
}

}  // namespace host_calls_test
