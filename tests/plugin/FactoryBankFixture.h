#pragma once
// The factory bank kept with the sources (presets/factory/Factory), the table of its presets with
// how each is played, and a fixture that lays the bank out in a test's data folder and plays its
// presets through the plug-in object.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plugin/ConversionUnites.h"
#include "presets/BankInstaller.h"
#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"

inline constexpr const char* kFactoryFolder = KORVANA_SOURCE_DIR "/presets/factory/Factory";
inline constexpr double kSampleRate = 44100.0;
inline constexpr int64_t kBlock = 512;
inline constexpr unsigned char kNoteOn = 0x90;
inline constexpr unsigned char kNoteOff = 0x80;
inline constexpr int kFactoryBank = 0;

// How a preset is checked: a pitched sound must play in tune; a sequence runs while its keys are
// held and must stop with them.
enum class Kind { Pitched, Unpitched, Sequence };

// What its loudness is measured over: a chord held; a chord held for two bars while the sequencer
// plays its pattern; the chord's keys struck one after another in eighth notes; for an effect, an
// input through the effect build.
enum class Phrase { Chord, Sequence, Strikes, Input };

struct FactoryPreset {
  const char* subBank;
  const char* name;
  Kind kind;
  int transpose;  // semitones between the key played and the pitch heard
  Phrase phrase;
};

inline const FactoryPreset kFactoryPresets[] = {
    {"Bass", "Deep_Bass", Kind::Pitched, -12, Phrase::Chord},
    {"Bass", "Pluck_Bass", Kind::Pitched, -12, Phrase::Chord},
    {"Bass", "Rubber_Bass", Kind::Pitched, -12, Phrase::Chord},
    {"Bass", "Sub_Bass", Kind::Pitched, -12, Phrase::Chord},
    {"Brass", "Brass_Section", Kind::Pitched, 0, Phrase::Chord},
    {"Brass", "Muted_Trumpet", Kind::Pitched, 0, Phrase::Chord},
    {"Brass", "Solo_Horn", Kind::Pitched, 0, Phrase::Chord},
    {"Brass", "Synth_Brass", Kind::Pitched, 0, Phrase::Chord},
    {"EFX", "Ambient_Echo", Kind::Pitched, 0, Phrase::Input},
    {"EFX", "Auto_Wah", Kind::Pitched, 0, Phrase::Input},
    {"EFX", "Random_Filter", Kind::Pitched, 0, Phrase::Input},
    {"EFX", "Ring_Input", Kind::Pitched, 0, Phrase::Input},
    {"FM", "FM_Bass", Kind::Pitched, -12, Phrase::Chord},
    {"FM", "FM_Bell", Kind::Unpitched, 0, Phrase::Chord},
    {"FM", "FM_Clang", Kind::Unpitched, 0, Phrase::Chord},
    {"FM", "FM_Tines", Kind::Pitched, 0, Phrase::Chord},
    {"Guitars", "Clean_Electric", Kind::Pitched, 0, Phrase::Chord},
    {"Guitars", "Muted_Funk", Kind::Pitched, 0, Phrase::Chord},
    {"Guitars", "Nylon_Pluck", Kind::Pitched, 0, Phrase::Chord},
    {"Guitars", "Twelve_String", Kind::Pitched, 0, Phrase::Chord},
    {"Keyboards", "Drawbar_Organ", Kind::Pitched, 0, Phrase::Chord},
    {"Keyboards", "Funky_Clav", Kind::Pitched, 0, Phrase::Chord},
    {"Keyboards", "Harpsichord", Kind::Pitched, 0, Phrase::Chord},
    {"Keyboards", "Soft_EPiano", Kind::Pitched, 0, Phrase::Chord},
    {"Leads", "Saw_Lead", Kind::Pitched, 0, Phrase::Chord},
    {"Leads", "Square_Lead", Kind::Pitched, 0, Phrase::Chord},
    {"Leads", "Sync_Lead", Kind::Pitched, 0, Phrase::Chord},
    {"Leads", "Whistle_Lead", Kind::Pitched, 12, Phrase::Chord},
    {"Pads", "Analog_Pad", Kind::Pitched, -12, Phrase::Chord},
    {"Pads", "Choir_Pad", Kind::Pitched, 0, Phrase::Chord},
    {"Pads", "Glass_Pad", Kind::Pitched, 0, Phrase::Chord},
    {"Pads", "Sweep_Pad", Kind::Pitched, 0, Phrase::Chord},
    {"Percussive", "Marimba", Kind::Pitched, 0, Phrase::Strikes},
    {"Percussive", "Metal_Hat", Kind::Unpitched, 0, Phrase::Strikes},
    {"Percussive", "Snare_Drum", Kind::Unpitched, 0, Phrase::Strikes},
    {"Percussive", "Tom_Drum", Kind::Unpitched, 0, Phrase::Strikes},
    {"Sequences", "Acid_Line", Kind::Sequence, 0, Phrase::Sequence},
    {"Sequences", "Arp_Bells", Kind::Sequence, 0, Phrase::Sequence},
    {"Sequences", "Gated_Pad", Kind::Sequence, 0, Phrase::Sequence},
    {"Sequences", "Random_Steps", Kind::Sequence, 0, Phrase::Sequence},
    {"Velmora", "Pizzicato", Kind::Pitched, 0, Phrase::Chord},
    {"Velmora", "Solo_Cello", Kind::Pitched, -12, Phrase::Chord},
    {"Velmora", "String_Ensemble", Kind::Pitched, 0, Phrase::Chord},
    {"Velmora", "Tape_Strings", Kind::Pitched, 0, Phrase::Chord},
};

inline const BankInstaller::Bank& factoryBank() {
  static const BankInstaller::Bank bank = [] {
    BankInstaller::Bank read;
    std::string error;
    EXPECT_TRUE(BankInstaller::read(kFactoryFolder, read, error)) << error;
    return read;
  }();
  return bank;
}

inline std::string fileText(const std::string& subBank, const std::string& preset) {
  std::ifstream in(std::string(kFactoryFolder) + "/" + subBank + "/" + preset + BankInstaller::kPresetExtension);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A data folder holding the factory bank as the installer leaves it. The tests of the bank
// install it as presetlib does; those of single presets write the same folders directly, which
// spares them the disk syncs of a real installation.
class FactoryFixture : public CKorvanavFixture {
 protected:
  void SetUp() override {
    CKorvanavFixture::SetUp();
    if (installs()) {
      PresetTree tree(nullptr);
      std::string name;
      ASSERT_EQ(BankInstaller::install(tree, factoryBank(), name), 0);
      ASSERT_EQ(name, "Factory");
    } else {
      layOut();
    }
  }
  virtual bool installs() const { return false; }

  void layOut() const {
    const std::filesystem::path bank = dataFolder.path() / "save" / "P0";
    write(bank / "NomPreset", "Factory FACTORY");
    const auto& subBanks = factoryBank().subBanks;
    for (size_t j = 0; j < subBanks.size(); ++j) {
      const std::filesystem::path subBank = bank / ("B" + std::to_string(j));
      write(subBank / "NomBanque", subBanks[j].name);
      for (size_t k = 0; k < subBanks[j].presets.size(); ++k) {
        const std::filesystem::path preset = subBank / ("I" + std::to_string(k));
        write(preset / "NomInstrument", subBanks[j].presets[k].name);
        write(preset / "Parametres", subBanks[j].presets[k].text);
      }
    }
  }
  static void write(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  // Indices of a preset in the installed bank, which keeps the readable form's order.
  static std::pair<int, int> place(const std::string& subBank, const std::string& preset) {
    const auto& subBanks = factoryBank().subBanks;
    for (size_t j = 0; j < subBanks.size(); ++j) {
      if (subBanks[j].name != subBank) continue;
      for (size_t k = 0; k < subBanks[j].presets.size(); ++k)
        if (subBanks[j].presets[k].name == preset) return {static_cast<int>(j), static_cast<int>(k)};
    }
    ADD_FAILURE() << subBank << "/" << preset << " is not in the bank";
    return {0, 0};
  }

  // Loads the preset and renders a few blocks, in which the load reaches the engine (after the
  // fade of whatever was still sounding) before anything is measured.
  void load(const FactoryPreset& preset) {
    const auto [subBank, index] = place(preset.subBank, preset.name);
    ASSERT_EQ(plugin->SetIndicePreset(kFactoryBank, subBank, index), 0) << preset.name;
    render(kSettle, kBlock);
  }
  static constexpr int64_t kSettle = 2048;

  Stereo play(const std::vector<TimedEvent>& events, double seconds) {
    return render(static_cast<int64_t>(seconds * kSampleRate), kBlock, events);
  }

  // How long the preset may sound after its last note: the slower envelope's release (the
  // envelopes fall toward a target beyond zero and end within 2.4 time constants), then the
  // echoes until they are 60 dB down, then the reverb's own tail.
  double tailLimitSeconds() {
    using namespace ParamId;
    using namespace ConversionUnites;
    constexpr double kEnvelopeEnd = 2.4;
    constexpr double kReverbTail = 2.5;
    constexpr double kTempo = 120.0;
    constexpr double kQuiet = 0.001;
    auto value = [this](int id) { return plugin->getParameter(id); };
    double seconds = kEnvelopeEnd *
                     std::max(ParamToEnvRelease(value(RELEASE_ENVELOPPE1)), ParamToEnvRelease(value(RELEASE_ENVELOPPE2))) / 1000.0;
    const bool effects = value(TRAPPE_EFFETS) >= 0.5f;
    if (effects && value(DRY_WET_DELAY) != 0.0f) {
      double longest = 0.0;
      for (int id : {TIME_LEFT_DELAY, TIME_RIGHT_DELAY}) {
        const int64_t synchro = ParamToSyncLfo(value(id));
        const double beat = 60.0 / kTempo;
        longest = std::max(longest, value(SYNCHRO_DELAY) >= 0.5f ? (synchro > 0 ? beat * synchro : beat / -synchro)
                                                                  : ParamToDelaiMs(value(id)) / 1000.0);
      }
      const double feedback = std::max(value(FEEDBACK_LEFT_DELAY), value(FEEDBACK_RIGHT_DELAY));
      seconds += longest * (feedback > 0.0 ? std::ceil(std::log(kQuiet) / std::log(feedback)) + 1.0 : 1.0);
    }
    if (value(AMOUNT_LEFT_REVERB) != 0.0f || value(AMOUNT_RIGHT_REVERB) != 0.0f) seconds += kReverbTail;
    return seconds;
  }
};

inline std::string presetName(const ::testing::TestParamInfo<FactoryPreset>& info) { return info.param.name; }

inline void PrintTo(const FactoryPreset& preset, std::ostream* out) { *out << preset.subBank << "/" << preset.name; }
