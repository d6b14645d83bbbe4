// A construction that runs out of memory anywhere gives the host no instance and takes nothing:
// every allocation the constructing thread makes is made to fail in turn (this file replaces the
// global allocator, and so is compiled on its own). After each, no instance is counted, the preset
// tree has no listener but the live instances, no thread or engine memory of the failed one is
// left, and the next instance imports the autoload bank and plays it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/CMemoireMoteur.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/LibraryLock.h"
#include "platform/os/RegularFile.h"
#include "platform/vst/ModuleBoundary.h"
#include "plugin/CKorvanav.h"
#include "presets/PresetTree.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/plugin/AutoloadBank.h"
#include "tests/support/Eventually.h"
#include "tools/support/CKorvanavTestHost.h"
#include "tools/support/TemporaryDataFolder.h"

// The allocator below hands out malloc's memory, which its deletes give back to free: GCC, seeing
// only the new expressions' operator new, takes them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// The allocations of the armed thread are counted; the one numbered `failAt` throws.
thread_local bool armed = false;
thread_local long counted = 0;
thread_local long failAt = 0;
// The same for every thread but the test's own, all counted together: while an instance is made,
// the GUI layer's thread starting JUCE is the one other thread that allocates.
thread_local bool testThread = false;
std::atomic<bool> othersArmed{false};
std::atomic<long> othersCounted{0};
std::atomic<long> othersFailAt{0};
}  // namespace

void* operator new(std::size_t size) {
  if (armed && ++counted == failAt) throw std::bad_alloc();
  if (!testThread && othersArmed.load() && othersCounted.fetch_add(1) + 1 == othersFailAt.load()) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace construction_allocation_test {

namespace fs = std::filesystem;

int entriesIn(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// What a construction that fails must leave as it found it: the process's threads, descriptors
// and engine memory; and a data folder with no half-written file, whose lock another thread takes.
struct ProcessState {
  int threads = entriesIn("/proc/self/task");
  int descriptors = entriesIn("/proc/self/fd");
  int64_t regions = CMemoireMoteur::NbRegions();
};

void expectNothingLeft(const ProcessState& before, const fs::path& folder) {
  EXPECT_TRUE(eventually([&] { return ProcessState().threads == before.threads; }));
  EXPECT_EQ(ProcessState().descriptors, before.descriptors);
  EXPECT_EQ(CMemoireMoteur::NbRegions(), before.regions);
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    EXPECT_FALSE(AtomicFile::isTemporaryName(entry.path().filename().native())) << entry.path();
  bool free = false;
  std::thread([&] { free = LibraryLock(folder, LibraryLock::Mode::Exclusive, std::chrono::milliseconds(0)).held(); })
      .join();
  EXPECT_TRUE(free);
}

// What the entry does: the construction through the module's boundary, with allocation `n` of
// this thread failing (0: none). Sets `reached` to whether it came to that allocation.
std::unique_ptr<AudioEffectX> construct(long n, bool& reached) {
  counted = 0;
  failAt = n;
  armed = true;
  AudioEffectX* effect = ModuleBoundary::run("VSTPluginMain", -1, static_cast<AudioEffectX*>(nullptr), [] {
    return CKorvanav::createEffectInstance(&CKorvanavTestHost::callback, kInstrumentIdentity);
  });
  armed = false;
  reached = n > 0 && counted >= n;
  return std::unique_ptr<AudioEffectX>(effect);
}

// The loudest sample while A4 sounds for 20 blocks of 512 frames.
float notePeak(AudioEffectX& effect) {
  effect.setSampleRate(44100.0f);
  effect.resume();
  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.byteSize = sizeof note;
  note.midiData[0] = static_cast<char>(0x90);
  note.midiData[1] = 69;
  note.midiData[2] = 100;
  VstIntPtr list[3] = {};
  reinterpret_cast<VstEvents*>(list)->numEvents = 1;
  list[2] = reinterpret_cast<VstIntPtr>(&note);
  effect.processEvents(reinterpret_cast<VstEvents*>(list));
  std::vector<float> left(512), right(512);
  float* outputs[] = {left.data(), right.data()};
  float peak = 0.0f;
  for (int block = 0; block < 20; ++block) {
    effect.processReplacing(nullptr, outputs, 512);
    for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  }
  return peak;
}

// The autoload bank's place in the library, -1 when it is not there.
int bankIndex() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  return CKorvanav::ptree == nullptr ? -1 : CKorvanav::ptree->SearchBankName(AutoloadBank::kBankName);
}

// Takes the bank out of the library, so that the next construction imports it again.
void forgetBank() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  if (const int index = bankIndex(); index >= 0) {
    ASSERT_EQ(CKorvanav::ptree->SuprimeRepertoireFichier(index), 0);
  }
}

// Whether the "All" bank (the last) gathers every preset of the other banks: a bank added halfway
// is missing from it.
bool treeInStep() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  const PresetTree& tree = *CKorvanav::ptree;
  const int all = tree.GetNbrFichiers() - 1;
  int presets = 0;
  int gathered = 0;
  for (int i = 0; i < all; ++i)
    for (int j = 0; j < tree.GetNbrBanque(i); ++j) presets += tree.GetNbrInstrument(i, j);
  for (int j = 0; j < tree.GetNbrBanque(all); ++j) gathered += tree.GetNbrInstrument(all, j);
  return presets == gathered;
}

// A full check of the next instance after every this many failed constructions, and after the last.
constexpr long kNextInstanceEvery = 16;

class ConstructionAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bank = folder.path() / "bank.korbank2";
    ASSERT_EQ(AutoloadBank::write(bank), "");
    fs::create_directories(folder.path() / "autoload");
    fs::rename(bank, folder.path() / "autoload" / (std::string(AutoloadBank::kBankName) + ".korbank2"));
    CKorvanavTestHost::current = &host;
    testThread = true;
  }
  void TearDown() override { CKorvanavTestHost::current = nullptr; }

  // A construction with nothing failing: it imported the bank, starts on its preset and plays.
  std::unique_ptr<AudioEffectX> nextInstance() {
    bool reached = false;
    std::unique_ptr<AudioEffectX> next = construct(0, reached);
    if (next == nullptr) {
      ADD_FAILURE() << "no instance";
      return next;
    }
    EXPECT_GE(bankIndex(), 0);
    auto& instance = static_cast<CKorvanav&>(*next);
    EXPECT_STREQ(instance.LectureNomInstrument(instance.GetIndiceFichier(), instance.GetIndiceBanque(),
                                               instance.GetIndiceInstrument()),
                 AutoloadBank::kPresetName);
    EXPECT_GT(notePeak(*next), 0.05f);
    return next;
  }

  TemporaryDataFolder folder;
  CKorvanavTestHost host;
};

// The first instance of the process: what it starts for every instance (the GUI layer, the
// product record, the control maps, the preset tree, the preferences) goes with it. Each
// construction is the next after the one before it; a full instance plays now and then.
TEST_F(ConstructionAllocationTest, TheFirstInstanceTakesNothingWhereverItRunsOutOfMemory) {
  // What the process makes once and keeps (the GUI layer's wake-up descriptor) is made first.
  nextInstance();
  const ProcessState before;
  long n = 1;
  for (bool reached = true; reached; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    if (construct(n, reached) == nullptr) {
      EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
      EXPECT_EQ(CKorvanav::ptree, nullptr);
      EXPECT_FALSE(CKorvanav::guiLayerRunning());
      EXPECT_EQ(juce_korPreferencesManagerImplementation::getInstance(), nullptr);
      expectNothingLeft(before, folder.path());
    }
    if (n % kNextInstanceEvery == 0 || !reached) {
      nextInstance();
      expectNothingLeft(before, folder.path());
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(n, 400);
}

// Beside a live instance: the live one's share stays, the failed one's goes, the tree the live
// one shares is in step with the folders, and its only listeners are the live instances. The bank
// is taken out of the library before each construction, so that each imports it again.
TEST_F(ConstructionAllocationTest, AnInstanceBesideALiveOneTakesNothingWhereverItRunsOutOfMemory) {
  const std::unique_ptr<AudioEffectX> live = nextInstance();
  ASSERT_NE(live, nullptr);
  const ProcessState before;
  long n = 1;
  for (bool reached = true; reached; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    forgetBank();
    if (construct(n, reached) == nullptr) {
      EXPECT_EQ(CKorvanav::liveInstanceCount(), 1);
      ASSERT_NE(CKorvanav::ptree, nullptr);
      EXPECT_EQ(CKorvanav::ptree->listenerCount(), 1u);
      EXPECT_TRUE(treeInStep());
      EXPECT_TRUE(CKorvanav::guiLayerRunning());
      expectNothingLeft(before, folder.path());
    }
    if (n % kNextInstanceEvery == 0 || !reached) {
      nextInstance();
      expectNothingLeft(before, folder.path());
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(n, 200);
  EXPECT_GT(notePeak(*live), 0.05f);
}

// The GUI layer's thread runs out of memory as it starts JUCE for the first instance: no instance,
// nothing running, and the next instance plays. (JUCE's message queue keeps the two descriptors it
// opened when an allocation fails in its own constructor: JUCE's to mend, so they are not counted.)
TEST_F(ConstructionAllocationTest, TheFirstInstanceTakesNothingWhereverTheGuiLayerRunsOutOfMemory) {
  nextInstance();
  const ProcessState before;
  long k = 1;
  for (bool reached = true; reached; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of the other threads");
    othersCounted = 0;
    othersFailAt = k;
    othersArmed = true;
    bool ignored = false;
    std::unique_ptr<AudioEffectX> effect = construct(0, ignored);
    othersArmed = false;
    reached = othersCounted.load() >= k;
    if (effect == nullptr) {
      EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
      EXPECT_FALSE(CKorvanav::guiLayerRunning());
      EXPECT_TRUE(eventually([&] { return ProcessState().threads == before.threads; }));
    }
    effect.reset();
    nextInstance();
    if (HasFailure()) break;
  }
  EXPECT_GT(k, 4);
}

// The preferences saver, a thread the first instance starts, runs out of memory as it writes a
// change: the process lives, the save is reported as failed, and the change is written when the
// store's last user lets it go.
TEST_F(ConstructionAllocationTest, APreferenceTheSaverHadNoMemoryToWriteIsWrittenAtTheLastRelease) {
  const fs::path file = folder.path() / "saved.prefs";
  juce_korPreferencesManagerImplementation& preferences = juce_korPreferencesManagerImplementation::acquire();
  preferences.setPreferenceFile(juce::File(file.string()));
  othersCounted = 0;
  othersFailAt = 1;
  othersArmed = true;
  preferences.setPrefValue("skin", "2");
  EXPECT_TRUE(eventually([] { return othersCounted.load() > 1; }));
  othersArmed = false;
  juce_korPreferencesManagerImplementation::release();
  std::string text;
  ASSERT_EQ(RegularFile::read(file, juce_korPreferencesManagerImplementation::kMaxFileBytes, text),
            RegularFile::Status::Ok);
  EXPECT_NE(text.find("skin:2"), std::string::npos) << text;
}

}  // namespace construction_allocation_test
