#include "plugin/ShippedBanks.h"

#include <gtest/gtest.h>

namespace shipped_banks_test {

TEST(ShippedBanksTest, OnlyAPlugInOfAnInstallationsLibVstFolderHasBanksBesideIt) {
  struct Case {
    const char* module;
    const char* folder;  // empty: none
  };
  const Case cases[] = {
      {"/usr/lib/vst/Korvanav2.so", "/usr/share/korvanav2"},
      {"/opt/korvana/lib/vst/Korvanav2Efx.so", "/opt/korvana/share/korvanav2"},
      {"/lib/vst/Korvanav2.so", "/share/korvanav2"},
      {"/home/ann/.vst/Korvanav2.so", ""},
      {"/work/build/lib/Korvanav2.so", ""},
      {"/usr/lib/vst/korvana/Korvanav2.so", ""},
      {"/usr/local/bin/korvana-soundmap", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShippedBanks::folderFor(c.module), std::filesystem::path(c.folder)) << c.module;
}

}  // namespace shipped_banks_test
