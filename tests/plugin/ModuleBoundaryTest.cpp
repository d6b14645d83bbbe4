// No exception leaves the built modules. A host callback that throws is the fault injected: it
// reaches the plug-in object's constructor through the host calls the construction makes, and a
// block through the transport the block asks for.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/DiagnosticLog.h"
#include "platform/vst/VstAbi.h"
#include "tests/plugin/AutoloadBank.h"
#include "tests/plugin/ChildProcess.h"
#include "tests/plugin/OneMidiEvent.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/common/WavFile.h"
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
  OneMidiEvent note(0x90, 69, 100);
  dispatch(effect, EffectOpcode::ProcessEvents, 0, note.events());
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

// The exit code of a fork that cannot count its threads apart from every other process of its user.
constexpr int kNoOwnThreadCount = 77;

// Makes the calling process, a fork with one thread, the only one its user runs, so that the
// user's thread limit counts its threads alone: root, whom no limit binds, becomes an account no
// other process uses, which `folder` is given to; any other user enters a user namespace of its
// own. False when neither can be done here.
bool countOwnThreadsAlone(const std::filesystem::path& folder) {
  if (::geteuid() != 0) return ::unshare(CLONE_NEWUSER) == 0;
  const auto account = static_cast<uid_t>(2'000'000'000 + ::getpid() % 100'000'000);
  std::error_code error;
  bool given = ::chown(folder.c_str(), account, account) == 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    given = given && ::lchown(entry.path().c_str(), account, account) == 0;
  return given && ::setgroups(0, nullptr) == 0 && ::setresgid(account, account, account) == 0 &&
         ::setresuid(account, account, account) == 0 && ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

// Sets the user's thread limit to the threads running now and `spare` more (the soft limit; the
// hard one stays, so that it can be raised again).
bool limitThreads(int spare) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NPROC, &limit) != 0) return false;
  limit.rlim_cur = static_cast<rlim_t>(threadCount() + spare);
  return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

bool unlimitThreads() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NPROC, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// Whether the instance's programme, as the host saves it, came from the autoload bank's preset.
bool playsTheAutoloadedPreset(AEffect* effect) {
  void* data = nullptr;
  const auto size = dispatch(effect, EffectOpcode::GetChunk, 0, &data);
  return data != nullptr && size > 0 &&
         std::string_view(static_cast<const char*>(data), static_cast<size_t>(size)).find(AutoloadBank::kPresetName) !=
             std::string_view::npos;
}

// A host at its thread limit, as the user's limit on processes makes one: a construction whose
// thread cannot start (the preset loader's, the GUI layer's, the preferences saver's; the loader's
// alone beside a live instance) gives no instance and leaves nothing, neither a thread nor a
// listener of the preset tree that the next instance's import of an autoload bank would call;
// once threads can start again, the next instance imports the bank and plays it.
struct ThreadLimitRow {
  int spare;      // threads that may start besides those running
  bool beside;    // another instance lives while the construction runs
  bool made;
};

TEST_P(ModuleBoundaryTest, AConstructionAtTheThreadLimitTakesNothingAndTheNextImportsAndPlays) {
  const std::filesystem::path bank = folder.path() / "bank.korbank2";
  ASSERT_EQ(AutoloadBank::write(bank), "");
  const std::filesystem::path autoloaded =
      folder.path() / "autoload" / (std::string(AutoloadBank::kBankName) + ".korbank2");
  std::filesystem::create_directories(autoloaded.parent_path());
  const Entry main = entry("VSTPluginMain");
  for (const ThreadLimitRow row : {ThreadLimitRow{0, false, false}, ThreadLimitRow{1, false, false},
                                   ThreadLimitRow{2, false, false}, ThreadLimitRow{3, false, true},
                                   ThreadLimitRow{0, true, false}}) {
    SCOPED_TRACE(std::to_string(row.spare) + " threads to spare" + (row.beside ? ", beside a live instance" : ""));
    std::error_code ignored;
    std::filesystem::remove_all(folder.path() / "save", ignored);
    std::filesystem::remove(autoloaded, ignored);
    // Beside a live instance the bank comes after it, so that the next instance's import tells
    // every listener of the tree.
    if (!row.beside) std::filesystem::copy_file(bank, autoloaded);
    ChildProcess child([&] {
      if (!countOwnThreadsAlone(folder.path())) return kNoOwnThreadCount;
      const int baseline = threadCount();
      AEffect* live = row.beside ? main(&ThrowingHost::callback) : nullptr;
      if (row.beside) std::filesystem::copy_file(bank, autoloaded);
      const int before = threadCount();
      if (!limitThreads(row.spare)) return kNoOwnThreadCount;
      AEffect* limited = main(&ThrowingHost::callback);
      std::printf("made %d\n", limited != nullptr);
      if (limited != nullptr) close(limited);
      if (!unlimitThreads()) return kNoOwnThreadCount;
      const auto threadsLeftOver = [](int expected) {
        return eventually([&] { return threadCount() == expected; }) ? 0 : threadCount() - expected;
      };
      std::printf("threads left %d\n", threadsLeftOver(before));
      AEffect* next = main(&ThrowingHost::callback);
      if (next == nullptr) return 1;
      std::printf("autoloaded %d\n", playsTheAutoloadedPreset(next));
      startAudio(next);
      playA4(next);
      float peak = 0.0f;
      for (int block = 0; block < 20; ++block) peak = std::max(peak, blockPeak(next));
      std::printf("peak %.3f\n", peak);
      close(next);
      if (live != nullptr) {
        playA4(live);
        peak = 0.0f;
        for (int block = 0; block < 20; ++block) peak = std::max(peak, blockPeak(live));
        std::printf("live peak %.3f\n", peak);
        close(live);
      }
      std::printf("threads at the end %d\n", threadsLeftOver(baseline));
      return 0;
    });
    const ChildProcess::Outcome outcome = child.wait();
    if (outcome.exitCode == kNoOwnThreadCount)
      GTEST_SKIP() << "cannot run a process whose user runs nothing else (as another account, or in a user namespace)";
    ASSERT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
    EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
    const auto number = [&](const std::string& name) {
      const size_t at = outcome.out.find(name + " ");
      return at == std::string::npos ? -1.0 : std::stod(outcome.out.substr(at + name.size() + 1));
    };
    EXPECT_EQ(number("made"), row.made ? 1 : 0) << outcome.out;
    if (!row.made) {
      EXPECT_NE(outcome.err.find("korvanav2: VSTPluginMain ended in an exception, stopped at the plug-in's boundary: "
                                 "Resource temporarily unavailable"),
                std::string::npos)
          << outcome.err;
    }
    EXPECT_EQ(number("threads left"), 0) << outcome.out;
    EXPECT_EQ(number("autoloaded"), 1) << outcome.out;
    EXPECT_GT(number("peak"), 0.05) << outcome.out;
    if (row.beside) {
      EXPECT_GT(number("live peak"), 0.05) << outcome.out;
    }
    EXPECT_EQ(number("threads at the end"), 0) << outcome.out;
  }
}

// A host short of address space (a limit from 40 to 64 MB, a megabyte at a time, which a thread's
// stack, the heap or the engine's memory meets first): vsthost either renders what the instance
// plays, its note or its input, or says why it has none, in the plug-in's words when the plug-in
// made none; never a render that is silent and says nothing.
TEST_P(ModuleBoundaryTest, ShortOfAddressSpaceAnInstancePlaysOrIsRefusedWithItsReason) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves far more address space than the limits tried";
#endif
  const bool instrument = std::string(GetParam()).find("Efx") == std::string::npos;
  const std::filesystem::path input = folder.path() / (instrument ? "notes.txt" : "sine.wav");
  if (instrument) {
    std::ofstream(input) << "0.1 0.5 69 100\n";
  } else {
    WavFile sine{44100, 1, std::vector<float>(44100)};
    for (size_t i = 0; i < sine.Echantillons.size(); ++i)
      sine.Echantillons[i] =
          static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(i) / 44100.0));
    std::string error;
    ASSERT_TRUE(sine.Ecrit(input.string(), error)) << error;
  }
  constexpr int kFewest = 40;
  constexpr int kMost = 64;
  std::vector<std::unique_ptr<ChildProcess>> renders;
  for (int megabytes = kFewest; megabytes <= kMost; ++megabytes) {
    const std::vector<std::string> arguments = {ChildProcess::program("vsthost"), "render",
                                                std::string(KORVANA_BINARY_DIR) + "/lib/" + GetParam(),
                                                "-o", (folder.path() / (std::to_string(megabytes) + ".wav")).string(),
                                                "--seconds", "1", instrument ? "--notes" : "--input", input.string()};
    renders.push_back(std::make_unique<ChildProcess>([arguments, megabytes] {
      const rlimit limit{static_cast<rlim_t>(megabytes) << 20, static_cast<rlim_t>(megabytes) << 20};
      std::vector<char*> argv;
      for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      if (::setrlimit(RLIMIT_AS, &limit) == 0) ::execv(argv[0], argv.data());
      return 127;
    }));
  }
  int played = 0;
  for (int megabytes = kFewest; megabytes <= kMost; ++megabytes) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    const ChildProcess::Outcome outcome = renders[static_cast<size_t>(megabytes - kFewest)]->wait();
    ASSERT_TRUE(outcome.finished);
    ASSERT_GE(outcome.exitCode, 0) << "ended by a signal:\n" << outcome.err;
    if (outcome.exitCode != 0) {
      EXPECT_NE(outcome.err, "");
      if (outcome.err.find("created no plug-in instance") != std::string::npos) {
        EXPECT_NE(outcome.err.find("korvanav2: "), std::string::npos) << outcome.err;
      }
      continue;
    }
    WavFile render;
    std::string error;
    ASSERT_TRUE(render.Lit((folder.path() / (std::to_string(megabytes) + ".wav")).string(), error)) << error;
    float peak = 0.0f;
    for (const float sample : render.Echantillons) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.05f) << "a silent render that says nothing:\n" << outcome.err;
    ++played;
  }
  EXPECT_GT(played, 0) << "no limit tried leaves room to play";
}

INSTANTIATE_TEST_SUITE_P(Builds, ModuleBoundaryTest, ::testing::Values("Korvanav2.so", "Korvanav2Efx.so"),
                         [](const ::testing::TestParamInfo<const char*>& build) {
                           return std::string(build.param).find("Efx") != std::string::npos ? "Effect" : "Instrument";
                         });

}  // namespace module_boundary_test
