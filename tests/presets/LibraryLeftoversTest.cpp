// The hidden files killed writers leave in the library, removed when the tree next opens it.
#include "presets/LibraryLeftovers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "presets/PresetTree.h"
#include "tests/presets/PresetTestFolder.h"

namespace library_leftovers_test {

namespace fs = std::filesystem;

// Beside the library's real leftovers lie the user's own hidden files, some named like them:
// only the files a library writer makes, in the folder it writes them in, go when a tree opens
// the library. All are older than this process, as a killed writer's would be.
TEST(LibraryLeftoversTest, OpeningTheLibraryRemovesItsWritersLeftoversOnly) {
  PresetTestFolder folder;
  folder.bank(0, "Bank");
  folder.subBank(0, 0, "Sub");
  folder.preset(0, 0, 0, "Pre", "VOLUME_GENERAL 1.0\n");
  const std::vector<std::string> gone = {
      ".write-Ab12Cd",
      ".ambt_temp1a2b3c4d.dat",
      ".session_temp7.dat",
      ".KORVANA2_tempffffffff.prefs",
      "save/.write-x1Y2z3",
      "save/.presetCache_temp9.dat",
      "save/.mapBackground_temp5e.png",
      "save/..renumbering_temp3f2a.renumbering",
      "save/P0/.NomPreset_tempdeadbeef",
      "save/P0/..renumbering_temp1.renumbering",
      "save/P0/B0/.NomBanque_temp10",
      "save/P0/B0/.write-B0B0B0",
      "save/P0/B0/I0/.Parametres_temp12ab",
      "save/P0/B0/I0/.NomInstrument_temp0",
      "save/P0/B0/I0/.write-I0I0I0",
      "save/P0/B0/.newI1/.write-N3wN3w",  // a preset being built when its writer was killed
      "save/.newP1/B0/I0/.Parametres_tempc0ffee",
  };
  const std::vector<std::string> kept = {
      ".notes_temp2023.txt",
      ".mix_tempbeef.wav",
      ".todo_temp1",
      "save/.notes_temp2023.txt",
      "save/P0/B0/I0/.mix_tempbeef.wav",
      // the right shape in a folder whose writers never write that file
      "save/.ambt_temp12.dat",
      "save/P0/B0/I0/.NomPreset_temp12",
      "save/P0/.Parametres_temp12",
      // folders the library does not write in
      "mine/.write-Ab12Cd",
      "control/.write-Ab12Cd",
      "save/P0/B0/I0/deeper/.write-Ab12Cd",
      "save/P0/B0/Notes/.write-Ab12Cd",
      "save/X0/.NomPreset_temp12",
      "save/.oldP2/.NomPreset_temp12",
  };
  const auto age = [&](const std::string& name) {
    fs::last_write_time(folder.at(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  for (const std::string& name : gone) {
    folder.write(name, "partial");
    age(name);
  }
  for (const std::string& name : kept) {
    folder.write(name, "the user's");
    age(name);
  }

  { PresetTree tree(nullptr); }

  for (const std::string& name : gone) EXPECT_FALSE(folder.exists(name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(folder.read(name), "the user's") << name;
  EXPECT_EQ(folder.presetNames(), std::set<std::string>{"Bank/Sub/Pre"});
  EXPECT_EQ(folder.read("save/P0/B0/I0/Parametres"), "VOLUME_GENERAL 1.0\n");
}

}  // namespace library_leftovers_test
