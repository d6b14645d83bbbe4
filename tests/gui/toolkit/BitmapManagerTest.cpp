#include <gtest/gtest.h>

#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "tests/support/KitFixture.h"

namespace bitmap_manager_test {

class BitmapManagerTest : public KitFixture {
 protected:
  void SetUp() override {
    addPicture(1000, plainImage(30, 20, juce::Colours::red));
    addPicture(5, plainImage(8, 8, juce::Colours::blue));
    addPicture(6, plainImage(8, 8, juce::Colours::green));
  }
};

TEST_F(BitmapManagerTest, EditorsShareOnePictureUntilTheLastOneGoes) {
  BitmapManager::regist();
  BitmapManager::regist();
  CBitmap* first = BitmapManager::getBitmap(1000);
  EXPECT_EQ(BitmapManager::getBitmap(1000), first);
  EXPECT_EQ(first->getWidth(), 30);

  // A new picture on disk is not read while the cache holds the id, one editor gone or not.
  addPicture(1000, plainImage(40, 10, juce::Colours::red));
  BitmapManager::unregist();
  EXPECT_EQ(BitmapManager::getBitmap(1000), first);
  EXPECT_EQ(BitmapManager::getBitmap(1000)->getWidth(), 30);

  // The last editor empties the cache: the next request loads the picture again.
  BitmapManager::unregist();
  BitmapManager::regist();
  EXPECT_EQ(BitmapManager::getBitmap(1000)->getWidth(), 40);
  BitmapManager::unregist();
}
TEST_F(BitmapManagerTest, WhicheverCallLoadsAnIdDecidesItsTransparentColour) {
  BitmapManager::regist();
  CBitmap* opaque = BitmapManager::getBitmap(5);
  EXPECT_EQ(BitmapManager::getTransparentBitmap(5), opaque);
  EXPECT_EQ(opaque->getTransparentColor(), kTransparentCColor);

  CBitmap* keyed = BitmapManager::getTransparentBitmap(6);
  EXPECT_EQ(BitmapManager::getBitmap(6), keyed);
  EXPECT_TRUE(keyed->getTransparentColor().sameRgb(kGreenCColor));
  EXPECT_EQ(keyed->getTransparentColor().alpha, 0);
  BitmapManager::unregist();
}

}  // namespace bitmap_manager_test
