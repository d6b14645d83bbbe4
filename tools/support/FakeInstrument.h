#pragma once
// An instrument for the sound map's tests and benchmarks: the plug-in's four parameter sections,
// values kept straight in the programme's words, weights and morphing methods chosen by the test,
// and a library of presets given by the test.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os/DataFolder.h"
#include "soundmap/SoundMapSupportImpl.h"

class FakeInstrument : public SoundMapSupportImpl {
 public:
  FakeInstrument() {
    for (const ParamSection& section : kParamSections) addParamSection(section);
  }

  float getParameterWeight(int id) const override {
    const auto found = weights.find(id);
    return found != weights.end() ? found->second : 1.0f;
  }
  int getMorphingMethod(int id) const override {
    const auto found = methods.find(id);
    return found != methods.end() ? found->second : kMorphMean;
  }
  ParamProgramme getDefaultChunk() const override { return ParamProgramme{}; }
  ParamProgramme getCurrentChunk() const override { return current; }
  void setChunk(const ParamProgramme* programme) override {
    current = *programme;
    locksSeenBySetChunk.push_back(processLock_.load());
  }
  void normalizeChunk(ParamProgramme*) override {}
  void getMatrixCellVector(std::vector<float>&, const ParamProgramme*) const override {}
  void programChanged() override { ++programChanges; }
  void closeSoundMap() override {
    if (onCloseSoundMap) onCloseSoundMap();
  }
  float getParameterValue(int id, const ParamProgramme* programme) const override {
    const ParamProgramme& read = programme != nullptr ? *programme : current;
    programmesRead.insert(&read);
    return read.word(ParamProgramme::kFirstParameterWord + id);
  }
  void setParameterValue(int id, ParamProgramme* programme, float value) override {
    ParamProgramme& written = programme != nullptr ? *programme : current;
    written.setWord(ParamProgramme::kFirstParameterWord + id, value);
  }
  int getNextPresetID(int id) override {
    if (id < 0) return presets.empty() ? kEndOfWalk : presets.front().id;
    for (size_t i = 0; i + 1 < presets.size(); ++i) {
      if (presets[i].id == id) return presets[i + 1].id;
    }
    return kEndOfWalk;
  }
  void loadPreset(int id) override {
    if (const Preset* preset = find(id)) current = preset->programme;
    loaded.push_back(id);
    if (onLoad) onLoad(id);
  }
  ParamProgramme readPresetChunk(int id) override {
    locksSeenByReads.push_back(processLock_.load());
    const Preset* preset = find(id);
    return preset != nullptr ? preset->programme : ParamProgramme{};
  }
  std::string getPresetName(int id) override { return find(id) != nullptr ? find(id)->name : std::string(); }
  std::string getPresetAuthor(int id) override { return find(id) != nullptr ? find(id)->author : std::string(); }
  InstrumentType getPresetInstrument(int id) override {
    return find(id) != nullptr ? find(id)->type : kInstrumentOther;
  }
  int getReserved1() override { return 0; }
  int getReserved2() override { return 0; }
  PluginSpecific* getPluginSpecific() const override { return nullptr; }
  std::string getDefPresetCacheFName() const override { return "save/presetCache.dat"; }
  // The map reads the picture by its absolute path, in the data folder, as the plug-in's does.
  std::string getDefMapImageFName(bool absolute) const override {
    return absolute ? (DataFolder::path() / "save/mapBackground.png").string() : "save/mapBackground.png";
  }

  static void set(ParamProgramme& programme, int id, float value) {
    programme.setWord(ParamProgramme::kFirstParameterWord + id, value);
  }
  static float get(const ParamProgramme& programme, int id) {
    return programme.word(ParamProgramme::kFirstParameterWord + id);
  }

  struct Preset {
    int id;
    InstrumentType type;
    std::string name;
    std::string author;
    ParamProgramme programme;
  };
  const Preset* find(int id) const {
    for (const Preset& preset : presets) {
      if (preset.id == id) return &preset;
    }
    return nullptr;
  }

  std::vector<Preset> presets;
  // The process lock each read of a preset saw.
  std::vector<int> locksSeenByReads;
  std::vector<int> locksSeenBySetChunk;
  // The presets loaded, in order.
  std::vector<int> loaded;
  int programChanges = 0;
  // What the editor does when the instrument loads a preset or is asked to close the sound map.
  std::function<void(int)> onLoad;
  std::function<void()> onCloseSoundMap;
  std::map<int, float> weights;
  std::map<int, int> methods;
  ParamProgramme current{};
  mutable std::set<const ParamProgramme*> programmesRead;
};
