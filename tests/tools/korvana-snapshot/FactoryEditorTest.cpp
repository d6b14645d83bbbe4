// Every factory preset opened in the editor as a user opens it, from the toolbar's bank menu, and
// left long enough for the cables to be drawn: nothing may appear on the host's standard output or
// error, where a cable the panel cannot show would report itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/ToolHarness.h"

namespace factory_editor_test {

namespace fs = std::filesystem;

const fs::path kFactoryFolder = fs::path(KORVANA_SOURCE_DIR) / "presets" / "factory" / "Factory";

// Sub-bank/preset of every preset of the readable bank, in name order.
std::vector<std::string> factoryPresets() {
  std::vector<std::string> presets;
  for (const auto& subBank : fs::directory_iterator(kFactoryFolder))
    for (const auto& preset : fs::directory_iterator(subBank.path()))
      presets.push_back(subBank.path().filename().string() + "/" + preset.path().stem().string());
  std::sort(presets.begin(), presets.end());
  return presets;
}

TEST(FactoryEditorTest, EveryFactoryPresetOpensInTheEditorWithoutAWord) {
  ToolHarness harness;
  const ToolRun installed = harness.run("presetlib", {"--data", harness.folder().string(), "--create", "add-bank", kFactoryFolder.string()});
  ASSERT_EQ(installed.exit, 0) << installed.err;

  constexpr int kCableRebuildsMs = 1100;  // two rebuilds of the cables, one every 500 ms
  std::string steps, names;
  for (const std::string& preset : factoryPresets()) {
    steps += "menu Factory/" + preset + "; click @t256; idle " + std::to_string(kCableRebuildsMs) + "; print names; ";
    const size_t slash = preset.find('/');
    names += "bank=Factory\nsubbank=" + preset.substr(0, slash) + "\npreset=" + preset.substr(slash + 1) + "\n";
  }
  const ToolRun run = harness.run("korvana-snapshot", {"--scene", "editor", "--data", harness.folder().string(), "--do", steps});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.out, names);
  EXPECT_EQ(run.err, "");
}

}  // namespace factory_editor_test
