// scripts/install.sh and scripts/uninstall.sh run as a user runs them, into a home of the test's
// own, from the tree the tests were built in (which holds every file to install, so nothing is
// built); and `cmake --install` into a prefix of the test's own, as a packager runs it, with the
// installed plug-in loaded from there.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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
const fs::path kBankFile = kBuild / "share" / "korvanav2" / "Factory.korbank2";
const std::vector<std::string> kPlugins{"Korvanav2.so", "Korvanav2Efx.so"};
const std::vector<std::string> kTools{"vsthost",         "korvana-render",   "presetlib",       "ctlmap",
                                      "korvana-artgen", "korvana-snapshot", "korvana-soundmap"};
constexpr double kMapEdge = 1023.0;
// The sound map's cache keeps this many bytes of a name.
constexpr std::size_t kCachedNameBytes = 23;
// The preset a fresh instrument starts on, which the programme chunk names.
constexpr const char* kStartPreset = "Pads/Analog_Pad";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerTree = true;
#else
constexpr bool kSanitizerTree = false;
#endif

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

void writeFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

// One entry of install.sh's record: three fields, each ended by a zero byte.
struct Entry {
  std::string kind, check, path;
};

std::vector<Entry> readRecord(const fs::path& file) {
  std::vector<std::string> fields;
  std::istringstream stream(contents(file));
  for (std::string field; std::getline(stream, field, '\0');) fields.push_back(field);
  std::vector<Entry> entries;
  for (std::size_t i = 0; i + 2 < fields.size(); i += 3) entries.push_back({fields[i], fields[i + 1], fields[i + 2]});
  return entries;
}

void writeRecord(const fs::path& file, const std::vector<Entry>& entries) {
  std::string content;
  for (const Entry& entry : entries) content += entry.kind + '\0' + entry.check + '\0' + entry.path + '\0';
  writeFile(file, content);
}

// Every entry below `folder` (links not followed), with its kind and change time: what a tree that
// must not be written looks like.
std::string entriesOf(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    entries.push_back(entry.path().string() + " " + std::to_string(status.st_mode) + " " +
                      std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& line : entries) all += line + "\n";
  return all;
}

class InstallScriptTest : public ::testing::Test {
 protected:
  // The user's environment: a home of the test's, and the VST and data folders named or not, so
  // that the scripts and the plug-in each find them by their own rules.
  // `more` sets further variables.
  ToolRun program(const fs::path& path, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& more = {}) const {
    return tool.runProgram(path, arguments, environment(more));
  }
  std::map<std::string, std::string> environment(const std::map<std::string, std::string>& more = {}) const {
    std::map<std::string, std::string> variables{
        {"HOME", home.string()}, {"KORVANAV2_DATA_DIR", dataFolder}, {"XDG_DATA_HOME", ""}, {"VST_PATH", vstPath}};
    for (const auto& [name, value] : more) variables[name] = value;
    return variables;
  }
  ToolRun install(const std::vector<std::string>& options = {}, const fs::path& tree = kBuild) const {
    std::vector<std::string> arguments{"--build", tree.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return program(kScripts / "install.sh", arguments);
  }
  ToolRun uninstall() const { return program(kScripts / "uninstall.sh", {}); }
  ToolRun presetlib(const std::vector<std::string>& command) const {
    std::vector<std::string> arguments{"--data", data().string()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return program(kBuild / "bin" / "presetlib", arguments);
  }

  fs::path data() const { return dataFolder.empty() ? home / ".local" / "share" / "korvanav2" : fs::path(dataFolder); }
  fs::path vst() const { return vstPath.empty() ? home / ".vst" : fs::path(vstPath); }
  fs::path bin() const { return home / ".local" / "bin"; }
  fs::path record() const { return data() / "installed-files"; }

  // Every file the install places.
  std::vector<fs::path> placed() const {
    std::vector<fs::path> all;
    for (const std::string& plugin : kPlugins) all.push_back(vst() / plugin);
    for (const std::string& name : kTools) all.push_back(bin() / name);
    return all;
  }
  void expectInstalled() const {
    for (const fs::path& file : placed()) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
      EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << file;
    }
    // Earlier versions linked the plug-ins into ~/.lxvst, which no host needs.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".lxvst")));
  }
  std::set<std::string> recordedPaths() const {
    std::set<std::string> paths;
    for (const Entry& entry : readRecord(record())) paths.insert(entry.path);
    return paths;
  }
  ToolRun soundmap(const std::vector<std::string>& command) const {
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.begin() + 1, {"--data", data().string()});
    return program(kBuild / "bin" / "korvana-soundmap", arguments);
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
      std::string name = line.substr(line.find(' ') + 1);
      if (address.find('/') == std::string::npos) {
        name = name.substr(0, name.find(' '));
        if (name == bank) bankIndex = address;
      }
      names[address] = name;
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
  // The banks as presetlib lists them, "INDEX NAME[ (factory)]".
  std::vector<std::string> banks() const {
    std::vector<std::string> all = lines(presetlib({"list"}).out);
    all.erase(std::remove_if(all.begin(), all.end(), [](const std::string& line) { return contains(line, "/"); }),
              all.end());
    return all;
  }

  ToolHarness tool;
  fs::path home = tool.file("home");
  std::string dataFolder;  // empty: the default below home
  std::string vstPath;     // empty: unset
};

// The tests that install from the tree the tests were built in, which install.sh refuses when a
// sanitizer built it.
class InstallFromThisTreeTest : public InstallScriptTest {
 protected:
  void SetUp() override {
    if (kSanitizerTree) GTEST_SKIP() << "install.sh refuses a sanitizer tree; the optimised tree's tests install";
  }
};

TEST_F(InstallFromThisTreeTest, PlacesEveryFileGivesTheFactoryBankBuildsTheMapOnlyWhenStaleAndUninstallKeepsTheLibrary) {
  const std::set<std::string> factory = factoryPresets();
  ASSERT_FALSE(factory.empty());

  const ToolRun first = install();
  ASSERT_EQ(first.exit, 0) << first.out << first.err;
  EXPECT_TRUE(contains(first.out, "bank       Factory: installed as a factory bank")) << first.out;
  EXPECT_TRUE(contains(first.out, "sound map  " + std::to_string(factory.size()) + " presets")) << first.out;

  // Every file where a host, a shell and the plug-in look for it; the bank in the library as a
  // factory bank, not in the autoload folder, whose imports are user banks.
  expectInstalled();
  EXPECT_EQ(contents(data() / "save" / "P0" / "NomPreset"), "Factory FACTORY");
  EXPECT_EQ(banks(), std::vector<std::string>{"0 Factory (factory)"});
  EXPECT_EQ(libraryPresets("Factory"), factory);
  EXPECT_FALSE(fs::exists(data() / "autoload"));
  EXPECT_EQ(readRecord(record()).size(), placed().size());

  // The instrument loads from the VST folder, on the library that the install built.
  const ToolRun info = program(bin() / "vsthost", {"info", (vst() / "Korvanav2.so").string()});
  ASSERT_EQ(info.exit, 0) << info.err;
  EXPECT_EQ(banks(), std::vector<std::string>{"0 Factory (factory)"});

  // The sound map's cache lists every preset once, placed on the map.
  const ToolRun map = program(kBuild / "bin" / "korvana-soundmap", {"positions", "--data", data().string()});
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
                                  {"render", "--data", data().string(), "--view", "map", "--do", "print markers",
                                   "--out", tool.file("map.png").string()});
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

  // A preset saved since the map was built (its ids and names as they were): the install
  // again builds the map anew.
  const fs::path cache = data() / "save" / "presetCache.dat";
  const fs::file_time_type built = fs::last_write_time(cache);
  fs::last_write_time(data() / "save" / "P0" / "B0" / "I0" / "Parametres", fs::file_time_type::clock::now());
  const ToolRun second = install();
  ASSERT_EQ(second.exit, 0) << second.out << second.err;
  EXPECT_TRUE(contains(second.out, "Factory: the library has this factory bank already")) << second.out;
  EXPECT_TRUE(contains(second.out, "sound map  " + std::to_string(factory.size()) + " presets in " +
                                       (data() / "save").string() + "\n"))
      << second.out;
  EXPECT_GT(fs::last_write_time(cache), built);

  // The user's own bank, with the map rebuilt on weights of the user's, then the install again:
  // nothing in the data folder changes, the map included.
  ASSERT_EQ(presetlib({"new", "bank", "Mine"}).exit, 0);
  ASSERT_EQ(presetlib({"new", "preset", "1/0", "Warm"}).exit, 0);
  ASSERT_EQ(soundmap({"build", "--weights", "1,1,1,1"}).exit, 0);
  const std::string before = picture(data());
  const ToolRun third = install();
  ASSERT_EQ(third.exit, 0) << third.out << third.err;
  EXPECT_TRUE(contains(third.out, "sound map  " + std::to_string(factory.size() + 2) + " presets in " +
                                      (data() / "save").string() + ", kept"))
      << third.out;
  EXPECT_EQ(picture(data()), before);

  // Uninstall: the installed files and links go, the library and its map stay.
  const std::string library = picture(data() / "save");
  const std::string controlMaps = picture(data() / "control");
  const ToolRun removal = uninstall();
  ASSERT_EQ(removal.exit, 0) << removal.out << removal.err;
  for (const fs::path& file : placed()) EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
  EXPECT_FALSE(fs::exists(record()));
  EXPECT_EQ(picture(data() / "save"), library);
  EXPECT_EQ(picture(data() / "control"), controlMaps);
  EXPECT_EQ(libraryPresets("Mine"), (std::set<std::string>{"Default0/Default0", "Default0/Warm"}));
  EXPECT_EQ(libraryPresets("Factory"), factory);
}

TEST_F(InstallFromThisTreeTest, AnEarlierInstallIsTakenOverAndTheUserBankItMadeStaysAsItIs) {
  // What an earlier install.sh left: the plug-in and its record of one path a line, and the bank
  // in the autoload folder, which the plug-in imported as a user bank that the user then edited.
  writeFile(vst() / "Korvanav2.so", "an earlier build");
  const fs::path autoloadBank = data() / "autoload" / "Factory.korbank2";
  fs::create_directories(autoloadBank.parent_path());
  fs::copy_file(kBankFile, autoloadBank);
  writeFile(data() / "installed-files.txt", (vst() / "Korvanav2.so").string() + "\n" + autoloadBank.string() + "\n");
  ASSERT_EQ(tool.runProgram(kBuild / "bin" / "vsthost", {"info", (kBuild / "lib" / "Korvanav2.so").string()},
                            {{"KORVANAV2_DATA_DIR", data().string()}})
                .exit,
            0);
  ASSERT_EQ(banks(), std::vector<std::string>{"0 Factory"});
  writeFile(data() / "save" / "P0" / "B0" / "I0" / "Parametres", "VOLUME_GENERAL 0.5\n");
  const std::string userBank = picture(data() / "save" / "P0");
  // A map newer than every preset, but of another library: its presets are not these.
  writeFile(data() / "save" / "presetCache.dat", "9001001,1,1.0e+00,2.0e+00,0,0,Old,Map\n");
  writeFile(data() / "save" / "mapBackground.png", "a picture");

  const ToolRun run = install();
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  EXPECT_TRUE(contains(run.out, "Factory: a user bank of this name is in the library and stays as it is")) << run.out;
  EXPECT_TRUE(contains(run.out, "sound map  " + std::to_string(factoryPresets().size()) + " presets in " +
                                    (data() / "save").string() + "\n"))
      << run.out;
  EXPECT_EQ(picture(data() / "save" / "P0"), userBank);
  EXPECT_EQ(banks(), std::vector<std::string>{"0 Factory"});
  expectInstalled();
  EXPECT_EQ(contents(vst() / "Korvanav2.so"), contents(kBuild / "lib" / "Korvanav2.so"));
  // The autoload copy would come back as a user bank once the factory bank was deleted.
  EXPECT_FALSE(fs::exists(autoloadBank));
  EXPECT_FALSE(fs::exists(data() / "installed-files.txt"));
  EXPECT_EQ(readRecord(record()).size(), placed().size());
  EXPECT_FALSE(contains(soundmap({"positions"}).out, "Old"));
}

TEST_F(InstallFromThisTreeTest, UninstallRemovesOnlyUnchangedFilesOfTheInstallsNamesWhereverTheyWentAndKeepsTheRest) {
  // Two installs into two VST folders; the uninstall runs without VST_PATH.
  const fs::path first = tool.file("first-vst");
  const fs::path second = tool.file("second-vst");
  vstPath = first.string();
  ASSERT_EQ(install().exit, 0);
  vstPath = second.string();
  ASSERT_EQ(install().exit, 0);
  vstPath.clear();
  std::vector<Entry> entries = readRecord(record());
  ASSERT_EQ(entries.size(), 2 * kPlugins.size() + kTools.size());
  const std::string renderSum =
      std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return contains(e.path, "korvana-render"); })
          ->check;
  // Files of the user's, each a copy of an installed tool, so that its checksum is the recorded one.
  const fs::path render = bin() / "korvana-render";
  const std::vector<fs::path> strangers{tool.file("elsewhere/korvana-render"), tool.file("climbed"),
                                        first / "korvana-render", bin() / "notes"};
  for (const fs::path& stranger : strangers) {
    fs::create_directories(stranger.parent_path());
    fs::copy_file(render, stranger);
  }
  const std::string climbing = (bin() / ".." / ".." / ".." / "climbed").string();
  for (const std::string& path : {strangers[0].string(), climbing, strangers[2].string(), strangers[3].string()})
    entries.push_back({"file", renderSum, path});
  // Links an earlier version made in ~/.lxvst: one as it made it, one the user pointed elsewhere.
  const fs::path link = home / ".lxvst" / "Korvanav2.so";
  const fs::path repointed = home / ".lxvst" / "Korvanav2Efx.so";
  fs::create_directories(link.parent_path());
  fs::create_symlink(first / "Korvanav2.so", link);
  fs::create_symlink(tool.file("elsewhere/korvana-render"), repointed);
  entries.push_back({"link", (first / "Korvanav2.so").string(), link.string()});
  entries.push_back({"link", (first / "Korvanav2Efx.so").string(), repointed.string()});
  writeRecord(record(), entries);
  // What the user changed since: a tool and a plug-in edited.
  const fs::path edited = bin() / "vsthost";
  const fs::path editedPlugin = second / "Korvanav2Efx.so";
  for (const fs::path& file : {edited, editedPlugin}) std::ofstream(file, std::ios::app) << "patched";
  const std::string editedContent = contents(edited);
  // The user's files named like the scratch files a run makes beside the names it writes: no run
  // noted them, so they are the user's.
  const std::vector<fs::path> lookAlikes{first / ".Korvanav2.so.Ab12Cd", second / ".Korvanav2Efx.so.zzzzzz",
                                         bin() / ".presetlib.x1Y2z3", data() / ".installed-files.Q9w8E7",
                                         first / ".Korvanav2.so.Ab12Cd7", bin() / ".notes.x1Y2z3"};
  for (const fs::path& file : lookAlikes) writeFile(file, "the user's");

  // A damaged record removes nothing and stays as it is.
  const std::string whole = contents(record());
  std::string withoutZeros = whole;
  std::replace(withoutZeros.begin(), withoutZeros.end(), '\0', '\n');
  const std::string fieldsShort = whole.substr(0, whole.find('\0') + 1);
  struct Damage {
    std::string content, reason;
  };
  const Damage damages[] = {{withoutZeros, "it holds no zero bytes"},
                            {whole.substr(0, whole.size() - 9), "it is cut short"},
                            {fieldsShort, "its fields do not make whole entries"},
                            {"", "it is empty"}};
  for (const Damage& damage : damages) {
    writeFile(record(), damage.content);
    const ToolRun refused = uninstall();
    EXPECT_EQ(refused.exit, 1) << damage.reason;
    EXPECT_TRUE(contains(refused.firstErrorLine(), record().string() + " is damaged (" + damage.reason))
        << refused.err;
    EXPECT_EQ(contents(record()), damage.content) << damage.reason;
    EXPECT_TRUE(fs::exists(first / "Korvanav2.so")) << damage.reason;
  }
  // install.sh, which would write it anew from what it could read, refuses it too.
  const ToolRun refusedInstall = install();
  EXPECT_EQ(refusedInstall.exit, 1);
  EXPECT_TRUE(contains(refusedInstall.firstErrorLine(), record().string() + " is damaged (it is empty)"))
      << refusedInstall.err;
  EXPECT_EQ(contents(record()), "");
  writeFile(record(), whole);

  const ToolRun removal = uninstall();
  EXPECT_EQ(removal.exit, 1) << removal.out << removal.err;
  EXPECT_TRUE(contains(removal.err, "stay, and so do their entries in " + record().string())) << removal.err;
  for (const fs::path& stranger : strangers) EXPECT_TRUE(fs::exists(stranger)) << stranger;
  EXPECT_EQ(contents(edited), editedContent);
  EXPECT_TRUE(fs::is_symlink(repointed));
  std::set<std::string> left;
  const std::vector<std::string> said = lines(removal.out);
  for (const std::string& path : {strangers[0].string(), climbing, strangers[2].string(), strangers[3].string(),
                                  edited.string(), editedPlugin.string(), repointed.string()}) {
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [&](const std::string& line) { return line.starts_with("left " + path + ": "); }), 1)
        << path << "\n" << removal.out;
    left.insert(path);
  }
  // What was left stays in the record, and nothing else.
  EXPECT_EQ(recordedPaths(), left);
  // The rest of what both installs placed is gone.
  std::vector<fs::path> gone;
  for (const fs::path& folder : {first, second}) {
    for (const std::string& plugin : kPlugins) gone.push_back(folder / plugin);
  }
  for (const std::string& name : kTools) gone.push_back(bin() / name);
  for (const fs::path& file : gone) EXPECT_EQ(fs::exists(file), file == editedPlugin || file == edited) << file;
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  for (const fs::path& file : lookAlikes) EXPECT_EQ(contents(file), "the user's") << file;

  // Once the user has removed what was left, the record goes.
  for (const fs::path& file : {strangers[0], strangers[1], strangers[2], strangers[3], edited, editedPlugin, repointed})
    fs::remove(file);
  const ToolRun again = uninstall();
  EXPECT_EQ(again.exit, 0) << again.out << again.err;
  EXPECT_FALSE(fs::exists(record()));
}

TEST_F(InstallFromThisTreeTest, AUsersOwnFilesOfThoseNamesStopTheInstallBeforeItWritesAndIdenticalOnesStayTheirs) {
  const fs::path mine = bin() / "vsthost";
  writeFile(mine, "#!/bin/sh\necho my own host\n");

  const ToolRun refused = install();
  EXPECT_EQ(refused.exit, 1);
  EXPECT_TRUE(contains(refused.err, mine.string() + " was not placed by install.sh")) << refused.err;
  EXPECT_TRUE(contains(refused.err, "--force")) << refused.err;
  EXPECT_EQ(contents(mine), "#!/bin/sh\necho my own host\n");
  // Nothing written: no VST folder, no data folder, no lock.
  std::set<fs::path> there;
  for (const auto& entry : fs::recursive_directory_iterator(tool.folder())) there.insert(entry.path());
  EXPECT_EQ(there, (std::set<fs::path>{home, home / ".local", bin(), mine}));

  // The plug-in as the install would place it, there already (a package's, say).
  const fs::path theirs = vst() / "Korvanav2.so";
  fs::create_directories(vst());
  fs::copy_file(kBuild / "lib" / "Korvanav2.so", theirs);

  const ToolRun forced = install({"--force"});
  ASSERT_EQ(forced.exit, 0) << forced.out << forced.err;
  EXPECT_TRUE(contains(forced.out, "replacing " + mine.string())) << forced.out;
  EXPECT_TRUE(contains(forced.out, "left " + theirs.string() + " as it is")) << forced.out;
  expectInstalled();
  EXPECT_EQ(contents(mine), contents(kBuild / "bin" / "vsthost"));
  EXPECT_EQ(recordedPaths().count(theirs.string()), 0u);
  EXPECT_EQ(recordedPaths().size(), placed().size() - 1);

  const ToolRun removal = uninstall();
  EXPECT_EQ(removal.exit, 0) << removal.out << removal.err;
  EXPECT_EQ(contents(theirs), contents(kBuild / "lib" / "Korvanav2.so"));
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_FALSE(fs::exists(vst() / "Korvanav2Efx.so"));
}

TEST_F(InstallScriptTest, ATreeWhosePlugInsNeedASanitizerIsRefusedNamingTheTreeToUse) {
  const std::string list = contents(kBuild / "install-files.txt");
  struct Case {
    const char* tree;
    const char* setting;  // KORVANA_SANITIZE in its cache
    bool asanPlugin;      // a complete tree whose plug-in needs ASan's runtime
  };
  const Case cases[] = {{"asan", "address", false}, {"tsan", "thread", false}, {"unmarked", "", true}};
  for (const Case& c : cases) {
    const fs::path tree = tool.file(c.tree);
    writeFile(tree / "CMakeCache.txt", std::string("KORVANA_SANITIZE:STRING=") + c.setting + "\n");
    if (c.asanPlugin) {
      writeFile(tree / "install-files.txt", list);
      for (const std::string& line : lines(list)) writeFile(tree / line.substr(line.find('\t') + 1), "");
      writeFile(tree / "lib" / "Korvanav2.so", std::string("\x7f" "ELF\0libasan.so.8\0", 18));
    }
    const ToolRun run = install({}, tree);
    EXPECT_EQ(run.exit, 1) << c.tree;
    EXPECT_TRUE(contains(run.firstErrorLine(), tree.string() + " is a sanitizer build")) << run.err;
    EXPECT_TRUE(contains(run.firstErrorLine(), "--build " + (fs::path(KORVANA_SOURCE_DIR) / "build").string()))
        << run.err;
  }
  EXPECT_FALSE(fs::exists(home));
}

TEST_F(InstallFromThisTreeTest, TwoInstallsAtOnceBothEndWithTheSameResult) {
  const ToolRun both = program("/bin/bash", {"-c",
                                             "\"$1\" --build \"$2\" >one.out 2>&1 & one=$!\n"
                                             "\"$1\" --build \"$2\" >two.out 2>&1 & two=$!\n"
                                             "wait $one; echo \"one $?\"; wait $two; echo \"two $?\"",
                                             "bash", (kScripts / "install.sh").string(), kBuild.string()});
  EXPECT_EQ(both.out, "one 0\ntwo 0\n") << tool.read("one.out") << tool.read("two.out");
  expectInstalled();
  EXPECT_EQ(readRecord(record()).size(), placed().size());
  EXPECT_EQ(banks(), std::vector<std::string>{"0 Factory (factory)"});
  // No half-written file left behind beside the installed ones.
  for (const fs::path& folder : {vst(), bin(), data()}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(!name.starts_with('.') || name == ".install.lock" || name == ".library.lock") << entry.path();
    }
  }
}

TEST_F(InstallFromThisTreeTest, AnyTextInHomeVstPathAndDataFolderInstallsAndUninstallsAndOtherBytesAreRefused) {
  home = tool.file("ho\nme \"of\" Ann's");
  vstPath = (home / "plug\nins").string();
  // Bytes that are no UTF-8 text are refused before anything is written.
  dataFolder = (home / "da\xffta").string();
  const ToolRun refused = install();
  EXPECT_EQ(refused.exit, 1);
  EXPECT_TRUE(contains(refused.firstErrorLine(), "not UTF-8 text")) << refused.err;
  EXPECT_FALSE(fs::exists(home));

  dataFolder = (home / "da ta\n\"x\"").string();
  const ToolRun run = install();
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  expectInstalled();
  EXPECT_EQ(contents(data() / "save" / "P0" / "NomPreset"), "Factory FACTORY");
  std::set<std::string> expected;
  for (const fs::path& file : placed()) expected.insert(file.string());
  EXPECT_EQ(recordedPaths(), expected);
  // Nothing went outside the home.
  std::vector<std::string> outside;
  for (const auto& entry : fs::directory_iterator(tool.folder())) outside.push_back(entry.path().filename().string());
  EXPECT_EQ(outside, std::vector<std::string>{home.filename().string()});

  const ToolRun removal = uninstall();
  ASSERT_EQ(removal.exit, 0) << removal.out << removal.err;
  for (const fs::path& file : placed()) EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
  EXPECT_FALSE(contains(removal.out, "left "));
  EXPECT_TRUE(fs::is_directory(data() / "save"));
}

TEST_F(InstallFromThisTreeTest, ACompleteTreeThatCannotBeWrittenInstallsAndAnUnbuiltOneIsNamed) {
  // A tree like this one, owned by someone else: its files are this tree's, reached through links.
  const fs::path tree = tool.file("their-build");
  const std::string list = contents(kBuild / "install-files.txt");
  writeFile(tree / "install-files.txt", list);
  fs::copy_file(kBuild / "CMakeCache.txt", tree / "CMakeCache.txt");
  for (const std::string& line : lines(list)) {
    const fs::path file = line.substr(line.find('\t') + 1);
    fs::create_directories((tree / file).parent_path());
    fs::create_symlink(kBuild / file, tree / file);
  }
  // The same, without one of its files.
  const fs::path unbuilt = tool.file("unbuilt");
  fs::copy(tree, unbuilt, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove(unbuilt / "bin" / "presetlib");
  // Their folders cannot be written until the test ends, its clean-up included.
  struct ReadOnly {
    explicit ReadOnly(std::vector<fs::path> trees) : tops(std::move(trees)) { change(fs::perm_options::remove); }
    ~ReadOnly() { change(fs::perm_options::add); }
    void change(fs::perm_options how) const {
      for (const fs::path& top : tops) {
        fs::permissions(top, fs::perms::owner_write, how);
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
          if (fs::is_directory(entry.symlink_status())) fs::permissions(entry.path(), fs::perms::owner_write, how);
        }
      }
    }
    std::vector<fs::path> tops;
  } readOnly({tree, unbuilt});
  const std::string before = entriesOf(tree);
  const std::string unbuiltBefore = entriesOf(unbuilt);

  const ToolRun refused = install({}, unbuilt);
  EXPECT_EQ(refused.exit, 1);
  EXPECT_TRUE(contains(refused.firstErrorLine(), unbuilt.string() + " is not built: it lacks bin/presetlib"))
      << refused.err;
  EXPECT_TRUE(contains(refused.firstErrorLine(), "scripts/build.sh " + unbuilt.string())) << refused.err;
  EXPECT_FALSE(fs::exists(home));

  const ToolRun run = install({}, tree);
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  expectInstalled();
  EXPECT_EQ(banks(), std::vector<std::string>{"0 Factory (factory)"});
  EXPECT_EQ(entriesOf(tree), before);
  EXPECT_EQ(entriesOf(unbuilt), unbuiltBefore);
}

TEST_F(InstallScriptTest, ASystemInstallGivesEveryUsersFreshDataFolderTheFactoryBankOnce) {
  const fs::path prefix = tool.file("prefix");
  const ToolRun installed = tool.runProgram(KORVANA_CMAKE, {"--install", kBuild.string(), "--prefix", prefix.string()}, {});
  ASSERT_EQ(installed.exit, 0) << installed.err;
  const fs::path plugin = prefix / "lib" / "vst" / "Korvanav2.so";
  ASSERT_TRUE(fs::is_regular_file(prefix / "share" / "korvanav2" / "Factory.korbank2"));
  // A user's host folder may hold a link to the installed plug-in.
  const fs::path link = tool.file("lxvst/Korvanav2.so");
  fs::create_directories(link.parent_path());
  fs::create_symlink(plugin, link);

  struct Case {
    const char* user;
    fs::path plugin;
    bool factoryBank;
  };
  const Case cases[] = {{"ann", plugin, true}, {"bob", link, true}, {"builder", kBuild / "lib" / "Korvanav2.so", false}};
  for (const Case& c : cases) {
    dataFolder = tool.file(c.user).string();
    const fs::path chunk = tool.file(std::string(c.user) + ".chunk");
    const ToolRun start = program(kBuild / "bin" / "vsthost", {"chunk-get", c.plugin.string(), chunk.string()});
    ASSERT_EQ(start.exit, 0) << start.err;
    EXPECT_EQ(contains(contents(chunk), kStartPreset), c.factoryBank) << c.user;
    if (!c.factoryBank) {
      EXPECT_TRUE(banks().empty()) << c.user;
      continue;
    }
    EXPECT_EQ(banks(), std::vector<std::string>{"0 Factory (factory)"}) << c.user;
    EXPECT_EQ(contents(data() / "save" / "P0" / "NomPreset"), "Factory FACTORY");
    EXPECT_EQ(libraryPresets("Factory"), factoryPresets());
  }

  // A factory bank deleted on purpose does not come back at the next start.
  dataFolder = tool.file("ann").string();
  ASSERT_EQ(presetlib({"delete", "0"}).exit, 0);
  ASSERT_EQ(program(kBuild / "bin" / "vsthost", {"info", plugin.string()}).exit, 0);
  EXPECT_TRUE(banks().empty());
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
    // Without a home to hang them off, the places would be at the root of the file system.
    for (const char* badHome : {"", "relative"}) {
      const ToolRun run = tool.runProgram(kScripts / script, {}, {{"HOME", badHome}, {"KORVANAV2_DATA_DIR", ""}});
      EXPECT_EQ(run.exit, 1) << script << " HOME=" << badHome;
      EXPECT_TRUE(contains(run.firstErrorLine(), "HOME is not set to your home folder")) << run.err;
    }
  }
  EXPECT_FALSE(fs::exists(home));
}

// The tests of the scripts' own steps, on a tree of two small files in place of the build's (a
// plug-in, and the sound-map tool that install.sh runs, which here builds nothing), so that a test
// can run the scripts many times quickly. The scripts are the same whichever tree the tests were
// built in: these run once, in the optimised tree.
class SmallTreeTest : public InstallScriptTest {
 protected:
  void SetUp() override {
    if (kSanitizerTree) GTEST_SKIP() << "the scripts' own steps are tested once, in the optimised tree";
  }
  // A tree named `version`, whose files hold that name.
  fs::path smallTree(const std::string& version) const {
    const fs::path tree = tool.file(version);
    writeFile(tree / "install-files.txt", "lib/vst\tlib/Korvanav2.so\nbin\tbin/korvana-soundmap\n");
    writeFile(tree / "lib" / "Korvanav2.so", "plug-in " + version);
    writeFile(tree / "bin" / "korvana-soundmap", "#!/bin/sh\n# sound map " + version + "\n");
    return tree;
  }
  std::vector<fs::path> smallPlaced() const { return {vst() / "Korvanav2.so", bin() / "korvana-soundmap"}; }
  // Files of the user's named like the scratch files the scripts make, in each folder they write.
  std::vector<fs::path> lookAlikes() const {
    return {vst() / ".Korvanav2.so.backup",  vst() / ".Korvanav2.so.before",      vst() / ".Korvanav2.so.Ab12Cd",
            bin() / ".vsthost.backup",       bin() / ".presetlib.config",         bin() / ".korvana-soundmap.x1Y2z3",
            data() / ".installed-files.backup", data() / ".installed-files.Q9w8E7"};
  }
};

// A record's entries as "KIND CHECK PATH" lines.
std::set<std::string> entryLines(const std::vector<Entry>& entries) {
  std::set<std::string> all;
  for (const Entry& entry : entries) all.insert(entry.kind + " " + entry.check + " " + entry.path);
  return all;
}

TEST_F(SmallTreeTest, AStopAtEveryRenameLosesTrackOfNothingAndTheUsersLookAlikeFilesSurviveEveryRun) {
  const fs::path earlier = smallTree("v1");
  const fs::path tree = smallTree("v2");
  // mv stands in for itself and stops the install, with all it started, just before or just after
  // its Nth call: the renames of files into their places and of the record over the last one.
  const fs::path shims = tool.file("shims");
  writeFile(shims / "mv", R"shim(#!/bin/bash
count=$(($(<"$STOP_COUNT") + 1))
echo "$count" >"$STOP_COUNT"
[ "$count" != "${STOP_BEFORE:-}" ] || kill -KILL -- "-$(<"$STOP_GROUP")"
PATH=${PATH#*:} mv "$@"
status=$?
[ "$count" != "${STOP_AFTER:-}" ] || kill -KILL -- "-$(<"$STOP_GROUP")"
exit $status
)shim");
  fs::permissions(shims / "mv", fs::perms::owner_exec, fs::perm_options::add);
  const fs::path count = tool.file("count");
  const fs::path group = tool.file("group");
  // install.sh in a process group of its own, which the shim stops as a whole.
  const auto installStopped = [&](const std::string& before, const std::string& after) {
    writeFile(count, "0");
    return program("/usr/bin/setsid",
                   {"--wait", "/bin/bash", "-c", "echo $$ >\"$STOP_GROUP\"; exec \"$0\" --build \"$1\"",
                    (kScripts / "install.sh").string(), tree.string()},
                   {{"PATH", shims.string() + ":" + std::getenv("PATH")},
                    {"STOP_COUNT", count.string()},
                    {"STOP_GROUP", group.string()},
                    {"STOP_BEFORE", before},
                    {"STOP_AFTER", after}});
  };
  // Nothing is left of the scripts' but their lock, without a note in it; every file of the user's
  // is there as it was.
  const auto expectOnlyTheUsersFiles = [&](const std::string& at) {
    std::set<fs::path> there;
    for (const fs::path& folder : {vst(), bin(), data()}) {
      for (const auto& entry : fs::directory_iterator(folder)) there.insert(entry.path());
    }
    const std::vector<fs::path> users = lookAlikes();
    std::set<fs::path> expected(users.begin(), users.end());
    expected.insert(data() / ".install.lock");
    EXPECT_EQ(there, expected) << at;
    EXPECT_EQ(contents(data() / ".install.lock"), "") << at;
    for (const fs::path& file : users) EXPECT_EQ(contents(file), "the user's") << at << ": " << file;
  };
  for (const bool update : {false, true}) {
    // Each run starts from a home that holds the user's files, and the earlier tree's install for
    // an update.
    const auto start = [&] {
      fs::remove_all(home);
      for (const fs::path& file : lookAlikes()) writeFile(file, "the user's");
      if (update) {
        ASSERT_EQ(install({}, earlier).exit, 0);
      }
    };
    // A run that is not stopped: the steps to stop at, and the record it leaves.
    start();
    const ToolRun whole = installStopped("", "");
    ASSERT_EQ(whole.exit, 0) << whole.out << whole.err;
    const int steps = std::stoi(contents(count));
    const std::set<std::string> complete = entryLines(readRecord(record()));
    // Each file renamed into its place, then the record.
    ASSERT_EQ(steps, 2 * static_cast<int>(smallPlaced().size()));
    ASSERT_EQ(complete.size(), smallPlaced().size());

    for (int step = 1; step <= steps; ++step) {
      for (const bool before : {true, false}) {
        // Before a rename, an update leaves the earlier file where it was, as recorded.
        if (update && before) continue;
        const std::string at = std::string(update ? "update" : "fresh install") + ", stopped " +
                               (before ? "before" : "after") + " rename " + std::to_string(step);
        const std::string number = std::to_string(step);
        start();
        const ToolRun stopped = installStopped(before ? number : "", before ? "" : number);
        ASSERT_EQ(stopped.exit, 128 + SIGKILL) << at << "\n" << stopped.out << stopped.err;
        for (const fs::path& file : lookAlikes()) EXPECT_EQ(contents(file), "the user's") << at << ": " << file;

        // The next install finds what the stopped one placed as its own and records it.
        const ToolRun again = install({}, tree);
        ASSERT_EQ(again.exit, 0) << at << "\n" << again.out << again.err;
        EXPECT_EQ(entryLines(readRecord(record())), complete) << at << "\n" << again.out;
        const ToolRun removal = uninstall();
        EXPECT_EQ(removal.exit, 0) << at << "\n" << removal.out << removal.err;
        expectOnlyTheUsersFiles(at + "\n" + again.out + removal.out);

        // So does the next uninstall, which removes it with the scratch files.
        if (update) continue;
        start();
        ASSERT_EQ(installStopped(before ? number : "", before ? "" : number).exit, 128 + SIGKILL) << at;
        const ToolRun direct = uninstall();
        EXPECT_EQ(direct.exit, 0) << at << ", then uninstalled\n" << direct.out << direct.err;
        expectOnlyTheUsersFiles(at + ", then uninstalled\n" + direct.out);
      }
    }
  }
}

TEST_F(SmallTreeTest, PlacesWrittenAnotherWayInstallAndUninstallAsTheirPlainForm) {
  const fs::path tree = smallTree("v1");
  // The folders as the system names them, with no link on the way, so that a ".." has one answer.
  const std::string top = fs::canonical(tool.folder()).string();
  fs::create_directories(top + "/sub");
  const std::string plainHome = top + "/home";
  struct Case {
    const char* name;
    std::string home, vstPath, dataFolder;  // the other way of writing them; empty: the plain one
  };
  const Case cases[] = {
      {"HOME ending in /", top + "/home/", "", ""},
      {"HOME with //", top + "//home//", "", ""},
      {"HOME with ./", top + "/./home/.", "", ""},
      {"HOME through ..", top + "/sub/../home", "", ""},
      {"VST_PATH ending in /", "", top + "/vst/", ""},
      {"VST_PATH relative, with ./ and //", "", "./vst//", ""},
      {"data folder ending in /", "", "", top + "/data/"},
  };
  for (const Case& c : cases) {
    const fs::path plainVst = c.vstPath.empty() ? fs::path(plainHome) / ".vst" : fs::path(top) / "vst";
    const fs::path plainData =
        c.dataFolder.empty() ? fs::path(plainHome) / ".local" / "share" / "korvanav2" : fs::path(top) / "data";
    const std::set<std::string> plainPaths{(plainVst / "Korvanav2.so").string(),
                                           plainHome + "/.local/bin/korvana-soundmap"};
    // Written that way at the install and plainly at the uninstall, and the other way round.
    for (const bool otherWayFirst : {true, false}) {
      const auto written = [&](bool otherWay) {
        home = otherWay && !c.home.empty() ? c.home : plainHome;
        vstPath = c.vstPath.empty() ? "" : otherWay ? c.vstPath : (plainVst.string());
        dataFolder = c.dataFolder.empty() ? "" : otherWay ? c.dataFolder : plainData.string();
      };
      const std::string at = std::string(c.name) + (otherWayFirst ? ", at the install" : ", at the uninstall");
      written(otherWayFirst);
      const ToolRun run = install({}, tree);
      ASSERT_EQ(run.exit, 0) << at << "\n" << run.out << run.err;
      EXPECT_EQ(recordedPaths(), plainPaths) << at;
      written(!otherWayFirst);
      const ToolRun removal = uninstall();
      EXPECT_EQ(removal.exit, 0) << at << "\n" << removal.out << removal.err;
      for (const std::string& path : plainPaths) EXPECT_FALSE(fs::exists(path)) << at << ": " << path;
      EXPECT_FALSE(fs::exists(plainData / "installed-files")) << at;
    }
  }

  // A record of an earlier version, which kept the places as HOME gave them, "//" and all.
  home = plainHome;
  vstPath.clear();
  dataFolder.clear();
  ASSERT_EQ(install({}, tree).exit, 0);
  std::vector<Entry> entries = readRecord(record());
  for (Entry& entry : entries) entry.path = top + "//home/./" + entry.path.substr(plainHome.size() + 1);
  writeRecord(record(), entries);
  const ToolRun removal = uninstall();
  EXPECT_EQ(removal.exit, 0) << removal.out << removal.err;
  for (const fs::path& file : smallPlaced()) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(SmallTreeTest, UninstallWithAnotherDataFolderNamesTheFilesAndTheRecordThatHoldsThemAndRemovesNothing) {
  const fs::path tree = smallTree("v1");
  const std::string other = tool.file("other").string();
  const std::string own = tool.file("own").string();
  fs::create_directories(other);
  struct Case {
    const char* name;
    std::string installedWith, uninstalledWith;  // the data folders; empty: the default one
    bool recordFound;                            // in the default data folder, where uninstall.sh looks
  };
  const Case cases[] = {
      {"installed with the default data folder, uninstalled with another", "", other, true},
      {"installed with a data folder of its own, uninstalled with the default, which is not there", own, "", false},
      {"installed with a data folder of its own, uninstalled with another", own, other, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(home);
    dataFolder = c.installedWith;
    ASSERT_EQ(install({}, tree).exit, 0) << c.name;
    const fs::path installRecord = record();
    dataFolder = c.uninstalledWith;
    const ToolRun wrong = uninstall();
    EXPECT_EQ(wrong.exit, 1) << c.name << "\n" << wrong.out << wrong.err;
    const std::vector<std::string> said = lines(wrong.out);
    for (const fs::path& file : smallPlaced()) {
      EXPECT_TRUE(fs::exists(file)) << c.name << ": " << file;
      const std::string line = "left " + file.string() + ": " +
                               (c.recordFound ? "recorded in " + installRecord.string() : "no record names it");
      EXPECT_EQ(std::count(said.begin(), said.end(), line), 1) << c.name << "\n" << wrong.out;
    }
    EXPECT_TRUE(contains(wrong.firstErrorLine(), record().string() + " does not name the files")) << wrong.err;
    EXPECT_TRUE(contains(wrong.err, c.recordFound ? "set KORVANAV2_DATA_DIR to " + installRecord.parent_path().string()
                                                  : "no record names those said so"))
        << c.name << "\n" << wrong.err;

    // With the install's data folder everything goes; then the other has nothing to remove.
    dataFolder = c.installedWith;
    const ToolRun removal = uninstall();
    EXPECT_EQ(removal.exit, 0) << c.name << "\n" << removal.out << removal.err;
    for (const fs::path& file : smallPlaced()) EXPECT_FALSE(fs::exists(file)) << c.name << ": " << file;
    dataFolder = c.uninstalledWith;
    const ToolRun nothing = uninstall();
    EXPECT_EQ(nothing.exit, 0) << c.name << "\n" << nothing.err;
    EXPECT_TRUE(nothing.out.starts_with("Nothing to remove")) << nothing.out;
  }
}

TEST_F(InstallFromThisTreeTest, AUserWhoseVstFolderLinksToAPackagesIdenticalPlugInsGetsTheRestAndThePackageStaysAsItIs) {
  // A package's plug-ins, as install.sh would place them, in a folder that only root may write.
  const fs::path package = tool.file("package");
  fs::create_directories(package / "lib" / "vst");
  for (const std::string& plugin : kPlugins) fs::copy_file(kBuild / "lib" / plugin, package / "lib" / "vst" / plugin);
  fs::create_directories(home);
  fs::create_directory_symlink(package / "lib" / "vst", home / ".vst");
  // The words that run a command as an ordinary user: nobody when this process is root, whom no
  // folder's mode stops; else this process's user, from whom the package's folder is closed.
  std::vector<std::string> asUser;
  struct Closed {
    ~Closed() {
      if (!folder.empty()) fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    }
    fs::path folder;
  } closed;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no user nobody or no setpriv here";
    fs::permissions(tool.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(lchown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(lchown((home / ".vst").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    asUser = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    std::vector<std::string> probe = asUser;
    probe.insert(probe.end(), {"/bin/sh", "-c", "test -r \"$0\" && test -x \"$1\" && test -w \"$2\"",
                               (kBuild / "install-files.txt").string(), (kScripts / "install.sh").string(),
                               home.string()});
    if (tool.runProgram(probe[0], {probe.begin() + 1, probe.end()}, {}).exit != 0)
      GTEST_SKIP() << "the user nobody cannot read this tree or the scripts, or write in " << home;
  } else {
    fs::permissions(package / "lib" / "vst", fs::perms::owner_write, fs::perm_options::remove);
    closed.folder = package / "lib" / "vst";
  }
  const auto asTheUser = [&](const fs::path& script, std::vector<std::string> arguments) {
    if (asUser.empty()) return program(script, arguments);
    std::vector<std::string> line(asUser.begin() + 1, asUser.end());
    line.push_back(script.string());
    line.insert(line.end(), arguments.begin(), arguments.end());
    return program(asUser[0], line);
  };
  const std::string untouched = entriesOf(package);

  const ToolRun run = asTheUser(kScripts / "install.sh", {"--build", kBuild.string()});
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  for (const std::string& plugin : kPlugins)
    EXPECT_TRUE(contains(run.out, "left " + (vst() / plugin).string() + " as it is")) << run.out;
  EXPECT_TRUE(contains(run.out, "bank       Factory: installed as a factory bank")) << run.out;
  for (const std::string& name : kTools) EXPECT_TRUE(fs::is_regular_file(bin() / name)) << name;
  std::set<std::string> tools;
  for (const std::string& name : kTools) tools.insert((bin() / name).string());
  EXPECT_EQ(recordedPaths(), tools);
  EXPECT_EQ(entriesOf(package), untouched);

  const ToolRun removal = asTheUser(kScripts / "uninstall.sh", {});
  EXPECT_EQ(removal.exit, 0) << removal.out << removal.err;
  for (const std::string& name : kTools) EXPECT_FALSE(fs::exists(bin() / name)) << name;
  EXPECT_EQ(entriesOf(package), untouched);
}

}  // namespace install_script_test
