// Constructions that run out of memory at one step after another on one host thread, while
// another host thread makes instances, plays them, and adds and deletes a bank through each (the
// preset tree then tells every listener): the failed ones give back what they took under the
// other's feet (no listener of theirs is told, nothing waits for ever), and once both threads are
// done nothing is left and the next instance plays.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/plugin/ConstructionFaults.h"

namespace construction_allocation_thread_test {

using namespace construction_faults;

// Every this many allocations of the construction, one fails, up to more than one makes.
constexpr long kStride = 7;
constexpr long kLast = 600;

// Adds a bank to the library and deletes it again.
void addAndDeleteABank() {
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  char bank[PresetTree::kNameBufferSize] = "Passing";
  char subBank[PresetTree::kNameBufferSize] = "Sub";
  char preset[PresetTree::kNameBufferSize] = "Preset";
  if (CKorvanav::ptree->CreerRepertoireFichier(bank, subBank, preset) == 0)
    CKorvanav::ptree->SuprimeRepertoireFichier(CKorvanav::ptree->SearchBankName(bank));
}

class ConstructionAllocationThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { CKorvanavTestHost::current = &host; }
  void TearDown() override { CKorvanavTestHost::current = nullptr; }

  TemporaryDataFolder folder;
  CKorvanavTestHost host;
};

TEST_F(ConstructionAllocationThreadTest, ConstructionsFailingOnOneThreadTakeNothingFromInstancesOnAnother) {
  // What the process makes once and keeps is made first.
  bool reached = false;
  construct(0, reached);
  const ProcessState before;
  std::atomic<bool> done{false};
  std::atomic<int> played{0};
  std::atomic<int> silent{0};
  std::thread other([&] {
    while (!done.load()) {
      bool ignored = false;
      const std::unique_ptr<AudioEffectX> instance = construct(0, ignored);
      if (instance == nullptr || notePeak(*instance) < 0.05f) {
        ++silent;
        continue;
      }
      ++played;
      addAndDeleteABank();
    }
  });
  int failed = 0;
  for (long n = 1; n <= kLast; n += kStride) {
    failed += construct(n, reached) == nullptr ? 1 : 0;
  }
  done = true;
  other.join();
  EXPECT_GT(failed, 0);
  EXPECT_GT(played.load(), 0);
  EXPECT_EQ(silent.load(), 0);
  EXPECT_EQ(CKorvanav::liveInstanceCount(), 0);
  EXPECT_EQ(CKorvanav::ptree, nullptr);
  EXPECT_FALSE(CKorvanav::guiLayerRunning());
  EXPECT_EQ(juce_korPreferencesManagerImplementation::getInstance(), nullptr);
  expectNothingLeft(before, folder.path());
  const std::unique_ptr<AudioEffectX> next = construct(0, reached);
  ASSERT_NE(next, nullptr);
  EXPECT_GT(notePeak(*next), 0.05f);
}

}  // namespace construction_allocation_thread_test
