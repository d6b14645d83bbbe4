/*
 * Runs a map rebuild on a worker thread while the test's own thread goes on using the same
 * plug-in, once reading names and parameters and once rendering audio. Both tests make the preset
 * library before create(), loop until the worker sets an atomic flag, and look at the job's
 * results only after join(). Between starting the thread and joining it they use EXPECT alone: a
 * failing ASSERT would return with the thread still joinable, and std::thread's destructor would
 * then end the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "soundmap/MapBuilderJob.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/soundmap/SoundMapToolRun.h"

namespace map_builder_thread_test {

class RunToTheEnd : public UiService::Progress {
 public:
  void setProgress(double) override {}
  void setStatus(const std::string&) override {}
  bool shouldStop() const override { return false; }
};

class MapBuilderThreadTest : public CKorvanavFixture {};

// The worker reads every preset while the GUI thread keeps reading names, the selection and the
// programme, as an editor's idle and the browser do.
TEST_F(MapBuilderThreadTest, TheGuiThreadReadsThePluginWhileTheWorkerRebuilds) {
  ASSERT_TRUE(makeFixtureLibrary(dataFolder.path().string(), 6));
  create();
  ISoundMapSupport& map = *plugin;
  // A selection and a parameter value set before the worker starts, to be found unchanged after
  // it.
  plugin->SetIndicePreset(0, 1, 0);
  map.setParameterValue(116, nullptr, 0.25f);
  const int64_t subBank = plugin->GetIndiceBanque();

  MapBuilderJob job(map);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    RunToTheEnd progress;
    job.run(progress);
    done = true;
  });
  int reads = 0;
  char text[PresetNavigation::kNameSize];
  char bank[PresetNavigation::kNameSize], sub[PresetNavigation::kNameSize], preset[PresetNavigation::kNameSize];
  // The second condition guarantees one full pass of reads even when the worker finishes before
  // the loop begins.
  while (!done || reads == 0) {
    // The walk over the presets starts from -1 and ends at the first negative id.
    for (int id = map.getNextPresetID(-1); id >= 0; id = map.getNextPresetID(id)) {
      EXPECT_FALSE(map.getPresetName(id).empty());
      EXPECT_EQ(map.getPresetAuthor(id), "Fixture");
      map.getPresetInstrument(id);
    }
    plugin->GetNomInstrument(text, plugin->GetIndiceInstrument(), plugin->GetIndiceFichier(), plugin->GetIndiceBanque());
    plugin->GetNomBanque(text, plugin->GetIndiceBanque(), plugin->GetIndiceFichier());
    plugin->GetNomFichier(text, plugin->GetIndiceFichier());
    plugin->GetNouveauxNoms(bank, sub, preset);
    map.getCurrentChunk();
    ++reads;
  }
  worker.join();

  EXPECT_EQ(job.cache().entries().size(), 6u);
  EXPECT_TRUE(job.unwrittenFiles().empty());
  EXPECT_EQ(map.getProcessLock()->load(), 0);
  EXPECT_EQ(plugin->GetIndiceBanque(), subBank);
  EXPECT_EQ(map.getParameterValue(116, nullptr), 0.25f);
}

// The worker reads the presets from the library: the held note sounds in every block rendered
// meanwhile, and the process lock, which would silence it, is never raised.
TEST_F(MapBuilderThreadTest, AudioPlaysOnWhileTheWorkerRebuilds) {
  ASSERT_TRUE(makeFixtureLibrary(dataFolder.path().string(), 24));
  create();
  constexpr int64_t kBlock = 441;
  // 0x90 is a MIDI note-on, here key 60 at velocity 100. No note-off follows, so the note is still
  // held in the blocks rendered below.
  const Stereo start = render(10 * kBlock, kBlock, {{0, 0x90, 60, 100}});
  // Without a sounding note the count of silent blocks would prove nothing, so the test stops
  // here, before there is a thread to join.
  ASSERT_GT(peakDb(start.left, start.right, 5 * kBlock), -40.0);

  MapBuilderJob job(*plugin);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    RunToTheEnd progress;
    job.run(progress);
    done = true;
  });
  int blocks = 0;
  int silentBlocks = 0;
  int lockRaised = 0;
  while (!done || blocks == 0) {
    // The lock is sampled only once per block; a shorter raise between two samples can still show
    // up as a silent block.
    if (plugin->getProcessLock()->load() != 0) ++lockRaised;
    const Stereo block = render(kBlock, kBlock);
    if (peakDb(block.left, block.right) < -40.0) ++silentBlocks;
    ++blocks;
  }
  worker.join();
  EXPECT_EQ(job.cache().entries().size(), 24u);
  EXPECT_EQ(silentBlocks, 0) << "of " << blocks;
  EXPECT_EQ(lockRaised, 0);
}

}  // namespace map_builder_thread_test
