// Instances made and ended on several host threads at once, beside one that lives throughout.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace instance_storm_thread_test {

constexpr int kThreads = 4;
constexpr int kInstancesEach = 6;

using InstanceStormThreadTest = CKorvanavFixture;

// Each instance's editor counts among those that hold the editor's pictures: however the counts of
// the instances that come and go interleave, a picture the lasting instance's editor was handed
// stays the one the cache hands out, never released and loaded again under it.
TEST_F(InstanceStormThreadTest, PicturesOutliveInstancesMadeAndEndedOnFourThreads) {
  create();
  const int pictureId = EditorLayout::backgroundBitmap(0);
  CBitmap* picture = BitmapManager::getBitmap(pictureId);
  picture->remember();

  std::vector<std::thread> hostThreads;
  for (int thread = 0; thread < kThreads; ++thread) {
    hostThreads.emplace_back([] {
      for (int i = 0; i < kInstancesEach; ++i) {
        AudioEffectX* instance = CKorvanav::createEffectInstance(&CKorvanavTestHost::callback, kInstrumentIdentity);
        ASSERT_NE(instance, nullptr);
        AEffect* effect = instance->getAeffect();
        effect->dispatcher(effect, static_cast<VstInt32>(EffectOpcode::Close), 0, 0, nullptr, 0.0f);
      }
    });
  }
  for (std::thread& hostThread : hostThreads) hostThread.join();

  EXPECT_EQ(CKorvanav::liveInstanceCount(), 1);
  EXPECT_EQ(BitmapManager::getBitmap(pictureId), picture);
  picture->forget();
}

}  // namespace instance_storm_thread_test
