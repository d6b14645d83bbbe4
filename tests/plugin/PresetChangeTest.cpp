// Preset changes as a musician hears them, on the factory bank installed into the test's data
// folder: every program change lands at the address that bank select, sub-bank select and program
// number give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/BankInstaller.h"
#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace {

constexpr const char* kFactoryFolder = KORVANA_SOURCE_DIR "/presets/factory/Factory";
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kBankSelect = 0;
constexpr unsigned char kSubBankSelect = 32;
constexpr int64_t kBlock = 512;

// One preset of the installed bank, by its place and its names.
struct Address {
  int subBank;
  int preset;
  std::string subBankName;
  std::string presetName;
};

class PresetChangeTest : public CKorvanavFixture {
 protected:
  void SetUp() override {
    CKorvanavFixture::SetUp();
    std::string error;
    ASSERT_TRUE(BankInstaller::read(kFactoryFolder, bank_, error)) << error;
    PresetTree tree(nullptr);
    ASSERT_EQ(BankInstaller::install(tree, bank_, installedName_), 0);
    // Loads complete before the events that follow them: what a change does is in the very block.
    host.processLevel = kVstProcessLevelOffline;
  }

  // Every preset of the factory bank, in the library's order.
  std::vector<Address> addresses() const {
    std::vector<Address> all;
    for (size_t j = 0; j < bank_.subBanks.size(); ++j) {
      for (size_t k = 0; k < bank_.subBanks[j].presets.size(); ++k)
        all.push_back({static_cast<int>(j), static_cast<int>(k), bank_.subBanks[j].name, bank_.subBanks[j].presets[k].name});
    }
    return all;
  }

  // Bank select (the factory bank is the library's first), sub-bank select and program change, as
  // a keyboard sends them in one go.
  static std::vector<TimedEvent> select(int64_t frame, const Address& address) {
    return {{frame, kController, kBankSelect, 1},
            {frame, kController, kSubBankSelect, static_cast<unsigned char>(address.subBank + 1)},
            {frame, kProgramChange, static_cast<unsigned char>(address.preset), 0}};
  }

  std::vector<std::string> programmeNames() const {
    char bank[PresetNavigation::kNameSize], subBank[PresetNavigation::kNameSize], preset[PresetNavigation::kNameSize];
    plugin->GetNouveauxNoms(bank, subBank, preset);
    return {bank, subBank, preset};
  }

  BankInstaller::Bank bank_;
  std::string installedName_;
};

// From a fresh instance of either build every preset is reached by one message group; the first
// preset of each sub-bank among them, whose program number is that of the start preset.
TEST_F(PresetChangeTest, EveryPresetIsReachedFromAFreshInstanceByBankSelectAndProgramChange) {
  for (const BuildIdentity* identity : {&kInstrumentIdentity, &kEffectIdentity}) {
    for (const Address& address : addresses()) {
      SCOPED_TRACE(std::string(identity->effectName) + ": " + address.subBankName + "/" + address.presetName);
      create(*identity);
      render(kBlock, kBlock, select(0, address));
      EXPECT_EQ(programmeNames(), (std::vector<std::string>{installedName_, address.subBankName, address.presetName}));
      EXPECT_FALSE(plugin->presetLoadOutstanding());
    }
  }
}

}  // namespace
