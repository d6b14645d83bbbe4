#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "tests/support/gui/TestPictures.h"

namespace {

// Pictures come from a folder of this test's own, named by KORVANAV2_RESOURCE_DIR.
class BitmapManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvana-bitmaps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    if (const char* previous = std::getenv(CBitmap::kResourceDirVariable)) previousFolder = previous;
    setenv(CBitmap::kResourceDirVariable, folder.c_str(), 1);
    ASSERT_TRUE(writeTestPicture(folder, 1000, 30, 20, kRedCColor));
    ASSERT_TRUE(writeTestPicture(folder, 5, 8, 8, kBlueCColor));
    ASSERT_TRUE(writeTestPicture(folder, 6, 8, 8, kGreenCColor));
  }
  void TearDown() override {
    if (previousFolder.empty()) {
      unsetenv(CBitmap::kResourceDirVariable);
    } else {
      setenv(CBitmap::kResourceDirVariable, previousFolder.c_str(), 1);
    }
    std::filesystem::remove_all(folder);
  }

  std::string folder;
  std::string previousFolder;
};

TEST_F(BitmapManagerTest, EditorsShareOnePictureUntilTheLastOneGoes) {
  BitmapManager::regist();
  BitmapManager::regist();
  CBitmap* first = BitmapManager::getBitmap(1000);
  EXPECT_EQ(BitmapManager::getBitmap(1000), first);
  EXPECT_EQ(first->getWidth(), 30);

  // A new picture on disk is not read while the cache holds the id, one editor gone or not.
  ASSERT_TRUE(writeTestPicture(folder, 1000, 40, 10, kRedCColor));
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

}  // namespace
