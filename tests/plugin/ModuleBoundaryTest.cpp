// No exception leaves the built modules. A host callback that throws is the fault injected: it
// reaches the plug-in object's constructor through the host calls the construction makes, and a
// block through the transport the block asks for.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/DiagnosticLog.h"
#include "platform/vst/VstAbi.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/support/TemporaryDataFolder.h"

namespace module_boundary_test {

using Entry = AEffect* (*)(HostCallback);

// Answers the version query; throws at one call, counted from when it is armed, or at every call
// of one opcode.
struct ThrowingHost {
  int calls = 0;
  int throwAtCall = 0;    // 0: at none
  VstInt32 throwOn = -1;  // an opcode; -1: none

  static inline ThrowingHost* current = nullptr;

  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    ThrowingHost& host = *current;
    ++host.calls;
    if (host.calls == host.throwAtCall || opcode == host.throwOn)
      throw std::runtime_error("host fault at call " + std::to_string(host.calls));
    return opcode == static_cast<VstInt32>(HostOpcode::Version) ? kVstVersion : 0;
  }
};

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

VstIntPtr dispatch(AEffect* effect, EffectOpcode opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
  return effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, value, ptr, opt);
}

void startAudio(AEffect* effect) {
  dispatch(effect, EffectOpcode::SetSampleRate, 0, nullptr, 48000.0f);
  dispatch(effect, EffectOpcode::SetBlockSize, 512);
  dispatch(effect, EffectOpcode::MainsChanged, 1);
}

void playA4(AEffect* effect) {
  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.byteSize = sizeof(VstMidiEvent);
  note.midiData[0] = static_cast<char>(0x90);
  note.midiData[1] = 69;
  note.midiData[2] = 100;
  VstIntPtr list[3] = {};
  reinterpret_cast<VstEvents*>(list)->numEvents = 1;
  list[2] = reinterpret_cast<VstIntPtr>(&note);
  dispatch(effect, EffectOpcode::ProcessEvents, 0, list);
}

// The loudest sample of one replacing block, both channels, over buffers that held 1.0.
float blockPeak(AEffect* effect) {
  constexpr VstInt32 kFrames = 512;
  std::vector<float> left(kFrames, 1.0f), right(kFrames, 1.0f);
  float* outputs[] = {left.data(), right.data()};
  effect->processReplacing(effect, nullptr, outputs, kFrames);
  float peak = 0.0f;
  for (VstInt32 i = 0; i < kFrames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  return peak;
}

void close(AEffect* effect) {
  dispatch(effect, EffectOpcode::MainsChanged, 0);
  dispatch(effect, EffectOpcode::Close);
}

class ModuleBoundaryTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    module = dlopen((std::filesystem::path(KORVANA_BINARY_DIR) / "lib" / GetParam()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    ThrowingHost::current = &host;
  }
  void TearDown() override {
    ThrowingHost::current = nullptr;
    if (module != nullptr) {
      EXPECT_EQ(dlclose(module), 0);
    }
  }
  Entry entry(const char* name) const { return reinterpret_cast<Entry>(dlsym(module, name)); }

  TemporaryDataFolder folder;
  const ScopedEnvironment diagnostics{DiagnosticLog::kVariable, "1"};
  ThrowingHost host;
  void* module = nullptr;
};

// Whichever host call of the construction throws, either entry gives the host no instance and
// says why; what the failed constructions took is given back (no thread of theirs is left), and
// the module still makes instances that play.
TEST_P(ModuleBoundaryTest, AConstructionThatThrowsGivesNoInstanceAndTakesNothing) {
  const int baseline = threadCount();
  AEffect* counted = entry("VSTPluginMain")(&ThrowingHost::callback);
  ASSERT_NE(counted, nullptr);
  const int constructionCalls = host.calls;
  close(counted);
  ASSERT_GE(constructionCalls, 3) << "the version query, the host's vendor, the display update";

  for (const char* name : {"VSTPluginMain", "main"}) {
    for (int call = 1; call <= constructionCalls; ++call) {
      SCOPED_TRACE(std::string(name) + ", call " + std::to_string(call));
      host.calls = 0;
      host.throwAtCall = call;
      testing::internal::CaptureStderr();
      EXPECT_EQ(entry(name)(&ThrowingHost::callback), nullptr);
      EXPECT_NE(testing::internal::GetCapturedStderr().find(
                    "korvanav2: " + std::string(name) +
                    " ended in an exception, stopped at the plug-in's boundary: host fault at call " +
                    std::to_string(call) + "\n"),
                std::string::npos);
    }
  }
  EXPECT_TRUE(eventually([&] { return threadCount() == baseline; }));

  host.throwAtCall = 0;
  AEffect* effect = entry("VSTPluginMain")(&ThrowingHost::callback);
  ASSERT_NE(effect, nullptr);
  startAudio(effect);
  playA4(effect);
  float peak = 0.0f;
  for (int block = 0; block < 20; ++block) peak = std::max(peak, blockPeak(effect));
  EXPECT_GT(peak, 0.01f);
  close(effect);
  EXPECT_TRUE(eventually([&] { return threadCount() == baseline; }));
}

// A block whose host call throws is silent amid a sounding note; the engine restarts as after
// any block that ended midway, the next note plays, and the instance still suspends and closes
// (the engine was let go when the block ended).
TEST_P(ModuleBoundaryTest, ABlockThatThrowsIsSilentAndTheNextNotePlays) {
  AEffect* effect = entry("VSTPluginMain")(&ThrowingHost::callback);
  ASSERT_NE(effect, nullptr);
  startAudio(effect);
  const auto notePeak = [effect] {
    playA4(effect);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block) peak = std::max(peak, blockPeak(effect));
    return peak;
  };
  EXPECT_GT(notePeak(), 0.01f);
  host.throwOn = static_cast<VstInt32>(HostOpcode::GetTime);
  EXPECT_EQ(blockPeak(effect), 0.0f);
  host.throwOn = -1;
  EXPECT_GT(notePeak(), 0.01f);
  close(effect);
}

INSTANTIATE_TEST_SUITE_P(Builds, ModuleBoundaryTest, ::testing::Values("Korvanav2.so", "Korvanav2Efx.so"),
                         [](const ::testing::TestParamInfo<const char*>& build) {
                           return std::string(build.param).find("Efx") != std::string::npos ? "Effect" : "Instrument";
                         });

}  // namespace module_boundary_test
