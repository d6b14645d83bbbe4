// The preferences store saves from a thread of its own: these tests wait for outcomes with a
// generous deadline and never measure time.
#include "presets/juce_korPreferencesManagerImplementation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "presets/KorvanavPrefs.h"
#include "tests/presets/PresetTestFolder.h"
#include "tests/support/Eventually.h"

namespace preferences_thread_test {

using Store = juce_korPreferencesManagerImplementation;

// Holds the data folder for each test. As a fixture member it outlives a Store local to the test
// body, so the saver still has its folder until that store is gone.
class PreferencesThreadTest : public ::testing::Test {
 protected:
  juce::File prefsFile() const {
    return juce::File(folder.at(KorvanavPrefs::kPreferencesFileName).string());
  }
  std::string fileText() const { return folder.read(KorvanavPrefs::kPreferencesFileName); }
  PresetTestFolder folder;
};

TEST_F(PreferencesThreadTest, AFirstReadStoresTheDefaultAndTheSaverWritesIt) {
  Store store;
  store.setPreferenceFile(prefsFile());
  // Binding the store to a missing file creates it empty at once, before any value is set.
  EXPECT_TRUE(folder.exists(KorvanavPrefs::kPreferencesFileName));
  EXPECT_EQ(fileText(), "");
  // Reading an absent key returns the default and also stores it, which is why the file gains a
  // line below without any set call.
  EXPECT_EQ(store.getPrefIntValue(KorvanavPrefs::kKorPrefWindowHeight,
                                  KorvanavPrefs::kKorDefaultWindowHeight),
            527);
  EXPECT_TRUE(eventually([&] { return fileText() == "windowheight:527\r\n"; })) << fileText();
}

// Intermediate values may or may not reach the file; only the last one, 50, has to. The path shows
// that colons in a value are written as they are.
TEST_F(PreferencesThreadTest, TheFileEventuallyHoldsTheLastOfABurst) {
  Store store;
  store.setPreferenceFile(prefsFile());
  for (int value = 0; value <= 50; ++value) store.setPrefIntValue("page", value);
  store.setPrefValue("path", "C:\\dir:with:colons");
  EXPECT_TRUE(eventually([&] { return fileText() == "page:50\r\npath:C:\\dir:with:colons\r\n"; }))
      << fileText();
}

TEST_F(PreferencesThreadTest, ReadsKeysWithoutRegardToCaseAndSplitsAtTheFirstColon) {
  folder.write(KorvanavPrefs::kPreferencesFileName,
               "Skin:2\r\npage\nurl:http://host:80/x\n:ignored\r\n\r\n");
  Store store;
  store.setPreferenceFile(prefsFile());
  EXPECT_EQ(store.getPrefIntValue(KorvanavPrefs::kKorPrefSking, 0), 2);
  // A line without a colon is a key with an empty value, so it reads as 0 and not as the default
  // page.
  EXPECT_EQ(store.getPrefIntValue(KorvanavPrefs::kKorPrefPage, KorvanavPrefs::kKorDefaultPage), 0);
  EXPECT_EQ(store.getPrefValue("url", "").toStdString(), "http://host:80/x");
  store.setPrefIntValue("skin", 1);
  // The changed key keeps the spelling the file had, the line with an empty key is dropped, and
  // each line now ends in CR LF.
  EXPECT_TRUE(eventually([&] { return fileText() == "Skin:1\r\npage:\r\nurl:http://host:80/x\r\n"; }))
      << fileText();
}

// Acquire and release are counted on one shared store: the first release leaves it alive, the
// second destroys it. The file is read straight after, without waiting, so the last release must
// finish the write before it returns.
TEST_F(PreferencesThreadTest, TheLastReleaseWritesSoTheNextStoreReadsTheValue) {
  Store& first = Store::acquire();
  Store& same = Store::acquire();
  EXPECT_EQ(&first, &same);
  first.setPreferenceFile(prefsFile());
  first.setValue(KorvanavPrefs::kKorPrefConfigImported, true);
  Store::release();
  EXPECT_EQ(Store::getInstance(), &first);
  Store::release();
  EXPECT_EQ(Store::getInstance(), nullptr);
  EXPECT_EQ(fileText(), "configimported:1\r\n");

  Store& next = Store::acquire();
  next.setPreferenceFile(prefsFile());
  EXPECT_TRUE(next.getBoolValue(KorvanavPrefs::kKorPrefConfigImported, false));
  Store::release();
}

TEST_F(PreferencesThreadTest, ChangesFromSeveralThreadsAllReachTheFile) {
  Store store;
  store.setPreferenceFile(prefsFile());
  std::vector<std::thread> writers;
  // Each thread has its own key, so its last value, 100, is the one the file must end with however
  // the threads interleave.
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&store, t] {
      for (int n = 0; n <= 100; ++n) store.setPrefIntValue("key" + juce::String(t), n);
    });
  for (auto& writer : writers) writer.join();
  EXPECT_TRUE(eventually([&] {
    // One read serves all four searches, so the keys must be present together in the same file.
    const std::string text = fileText();
    for (int t = 0; t < 4; ++t)
      if (text.find("key" + std::to_string(t) + ":100\r\n") == std::string::npos) return false;
    return true;
  })) << fileText();
}

}  // namespace preferences_thread_test
