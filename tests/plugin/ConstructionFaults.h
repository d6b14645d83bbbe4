#pragma once
// For the tests of constructions that run out of memory (AllocationFault): an instance made as
// the entry makes it, with one allocation failing; what a failed construction must leave as it
// found it; and a data folder whose autoload folder holds a bank the instances import and play.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/CMemoireMoteur.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/LibraryLock.h"
#include "platform/vst/ModuleBoundary.h"
#include "plugin/CKorvanav.h"
#include "presets/PresetTree.h"
#include "tests/plugin/AllocationFault.h"
#include "tests/plugin/AutoloadBank.h"
#include "tests/plugin/OneMidiEvent.h"
#include "tests/support/Eventually.h"
#include "tools/support/CKorvanavTestHost.h"
#include "tools/support/TemporaryDataFolder.h"

namespace construction_faults {

inline int entriesIn(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// What a construction that fails must leave as it found it: the process's threads, descriptors
// and engine memory; and a data folder with no half-written file, whose lock another thread takes.
// What the live instances' threads do meanwhile (the preferences saver writing) comes and goes:
// what is left stays.
struct ProcessState {
  int threads = entriesIn("/proc/self/task");
  int descriptors = entriesIn("/proc/self/fd");
  int64_t regions = CMemoireMoteur::NbRegions();
};

// A file a writer left half-written in the folder or below it, empty when there is none.
inline std::filesystem::path halfWrittenFileIn(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (AtomicFile::isTemporaryName(entry.path().filename().native())) return entry.path();
  return {};
}

inline void expectNothingLeft(const ProcessState& before, const std::filesystem::path& folder) {
  EXPECT_TRUE(eventually([&] { return ProcessState().threads == before.threads; }));
  EXPECT_TRUE(eventually([&] { return ProcessState().descriptors == before.descriptors; }));
  EXPECT_EQ(CMemoireMoteur::NbRegions(), before.regions);
  EXPECT_TRUE(eventually([&] { return halfWrittenFileIn(folder).empty(); })) << halfWrittenFileIn(folder);
  bool free = false;
  std::thread([&] { free = LibraryLock(folder, LibraryLock::Mode::Exclusive, std::chrono::seconds(1)).held(); }).join();
  EXPECT_TRUE(free);
}

// What the entry does: the construction through the module's boundary, with allocation `n` of
// this thread failing (0: none). Sets `reached` to whether it came to that allocation.
inline std::unique_ptr<AudioEffectX> construct(long n, bool& reached) {
  AllocationFault::armThisThread(n);
  AudioEffectX* effect = ModuleBoundary::run("VSTPluginMain", -1, static_cast<AudioEffectX*>(nullptr), [] {
    return CKorvanav::createEffectInstance(&CKorvanavTestHost::callback, kInstrumentIdentity);
  });
  reached = n > 0 && AllocationFault::disarmThisThread() >= n;
  return std::unique_ptr<AudioEffectX>(effect);
}

// The loudest sample while A4 sounds for 20 blocks of 512 frames.
inline float notePeak(AudioEffectX& effect) {
  effect.setSampleRate(44100.0f);
  effect.resume();
  OneMidiEvent note(0x90, 69, 100);
  effect.processEvents(note.events());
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
inline int bankIndex() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  return CKorvanav::ptree == nullptr ? -1 : CKorvanav::ptree->SearchBankName(AutoloadBank::kBankName);
}

// Takes the bank out of the library, so that the next construction imports it again.
inline void forgetBank() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  if (const int index = bankIndex(); index >= 0) {
    EXPECT_EQ(CKorvanav::ptree->SuprimeRepertoireFichier(index), 0);
  }
}

// Whether the "All" bank (the last) gathers every preset of the other banks: a bank added halfway
// is missing from it.
inline bool treeInStep() {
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

// A construction with nothing failing: it imported the bank, starts on its preset and plays.
inline std::unique_ptr<AudioEffectX> nextInstance() {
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

// A data folder whose autoload folder holds the bank, and the test host.
class ConstructionFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path bank = folder.path() / "bank.korbank2";
    ASSERT_EQ(AutoloadBank::write(bank), "");
    std::filesystem::create_directories(folder.path() / "autoload");
    std::filesystem::rename(bank, folder.path() / "autoload" / (std::string(AutoloadBank::kBankName) + ".korbank2"));
    CKorvanavTestHost::current = &host;
  }
  void TearDown() override { CKorvanavTestHost::current = nullptr; }

  TemporaryDataFolder folder;
  CKorvanavTestHost host;
};

}  // namespace construction_faults
