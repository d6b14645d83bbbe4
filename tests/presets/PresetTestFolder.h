#pragma once
// A fresh data folder per test: KORVANAV2_DATA_DIR points at a new temporary folder for the
// test's life, with helpers that lay out preset folders by hand and read files back.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class PresetTestFolder {
 public:
  PresetTestFolder() {
    if (const char* previous = getenv("KORVANAV2_DATA_DIR")) m_previous = previous;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvana-presets-XXXXXX").string();
    m_root = mkdtemp(pattern.data());
    setenv("KORVANAV2_DATA_DIR", m_root.c_str(), 1);
  }
  ~PresetTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    if (m_previous) setenv("KORVANAV2_DATA_DIR", m_previous->c_str(), 1);
    else unsetenv("KORVANAV2_DATA_DIR");
  }
  PresetTestFolder(const PresetTestFolder&) = delete;
  PresetTestFolder& operator=(const PresetTestFolder&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path at(const std::string& relative) const { return m_root / relative; }

  void write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = at(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& relative) const { return std::filesystem::exists(at(relative)); }

  // Folders written as the library writes new records (names without terminator).
  void bank(int i, const std::string& name, bool factory = false) const {
    write(bankPath(i) + "/NomPreset", factory ? name + " FACTORY" : name);
  }
  void subBank(int i, int j, const std::string& name) const {
    write(subBankPath(i, j) + "/NomBanque", name);
  }
  void preset(int i, int j, int k, const std::string& name, const std::string& parameters = "") const {
    write(presetPath(i, j, k) + "/NomInstrument", name);
    write(presetPath(i, j, k) + "/Parametres", parameters);
  }
  static std::string bankPath(int i) { return "save/P" + std::to_string(i); }
  static std::string subBankPath(int i, int j) { return bankPath(i) + "/B" + std::to_string(j); }
  static std::string presetPath(int i, int j, int k) {
    return subBankPath(i, j) + "/I" + std::to_string(k);
  }

  // Every preset on disk as "bank/sub-bank/preset", by the names in its folders (the library
  // renumbers folders as it sorts them, so names are what identify a preset).
  std::set<std::string> presetNames() const {
    auto name = [](const std::filesystem::path& file) {
      std::ifstream in(file, std::ios::binary);
      std::string text(std::istreambuf_iterator<char>(in), {});
      while (!text.empty() && text.back() == '\0') text.pop_back();
      return text;
    };
    std::set<std::string> presets;
    if (!std::filesystem::exists(at("save"))) return presets;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(at("save"))) {
      if (entry.path().filename() != "NomInstrument") continue;
      const std::filesystem::path subBankFolder = entry.path().parent_path().parent_path();
      presets.insert(name(subBankFolder.parent_path() / "NomPreset") + "/" + name(subBankFolder / "NomBanque") + "/" +
                     name(entry.path()));
    }
    return presets;
  }

  // Every entry below the folder, sorted, as "relative/path" lines: a snapshot of the tree.
  std::string snapshot(const std::string& relative = "save") const {
    std::vector<std::string> entries;
    if (!std::filesystem::exists(at(relative))) return {};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(at(relative))) {
      std::string line = std::filesystem::relative(entry.path(), m_root).string();
      if (entry.is_regular_file()) line += " = " + read(std::filesystem::relative(entry.path(), m_root));
      entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::ostringstream all;
    for (const auto& line : entries) all << line << "\n";
    return all.str();
  }

 private:
  std::filesystem::path m_root;
  std::optional<std::string> m_previous;
};
