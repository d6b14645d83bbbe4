// A construction that runs out of memory anywhere gives the host no instance and takes nothing:
// every allocation the constructing thread makes is made to fail in turn (AllocationFault). After
// each, no instance is counted, the preset tree has no listener but the live instances and is in
// step with the folders, nothing the failed one started or opened is left, and the next instance
// imports the autoload bank and plays it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/DiagnosticLog.h"
#include "platform/os/RegularFile.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/plugin/ConstructionFaults.h"
#include "tests/plugin/OneMidiEvent.h"
#include "tests/support/ScopedEnvironment.h"

namespace construction_allocation_test {

using namespace construction_faults;

// A full check of the next instance after every this many failed constructions, and after the last.
constexpr long kNextInstanceEvery = 16;

using ConstructionAllocationTest = ConstructionFaultsTest;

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
    bool ignored = false;
    AllocationFault::armOtherThreads(k);
    std::unique_ptr<AudioEffectX> effect = construct(0, ignored);
    reached = AllocationFault::disarmOtherThreads() >= k;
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
  const std::filesystem::path file = folder.path() / "saved.prefs";
  juce_korPreferencesManagerImplementation& preferences = juce_korPreferencesManagerImplementation::acquire();
  preferences.setPreferenceFile(juce::File(file.string()));
  AllocationFault::armOtherThreads(1);
  preferences.setPrefValue("skin", "2");
  EXPECT_TRUE(eventually([] { return AllocationFault::otherThreadsCount() > 1; }));
  AllocationFault::disarmOtherThreads();
  juce_korPreferencesManagerImplementation::release();
  std::string text;
  ASSERT_EQ(RegularFile::read(file, juce_korPreferencesManagerImplementation::kMaxFileBytes, text),
            RegularFile::Status::Ok);
  EXPECT_NE(text.find("skin:2"), std::string::npos) << text;
}

// A program change to `program` of the sub-bank playing, carried out: blocks are rendered until
// the load is served and has reached the engine.
void changeProgram(CKorvanav& instance, int program) {
  OneMidiEvent change(0xC0, program, 0);
  instance.processEvents(change.events());
  std::vector<float> left(64), right(64);
  float* outputs[] = {left.data(), right.data()};
  EXPECT_TRUE(eventually([&] {
    instance.processReplacing(nullptr, outputs, 64);
    return !instance.presetLoadOutstanding() && !instance.programmeWaitsForEngine();
  }));
}

// The preset loader, a thread each instance starts, runs out of memory at one step after another
// of a program change's load: the process lives, the load is given up and said so, and the next
// program change loads its preset whole and plays it.
TEST_F(ConstructionAllocationTest, AProgramChangeWhoseLoadRunsOutOfMemoryIsGivenUpAndTheNextLoadsWhole) {
  const std::unique_ptr<AudioEffectX> effect = nextInstance();
  ASSERT_NE(effect, nullptr);
  auto& instance = static_cast<CKorvanav&>(*effect);
  {
    // A second preset in the bank's sub-bank, for the program changes to go to and fro.
    std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
    char name[PresetTree::kNameBufferSize] = "Other";
    ASSERT_EQ(CKorvanav::ptree->CreerRepertoireInstrument(name, bankIndex(), 0), 0);
  }
  const ScopedEnvironment diagnostics(DiagnosticLog::kVariable, "1");
  long k = 1;
  for (bool reached = true; reached; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of the load");
    testing::internal::CaptureStderr();
    AllocationFault::armOtherThreads(k);
    changeProgram(instance, 1);
    reached = AllocationFault::disarmOtherThreads() >= k;
    const std::string log = testing::internal::GetCapturedStderr();
    if (reached) {
      EXPECT_EQ(log, "korvanav2: a program change's load ended in an exception and was given up: std::bad_alloc\n");
    }
    changeProgram(instance, 0);
    EXPECT_STREQ(instance.LectureNomInstrument(instance.GetIndiceFichier(), instance.GetIndiceBanque(),
                                               instance.GetIndiceInstrument()),
                 AutoloadBank::kPresetName);
    EXPECT_GT(notePeak(instance), 0.05f);
    if (HasFailure()) break;
  }
  EXPECT_GT(k, 10);
}

}  // namespace construction_allocation_test
