// What the preferences store makes of files it did not write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "presets/KorvanavPrefs.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/presets/PresetTestFolder.h"

namespace preferences_test {

using Store = juce_korPreferencesManagerImplementation;
namespace prefs = KorvanavPrefs;

struct Read {
  int skin, height, page;
};

Read readFrom(const PresetTestFolder& folder) {
  Store store;
  store.setPreferenceFile(juce::File(folder.at(prefs::kPreferencesFileName).string()));
  return {store.getPrefIntValue(prefs::kKorPrefSking, prefs::kKorDefaultSking),
          store.getPrefIntValue(prefs::kKorPrefWindowHeight, prefs::kKorDefaultWindowHeight),
          store.getPrefIntValue(prefs::kKorPrefPage, prefs::kKorDefaultPage)};
}

TEST(PreferencesTest, ValuesStayWithinWhatTheEditorCanShow) {
  struct Case {
    std::string file;
    Read expected;
  };
  const std::vector<Case> cases = {
      {"skin:2\nwindowheight:800\npage:1\n", {2, 800, 1}},
      {"skin:5\nwindowheight:0\npage:7\n", {0, 400, 2}},
      {"skin:-1\nwindowheight:99999\npage:-3\n", {0, 1120, 2}},
      {"skin:x\nwindowheight:\npage\n", {0, 400, 0}},
      // Bytes as written, no encoding guess: what UTF-16 would make of these is not read.
      {std::string("\xff\xfe") + "skin:1\nwindowheight:600\n", {0, 600, 2}},
      {std::string("s\0k\0i\0n\0:\0001\0", 12) + "\npage:0\n", {0, 527, 0}},
      {"skin:1\n\xc3\x28:bad\npage:1\n", {1, 527, 1}},
  };
  for (const Case& c : cases) {
    PresetTestFolder folder;
    folder.write(prefs::kPreferencesFileName, c.file);
    const Read read = readFrom(folder);
    EXPECT_EQ(read.skin, c.expected.skin) << c.file;
    EXPECT_EQ(read.height, c.expected.height) << c.file;
    EXPECT_EQ(read.page, c.expected.page) << c.file;
  }
}

// A FIFO in the file's place neither blocks the store nor feeds it; the next save replaces it.
TEST(PreferencesTest, AFifoInTheFilesPlaceReadsAsNoFile) {
  PresetTestFolder folder;
  ASSERT_EQ(::mkfifo(folder.at(prefs::kPreferencesFileName).c_str(), 0600), 0);
  {
    Store store;
    store.setPreferenceFile(juce::File(folder.at(prefs::kPreferencesFileName).string()));
    EXPECT_EQ(store.getPrefIntValue(prefs::kKorPrefPage, prefs::kKorDefaultPage), prefs::kKorDefaultPage);
    EXPECT_TRUE(store.ensureWrittenToFile());
  }
  EXPECT_EQ(folder.read(prefs::kPreferencesFileName), "page:2\r\n");
}

// Without a data folder the store keeps the session's choices in memory, and saving them is no
// failure to report.
TEST(PreferencesTest, AStoreBoundToNoFileKeepsItsValuesInMemory) {
  Store store;
  store.setPreferenceFile(juce::File());
  store.setPrefIntValue(prefs::kKorPrefPage, 1);
  EXPECT_EQ(store.getPrefIntValue(prefs::kKorPrefPage, prefs::kKorDefaultPage), 1);
  EXPECT_TRUE(store.ensureWrittenToFile());
}

}  // namespace preferences_test
