/*
 * Walks a library through getNextPresetID(), starting from -1 and feeding each id back until a
 * negative one ends the walk. The tree is a static of CKorvanav, filled here directly after
 * create() and read back through the plug-in.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace sound_map_walk_test {

class SoundMapWalkTest : public CKorvanavFixture {
 protected:
  static std::array<char, PresetTree::kNameBufferSize> name(const char* text) {
    std::array<char, PresetTree::kNameBufferSize> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s", text);
    return buffer;
  }
  std::vector<int> walk() {
    std::vector<int> ids;
    // The limit of 100 makes a walk that goes in circles fail the comparison instead of never
    // ending.
    for (int id = plugin->getNextPresetID(-1); id >= 0 && ids.size() < 100; id = plugin->getNextPresetID(id))
      ids.push_back(id);
    return ids;
  }
};

TEST_F(SoundMapWalkTest, AnEmptyLibraryHasNoPresetToWalk) {
  create();
  EXPECT_EQ(plugin->getNextPresetID(-1), -1);
}

// Every id of the walk names a preset that exists: the map's analysis loads each one.
TEST_F(SoundMapWalkTest, TheWalkSkipsEmptySubBanksAndBanks) {
  create();
  PresetTree* tree = CKorvanav::ptree;
  ASSERT_NE(tree, nullptr);
  // "Alpha": "Bass" (emptied), "Leads" (one preset), "Pads" (emptied); "Beta": "Guitars" (emptied);
  // "Gamma": "Keyboards" (one preset).
  auto alpha = name("Alpha"), bass = name("Bass"), bass1 = name("bass1");
  ASSERT_EQ(tree->CreerRepertoireFichier(alpha.data(), bass.data(), bass1.data()), 0);
  auto leads = name("Leads"), lead1 = name("lead1");
  ASSERT_EQ(tree->CreerRepertoireBanque(leads.data(), lead1.data(), 0), 0);
  auto pads = name("Pads"), pad1 = name("pad1");
  ASSERT_EQ(tree->CreerRepertoireBanque(pads.data(), pad1.data(), 0), 0);
  auto beta = name("Beta"), guitars = name("Guitars"), guitar1 = name("guitar1");
  ASSERT_EQ(tree->CreerRepertoireFichier(beta.data(), guitars.data(), guitar1.data()), 0);
  auto gamma = name("Gamma"), keys = name("Keyboards"), key1 = name("key1");
  ASSERT_EQ(tree->CreerRepertoireFichier(gamma.data(), keys.data(), key1.data()), 0);
  // Indices count from zero. An emptied sub-bank keeps its place: Pads is still index 2 after Bass
  // lost its only preset.
  ASSERT_EQ(tree->SuprimeRepertoireInstrument(0, 0, 0), 0);
  ASSERT_EQ(tree->SuprimeRepertoireInstrument(0, 2, 0), 0);
  ASSERT_EQ(tree->SuprimeRepertoireInstrument(1, 0, 0), 0);
  ASSERT_EQ(plugin->GetNbrInstrument(0, 0), 0);

  // An id is bank * 1000000 + sub-bank * 1000 + preset, each counted from one. So lead1, at
  // indices 0, 1, 0, gives 1002001, and key1, at 2, 0, 0, gives 3001001.
  EXPECT_EQ(walk(), (std::vector<int>{1002001, 3001001}));
  EXPECT_EQ(plugin->getPresetName(1002001), "lead1");
  EXPECT_EQ(plugin->getPresetName(3001001), "key1");
}

}  // namespace sound_map_walk_test
