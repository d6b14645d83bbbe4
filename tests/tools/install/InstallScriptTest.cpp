// scripts/install.sh and scripts/uninstall.sh run as a user runs them, into a home of the test's
// own, from the tree the tests were built in (which holds every file to install, so nothing is
// built). The scripts take the files from `cmake --install`, so the places
// checked here also check the layout that the install rules give packagers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ToolHarness.h"

namespace fs = std::filesystem;

namespace install_script_test {

const fs::path kBuild = KORVANA_BINARY_DIR;
const fs::path kScripts = fs::path(KORVANA_SOURCE_DIR) / "scripts";
const fs::path kFactoryBank = fs::path(KORVANA_SOURCE_DIR) / "presets" / "factory" / "Factory";
constexpr double kMapEdge = 1023.0;
// The sound map's cache keeps this many bytes of a name.
constexpr std::size_t kCachedNameBytes = 23;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

std::string contents(const fs::path& file) {
  std::ifstream input(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(input), {});
}

// "SUB-BANK/PRESET" of every preset of the bank kept in its readable form, as the library names them.
std::set<std::string> factoryPresets() {
  std::set<std::string> presets;
  for (const auto& subBank : fs::directory_iterator(kFactoryBank)) {
    for (const auto& preset : fs::directory_iterator(subBank.path())) {
      if (preset.path().extension() == ".txt")
        presets.insert(subBank.path().filename().string() + "/" + preset.path().stem().string());
    }
  }
  return presets;
}

class InstallScriptTest : public ::testing::Test {
 protected:
  // The user's environment: a home of the test's and no folder named otherwise, so that the script
  // and the plug-in each find the data folder in that home by their own rule.
  ToolRun program(const fs::path& path, const std::vector<std::string>& arguments) const {
    return tool.runProgram(path, arguments,
                           {{"HOME", home.string()}, {"KORVANAV2_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"VST_PATH", ""}});
  }
  ToolRun install() const { return program(kScripts / "install.sh", {"--build", kBuild.string()}); }
  ToolRun presetlib(const std::vector<std::string>& command) const {
    std::vector<std::string> arguments{"--data", data.string()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return program(kBuild / "bin" / "presetlib", arguments);
  }

  // Every entry below `folder` with the content of its files.
  std::string picture(const fs::path& folder) const { return tool.snapshot(fs::relative(folder, tool.folder()).string()); }

  // The presets of the library's bank `bank`, as "SUB-BANK/PRESET".
  std::set<std::string> libraryPresets(const std::string& bank) const {
    const ToolRun list = presetlib({"list"});
    EXPECT_EQ(list.exit, 0) << list.err;
    std::map<std::string, std::string> names;  // address -> name
    std::string bankIndex;
    for (const std::string& line : lines(list.out)) {
      const std::string address = line.substr(0, line.find(' '));
      const std::string name = line.substr(line.find(' ') + 1);
      names[address] = name;
      if (address.find('/') == std::string::npos && name == bank) bankIndex = address;
    }
    std::set<std::string> presets;
    for (const auto& [address, name] : names) {
      const std::size_t first = address.find('/');
      const std::size_t second = address.find('/', first + 1);
      if (second == std::string::npos || address.substr(0, first) != bankIndex) continue;
      presets.insert(names[address.substr(0, second)] + "/" + name);
    }
    return presets;
  }

  ToolHarness tool;
  const fs::path home = tool.file("home");
  const fs::path data = home / ".local" / "share" / "korvanav2";
};

TEST_F(InstallScriptTest, TheFactoryBankArrivesOnceThroughTheAutoloadFolderAndUninstallKeepsTheLibrary) {
  const std::set<std::string> factory = factoryPresets();
  ASSERT_FALSE(factory.empty());

  const ToolRun first = install();
  ASSERT_EQ(first.exit, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("sound map  " + std::to_string(factory.size()) + " presets"), std::string::npos)
      << first.out;

  // Every file where a host, a shell and the plug-in look for it.
  std::vector<fs::path> installed;
  for (const char* plugin : {"Korvanav2.so", "Korvanav2Efx.so"}) installed.push_back(home / ".vst" / plugin);
  for (const char* program :
       {"vsthost", "korvana-render", "presetlib", "ctlmap", "korvana-artgen", "korvana-snapshot", "korvana-soundmap"})
    installed.push_back(home / ".local" / "bin" / program);
  for (const fs::path& file : installed) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << file;
  }
  const fs::path bankFile = data / "autoload" / "Factory.korbank2";
  installed.push_back(bankFile);
  EXPECT_EQ(contents(bankFile), contents(kBuild / "share" / "korvanav2" / "Factory.korbank2"));

  // The instrument loads from where it was installed, on the library that the install built.
  const ToolRun info = program(home / ".local" / "bin" / "vsthost", {"info", (home / ".vst" / "Korvanav2.so").string()});
  ASSERT_EQ(info.exit, 0) << info.err;
  EXPECT_EQ(libraryPresets("Factory"), factory);

  // The sound map's cache lists every preset once, placed on the map.
  const ToolRun map = program(kBuild / "bin" / "korvana-soundmap", {"positions", "--data", data.string()});
  ASSERT_EQ(map.exit, 0) << map.err;
  std::set<std::string> mapped;
  std::set<int> ids;
  for (const std::string& line : lines(map.out)) {
    std::istringstream fields(line);
    int id = 0, type = 0, flag = 0;
    double x = -1.0, y = -1.0;
    std::string name, author;
    fields >> id >> type >> x >> y >> flag >> flag >> name >> author;
    EXPECT_TRUE(x >= 0.0 && x <= kMapEdge && y >= 0.0 && y <= kMapEdge) << line;
    EXPECT_EQ(author, "Factory") << line;
    ids.insert(id);
    mapped.insert(name);
  }
  std::set<std::string> factoryNames;
  for (const std::string& preset : factory) factoryNames.insert(preset.substr(preset.find('/') + 1, kCachedNameBytes));
  EXPECT_EQ(mapped, factoryNames);
  EXPECT_EQ(ids.size(), factory.size());

  // The Sound MAP opened on that library shows a marker for each of them, on its first opening.
  const ToolRun browser = program(kBuild / "bin" / "korvana-soundmap",
                                  {"render", "--data", data.string(), "--view", "map", "--do", "print markers", "--out",
                                   tool.file("map.png").string()});
  ASSERT_EQ(browser.exit, 0) << browser.err;
  std::set<int> markers;
  for (const std::string& line : lines(browser.out)) {
    std::istringstream fields(line);  // ID X Y SIZE VISIBLE TOGGLED
    int id = 0, x = 0, y = 0, size = 0, visible = 0;
    fields >> id >> x >> y >> size >> visible;
    EXPECT_EQ(visible, 1) << line;
    markers.insert(id);
  }
  EXPECT_EQ(markers, ids);

  // Again: nothing in the data folder changes, and the bank is not imported a second time.
  const std::string before = picture(data);
  const ToolRun second = install();
  ASSERT_EQ(second.exit, 0) << second.out << second.err;
  EXPECT_EQ(picture(data), before);
  std::vector<std::string> banks = lines(presetlib({"list"}).out);
  banks.erase(std::remove_if(banks.begin(), banks.end(),
                             [](const std::string& line) { return line.find('/') != std::string::npos; }),
              banks.end());
  EXPECT_EQ(banks, std::vector<std::string>{"0 Factory"});

  // The user's own bank, then uninstall: the installed files go, the library and its map stay.
  ASSERT_EQ(presetlib({"new", "bank", "Mine"}).exit, 0);
  ASSERT_EQ(presetlib({"new", "preset", "1/0", "Warm"}).exit, 0);
  const std::string library = picture(data / "save");
  const std::string controlMaps = picture(data / "control");
  const ToolRun uninstall = program(kScripts / "uninstall.sh", {});
  ASSERT_EQ(uninstall.exit, 0) << uninstall.out << uninstall.err;
  for (const fs::path& file : installed) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(data / "installed-files.txt"));
  EXPECT_EQ(picture(data / "save"), library);
  EXPECT_EQ(picture(data / "control"), controlMaps);
  EXPECT_EQ(libraryPresets("Mine"), (std::set<std::string>{"Default0/Default0", "Default0/Warm"}));
  EXPECT_EQ(libraryPresets("Factory"), factory);
}

TEST_F(InstallScriptTest, WrongCommandLinesAreRefusedBeforeAnythingIsPlaced) {
  struct Case {
    const char* script;
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {"install.sh", {"--bogus"}, "install.sh: unknown argument '--bogus' (see scripts/install.sh --help)"},
      {"install.sh", {"--build"}, "install.sh: --build needs a folder (see scripts/install.sh --help)"},
      {"uninstall.sh", {"now"}, "uninstall.sh: unknown argument 'now' (see scripts/uninstall.sh --help)"},
  };
  for (const Case& c : cases) {
    const ToolRun run = program(kScripts / c.script, c.arguments);
    EXPECT_EQ(run.exit, 2) << c.script;
    EXPECT_EQ(run.firstErrorLine(), c.firstLine);
  }
  for (const char* script : {"install.sh", "uninstall.sh"}) {
    const ToolRun help = program(kScripts / script, {"--help"});
    EXPECT_EQ(help.exit, 0) << script;
    EXPECT_EQ(help.out.rfind(std::string("usage: scripts/") + script, 0), 0u) << help.out;
  }
  EXPECT_FALSE(fs::exists(home));
}

}  // namespace install_script_test
