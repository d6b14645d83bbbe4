#include "tools/korvana-soundmap/SoundMapTool.h"

#include <stdlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

#include "platform/os/DataFolder.h"
#include "plugin/CKorvanav.h"
#include "plugin/Parametres.h"
#include "soundmap/CPresetCache.h"
#include "soundmap/MapBuilderJob.h"

namespace {

constexpr const char* kHelp =
    "usage: korvana-soundmap COMMAND --data DIR [OPTIONS]\n"
    "Builds and shows the sound map of the preset library in the data folder DIR, on the plug-in\n"
    "object itself, without a window.\n"
    "\n"
    "  build --data DIR [--weights INST,ATT,PAR,MATX] [--set ID=VALUE ...] [--stop-after-step N]\n"
    "      Applies each --set to the current programme as an edit, rebuilds the map (analysis,\n"
    "      placing and cache file, background picture) and prints one line per preset,\n"
    "      \"ID TYPE X Y NAME\", then \"lock=N\" (the process lock at the end) and \"ID=VALUE\" for\n"
    "      each --set, read back from the instrument after the build.\n"
    "      --weights: the weights of the feature vector's parts (default 1,10,7,2).\n"
    "      --stop-after-step N: stops as a Cancel during step N does (0 analysis, 1 placing,\n"
    "      2 background, 3 completed).\n"
    "  positions --data DIR\n"
    "      Prints the cache file as read: \"ID TYPE X Y FLAG FLAG NAME AUTHOR\".\n"
    "  features --data DIR\n"
    "      Prints each preset's id and feature vector: \"ID V1 V2 ...\".\n"
    "  fixture --data DIR --presets N\n"
    "      Writes N presets (0 to 9999) into a library without presets, through the plug-in's\n"
    "      own save path: bank \"Fixture\", sub-banks named after the twelve instrument types\n"
    "      (Other, Pads, Bass, Leads, EFX, FM, Brass, Percussion, Arpeggio, Velmora, Guitar,\n"
    "      Keyboards); preset k (from 0) goes to sub-bank k mod 12 under the name \"PresetK\" (K:\n"
    "      k in four digits) and holds the default programme with parameter 24 set to\n"
    "      (k + 1) / (N + 1) and parameter 25 to ((7 k) mod N + 1) / (N + 1).\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments.\n";

constexpr std::array<const char*, kInstrumentTypeCount> kFixtureSubBanks = {
    "Other", "Pads",     "Bass",    "Leads",  "EFX",    "FM",
    "Brass", "Percussion", "Arpeggio", "Velmora", "Guitar", "Keyboards"};
constexpr const char* kFixtureBank = "Fixture";
constexpr int kFixtureMostPresets = 9999;
constexpr int kFixtureFirstParameter = 24;
constexpr int kFixtureSecondParameter = 25;
constexpr int kFixtureStride = 7;
constexpr int kLastStep = static_cast<int>(MapBuilderJob::kSteps.size()) - 1;
constexpr int kWeightCount = 4;

const BuildIdentity kInstrument{('K' << 24) | ('O' << 16) | ('R' << 8) | 'V', true, "Korvanav2"};

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == static_cast<VstInt32>(HostOpcode::Version) ? kVstVersion : 0;
}

// The shortest text that reads back as the same float, with a decimal point.
std::string number(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

template <class Number>
bool parseWhole(const std::string& text, Number& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == last;
}

// A cancel request as the user would make it, during the step the tool should end with.
class StopAfterStep : public UiService::Progress {
 public:
  explicit StopAfterStep(int lastStep) : lastStep_(lastStep) {}
  void setProgress(double) override { ++stepsStarted_; }
  void setStatus(const std::string&) override {}
  bool shouldStop() const override { return lastStep_ >= 0 && stepsStarted_ > lastStep_; }

 private:
  const int lastStep_;
  int stepsStarted_ = 0;
};

struct PluginDeleter {
  void operator()(AudioEffectX* effect) const { delete effect; }
};

int subBankIndex(CKorvanav& plugin, int64_t bank, const char* name) {
  for (int64_t j = 0; j < plugin.GetNbrBanque(bank); ++j) {
    if (std::string(plugin.LectureNomBanque(bank, j)) == name) return static_cast<int>(j);
  }
  return -1;
}

}  // namespace

int SoundMapTool::usageError(const std::string& argument, const std::string& why) {
  err_ << "korvana-soundmap: bad argument '" << argument << "': " << why << " (see korvana-soundmap --help)\n";
  return kUsage;
}

int SoundMapTool::parseOptions(const std::string& command, const std::vector<std::string>& arguments,
                               Options& options) {
  const bool build = command == "build";
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    const std::string value = hasValue ? arguments[i + 1] : std::string();
    if (option != "--data" && option != "--presets" && !build) {
      return usageError(option, "not an option of " + command);
    }
    if (option == "--data" || option == "--weights" || option == "--set" || option == "--stop-after-step" ||
        option == "--presets") {
      if (!hasValue) return usageError(option, "a value must follow");
      ++i;
    }
    if (option == "--data") {
      if (value.empty()) return usageError(option, "the data folder must be named");
      options.data = value;
    } else if (option == "--presets" && command == "fixture") {
      if (!parseWhole(value, options.presets) || options.presets < 0 || options.presets > kFixtureMostPresets)
        return usageError(option + " " + value, "a count from 0 to 9999 expected");
    } else if (option == "--weights") {
      size_t start = 0;
      for (int w = 0; w < kWeightCount; ++w) {
        const size_t end = w + 1 < kWeightCount ? value.find(',', start) : value.size();
        float weight = 0.0f;
        if (end == std::string::npos || !parseWhole(value.substr(start, end - start), weight) ||
            !(weight >= 0.0f && weight <= 1e6f))
          return usageError(option + " " + value, "four weights INST,ATT,PAR,MATX from 0 expected");
        options.weights[w] = weight;
        start = end + 1;
      }
      options.weightsGiven = true;
    } else if (option == "--set") {
      const size_t equals = value.find('=');
      Setting setting;
      if (equals == std::string::npos || !parseWhole(value.substr(0, equals), setting.id) ||
          !Parametres::isValidId(setting.id) || !parseWhole(value.substr(equals + 1), setting.value) ||
          !std::isfinite(setting.value))
        return usageError(option + " " + value, "ID=VALUE expected, ID from 0 to 264");
      options.settings.push_back(setting);
    } else if (option == "--stop-after-step") {
      if (!parseWhole(value, options.stopAfterStep) || options.stopAfterStep < 0 || options.stopAfterStep > kLastStep)
        return usageError(option + " " + value, "a step from 0 to 3 expected");
    } else {
      return usageError(option, "not an option of " + command);
    }
  }
  if (options.data.empty()) return usageError(command, "--data DIR is required");
  if (command == "fixture" && options.presets < 0) return usageError(command, "--presets N is required");
  return kOk;
}

int SoundMapTool::run(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      out_ << kHelp;
      return kOk;
    }
  }
  if (arguments.empty()) return usageError("", "a command is required: build, positions, features or fixture");
  const std::string& command = arguments[0];
  if (command != "build" && command != "positions" && command != "features" && command != "fixture")
    return usageError(command, "not a command: build, positions, features or fixture");
  Options options;
  if (const int parsed = parseOptions(command, arguments, options); parsed != kOk) return parsed;

  setenv(DataFolder::kOverrideVariable, options.data.c_str(), 1);
  if (!DataFolder::ensureExists()) {
    err_ << "korvana-soundmap: cannot make the data folder " << options.data << "; name a folder you can write\n";
    return kFailure;
  }
  const std::unique_ptr<AudioEffectX, PluginDeleter> effect(CKorvanav::createEffectInstance(&hostCallback, kInstrument));
  auto* plugin = dynamic_cast<CKorvanav*>(effect.get());
  if (plugin == nullptr) {
    err_ << "korvana-soundmap: the plug-in could not be made; rebuild the project\n";
    return kFailure;
  }
  if (command == "build") return build(*plugin, options);
  if (command == "positions") return positions(*plugin);
  if (command == "features") return features(*plugin);
  return fixture(*plugin, options.presets);
}

int SoundMapTool::build(CKorvanav& plugin, const Options& options) {
  ISoundMapSupport& support = plugin;
  if (options.weightsGiven) {
    for (int w = 0; w < kWeightCount; ++w) CPresetCache::sWeights[static_cast<size_t>(w)] = options.weights[w];
  }
  for (const Setting& setting : options.settings) support.setParameterValue(setting.id, nullptr, setting.value);

  MapBuilderJob job(support);
  StopAfterStep progress(options.stopAfterStep);
  job.run(progress);

  for (const CPresetCacheEntry& entry : job.cache().entries()) {
    out_ << entry.id << ' ' << entry.instrument << ' ' << number(entry.x) << ' ' << number(entry.y) << ' '
         << entry.name << '\n';
  }
  out_ << "lock=" << support.getProcessLock()->load() << '\n';
  for (const Setting& setting : options.settings) {
    out_ << setting.id << '=' << number(support.getParameterValue(setting.id, nullptr)) << '\n';
  }
  for (const std::string& file : job.unwrittenFiles()) {
    err_ << "korvana-soundmap: could not write " << (DataFolder::path() / file).string()
         << "; check that its folder exists and can be written\n";
  }
  return job.unwrittenFiles().empty() ? kOk : kFailure;
}

int SoundMapTool::positions(CKorvanav& plugin) {
  ISoundMapSupport& support = plugin;
  const std::string path = support.getDefPresetCacheFName();
  if (!std::filesystem::is_regular_file(DataFolder::path() / path)) {
    err_ << "korvana-soundmap: no " << path << " in " << DataFolder::path().string()
         << "; run korvana-soundmap build first\n";
    return kFailure;
  }
  CPresetCache cache;
  cache.loadCache(path.c_str(), support.getPluginSpecific());
  for (const CPresetCacheEntry& entry : cache.entries()) {
    out_ << entry.id << ' ' << entry.instrument << ' ' << number(entry.x) << ' ' << number(entry.y) << ' '
         << static_cast<int>(entry.firstFlag) << ' ' << static_cast<int>(entry.secondFlag) << ' ' << entry.name
         << ' ' << entry.author << '\n';
  }
  return kOk;
}

int SoundMapTool::features(CKorvanav& plugin) {
  CPresetCache cache;
  std::vector<std::vector<float>> vectors;
  cache.buildCache(&plugin, vectors);
  for (size_t k = 0; k < vectors.size(); ++k) {
    out_ << cache.entries()[k].id;
    for (float value : vectors[k]) out_ << ' ' << number(value);
    out_ << '\n';
  }
  return kOk;
}

int SoundMapTool::fixture(CKorvanav& plugin, int presets) {
  ISoundMapSupport& support = plugin;
  if (support.getNextPresetID(-1) >= 0) {
    err_ << "korvana-soundmap: the library in " << DataFolder::path().string()
         << " already holds presets; give fixture an empty data folder\n";
    return kFailure;
  }
  const float steps = static_cast<float>(presets + 1);
  for (int k = 0; k < presets; ++k) {
    const int type = k % kInstrumentTypeCount;
    support.setParameterValue(kFixtureFirstParameter, nullptr, static_cast<float>(k + 1) / steps);
    support.setParameterValue(kFixtureSecondParameter, nullptr,
                              static_cast<float>((kFixtureStride * k) % presets + 1) / steps);
    long created = 0;
    if (k == 0) {
      created = plugin.NewFichier();
    } else if (k < kInstrumentTypeCount) {
      created = plugin.NewBanque(plugin.GetIndiceFichier());
    } else {
      const int64_t bank = plugin.GetIndiceFichier();
      created = plugin.NewInstrument(bank, subBankIndex(plugin, bank, kFixtureSubBanks[static_cast<size_t>(type)]));
    }
    char name[24];  // "Preset" and any int
    std::snprintf(name, sizeof name, "Preset%04d", k);
    plugin.SetNouveauxNoms(kFixtureBank, kFixtureSubBanks[static_cast<size_t>(type)], name);
    if (created != 0 || plugin.WriteModularParameter() != 0) {
      err_ << "korvana-soundmap: preset " << k << " could not be written into " << DataFolder::path().string()
           << "; check that the folder can be written\n";
      return kFailure;
    }
  }
  out_ << "wrote " << presets << " presets\n";
  return kOk;
}
