// Several programs on one data folder at once, each in a process of its own: presetlib and
// ctlmap writers and plug-in instances (through vsthost). Only outcomes are checked: every
// command that said it succeeded left its record, nothing was lost or left parked, and the tree
// cache written last lists what the folders hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controlmaps/ControlMapRepository.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"
#include "presets/PresetTree.h"
#include "tests/plugin/ChildProcess.h"
#include "tests/presets/PresetTestFolder.h"

namespace shared_data_folder_test {

namespace fs = std::filesystem;

constexpr int kWriters = 16;
constexpr int kInstances = 4;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The names the tree cache lists, as "BANK name", "SBNK name" and "PRST name" in file order.
std::vector<std::string> cachedNames() {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
  std::vector<std::string> names;
  if (io->Open(CCPFileIO::TREE_CACHE_FILE, "rb") != CCPFileIO::kOk) return names;
  CChunk chunk;
  chunk.SetFile(io.get());
  while (!io->IsEof() && chunk.Read("") == CChunk::kOk) {
    const std::string id(chunk.GetReadId());
    if (id == "BANK" || id == "SBNK" || id == "PRST")
      names.push_back(id + " " + std::string(chunk.GetData(), chunk.GetLength()));
  }
  io->Close();
  return names;
}

std::vector<std::string> treeNames(PresetTree& tree) {
  std::vector<std::string> names;
  for (int i = 0; i < tree.GetNbBank(); ++i) {
    names.push_back(std::string("BANK ") + tree.lectureNomFichier(i));
    for (int j = 0; j < tree.GetNbrBanque(i); ++j) {
      names.push_back(std::string("SBNK ") + tree.lectureNomBanque(i, j));
      for (int k = 0; k < tree.GetNbrInstrument(i, j); ++k)
        names.push_back(std::string("PRST ") + tree.lectureNomInstrument(i, j, k));
    }
  }
  return names;
}

TEST(SharedDataFolderTest, WritersAndPluginInstancesInSeparateProcessesLoseNothing) {
  PresetTestFolder folder;
  folder.bank(0, "Main");
  folder.subBank(0, 0, "Bass");
  folder.preset(0, 0, 0, "Deep");
  const std::string root = folder.root().string();

  struct Writer {
    std::string kind;  // "sub-bank" or "preset"
    std::unique_ptr<ChildProcess> process;
  };
  std::vector<Writer> writers;
  std::vector<std::unique_ptr<ChildProcess>> instances;
  for (int n = 0; n < kWriters; ++n) {
    if (n % 4 == 0 && static_cast<int>(instances.size()) < kInstances) {
      const std::string wav = (folder.root() / ("out" + std::to_string(n) + ".wav")).string();
      instances.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
          ChildProcess::program("vsthost"), "render", std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so", "-o",
          wav, "--seconds", "0.5"}));
    }
    const bool subBank = n % 2 == 0;
    const std::string name = (subBank ? "Set" : "Patch") + std::to_string(n);
    writers.push_back({subBank ? "sub-bank" : "preset",
                       std::make_unique<ChildProcess>(std::vector<std::string>{
                           ChildProcess::program("presetlib"), "--data", root, "new", subBank ? "sub-bank" : "preset",
                           subBank ? "0" : "0/0", name})});
  }

  std::vector<std::pair<std::string, std::string>> created;  // kind, name
  for (Writer& writer : writers) {
    const ChildProcess::Outcome outcome = writer.process->wait();
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
    if (outcome.exitCode == 0) created.emplace_back(writer.kind, trimmed(outcome.out));
    else EXPECT_NE(outcome.err.find("busy"), std::string::npos) << outcome.err;  // the only refusal expected
  }
  for (auto& instance : instances) {
    const ChildProcess::Outcome outcome = instance->wait();
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }
  EXPECT_FALSE(created.empty());

  // Nothing parked, half-built or left in mid-change anywhere in the folders.
  for (const auto& entry : fs::recursive_directory_iterator(folder.at("save"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("~") || name.starts_with(".new") || name.starts_with(".old") ||
                 name == ".renumbering")
        << entry.path();
  }

  const std::vector<std::string> cached = cachedNames();
  PresetTree tree(nullptr);
  std::lock_guard guard(PresetTree::Lock());
  EXPECT_EQ(cached, treeNames(tree));
  ASSERT_EQ(tree.GetNbBank(), 1);
  const int bass = tree.GetBankAt(0)->SearchSubBankName("Bass");
  ASSERT_GE(bass, 0);
  for (const auto& [kind, name] : created) {
    if (kind == "sub-bank") {
      EXPECT_GE(tree.GetBankAt(0)->SearchSubBankName(name.c_str()), 0) << name;
    } else {
      EXPECT_GE(tree.GetBankAt(0)->GetSubBankAt(bass)->SearchPresetName(name.c_str()), 0) << name;
    }
  }
  // Each new sub-bank came with its first preset; nothing else appeared.
  EXPECT_EQ(treeNames(tree).size(), 3 + 2 * static_cast<std::size_t>(std::count_if(
                                            created.begin(), created.end(),
                                            [](const auto& c) { return c.first == "sub-bank"; })) +
                                        static_cast<std::size_t>(std::count_if(
                                            created.begin(), created.end(),
                                            [](const auto& c) { return c.first == "preset"; })));
}

// Plug-in instances read the control maps when they open and used to write them all back when
// they closed, over the bindings ctlmap made meanwhile.
TEST(SharedDataFolderTest, ControlMapWritersAndPluginInstancesLoseNoBinding) {
  constexpr int kAssignments = 24;
  PresetTestFolder folder;
  const std::string root = folder.root().string();
  ASSERT_EQ(ChildProcess::run({ChildProcess::program("ctlmap"), "--data", root, "--create", "create", "Live"}).exitCode, 0);

  std::vector<std::unique_ptr<ChildProcess>> writers;
  std::vector<std::unique_ptr<ChildProcess>> instances;
  for (int n = 0; n < kAssignments; ++n) {
    if (n % 6 == 0) {
      const std::string wav = (folder.root() / ("out" + std::to_string(n) + ".wav")).string();
      instances.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
          ChildProcess::program("vsthost"), "render", std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so", "-o",
          wav, "--seconds", "0.5"}));
    }
    // Controller n moves parameter n: each binding has one command, the last that made it.
    writers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        ChildProcess::program("ctlmap"), "--data", root, "assign", "Live", "cc", std::to_string(n),
        std::to_string(n)}));
  }
  std::vector<int> bound;
  for (int n = 0; n < kAssignments; ++n) {
    const ChildProcess::Outcome outcome = writers[static_cast<std::size_t>(n)]->wait();
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
    if (outcome.exitCode == 0) bound.push_back(n);
    else EXPECT_NE(outcome.err.find("busy"), std::string::npos) << outcome.err;
  }
  for (auto& instance : instances) {
    const ChildProcess::Outcome outcome = instance->wait();
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }
  EXPECT_FALSE(bound.empty());

  ControlMapRepository maps;
  ASSERT_TRUE(maps.init(juce::File(juce::String((folder.root() / "control").string()))));
  const auto live = maps.get("Live");
  for (const int n : bound) EXPECT_TRUE(live->hasEntry(Type::cc, n, n)) << "cc " << n;
  EXPECT_EQ(live->getMappedParameters().size(), bound.size());
  maps.forgetFolder();
}

}  // namespace shared_data_folder_test
