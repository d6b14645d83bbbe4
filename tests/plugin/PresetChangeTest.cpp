// Preset changes as a musician hears them, on the factory bank installed into the test's data
// folder: every program change lands at the address that bank select, sub-bank select and program
// number give; a load makes no sound of its own, fades what it cuts instead of clicking, and
// leaves the same state whatever played before it, a fresh instance's start included.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plugin/CablePanneau.h"
#include "presets/BankInstaller.h"
#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/SignalAnalysis.h"

namespace preset_change_test {

using namespace SignalAnalysis;

constexpr const char* kFactoryFolder = KORVANA_SOURCE_DIR "/presets/factory/Factory";
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kBankSelect = 0;
constexpr unsigned char kSubBankSelect = 32;
constexpr int64_t kBlock = 512;
constexpr double kSampleRate = 44100.0;
// Host blocks of whole engine blocks: a load applied at a block's start then restarts the engine
// on the same sample in every render, which sample-exact comparisons need.
constexpr int64_t kEngineAlignedBlock = 10 * CKorvana::kTailleBloc;

int64_t frames(double seconds) { return static_cast<int64_t>(seconds * kSampleRate); }

// One preset of the installed bank, by its place and its names.
struct Address {
  int subBank;
  int preset;
  std::string subBankName;
  std::string presetName;
};

// The plug-in object, counting what it tells the editor of a new selection.
class CountingSelections : public CKorvanav {
 public:
  using CKorvanav::CKorvanav;
  void programChanged() override {
    ++changes;
    CKorvanav::programChanged();
  }
  std::atomic<int> changes{0};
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
  static void add(std::vector<TimedEvent>& events, const std::vector<TimedEvent>& more) {
    events.insert(events.end(), more.begin(), more.end());
  }
  static std::vector<TimedEvent> chord(int64_t frame, unsigned char status) {
    const auto velocity = static_cast<unsigned char>(status == kNoteOn ? 100 : 0);
    std::vector<TimedEvent> notes;
    for (unsigned char key : {48, 55, 60, 64}) notes.push_back({frame, status, key, velocity});
    return notes;
  }

  // The largest step between two neighbouring samples of either channel in [from, to).
  static double largestStep(const Stereo& out, int64_t from, int64_t to) {
    double largest = 0.0;
    for (const std::vector<float>* channel : {&out.left, &out.right}) {
      for (int64_t i = std::max<int64_t>(from, 1); i < to; ++i) {
        const auto at = static_cast<size_t>(i);
        largest = std::max(largest, static_cast<double>(std::fabs((*channel)[at] - (*channel)[at - 1])));
      }
    }
    return largest;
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

// Each preset loaded after several others, with no note and no input: a load is no musical event.
TEST_F(PresetChangeTest, NoPresetLoadedAfterAnotherMakesASound) {
  const std::vector<Address> all = addresses();
  const int64_t n = static_cast<int64_t>(all.size());
  constexpr int64_t kApart = 4410;  // 0.1 s between two loads
  for (const BuildIdentity* identity : {&kInstrumentIdentity, &kEffectIdentity}) {
    create(*identity);
    // Every preset as the one loaded before and as the one loaded after, next to a spread of others.
    std::vector<int64_t> order;
    for (int64_t step : {1, 7, 19}) {
      for (int64_t i = 0; i < n; ++i) order.insert(order.end(), {i, (i + step) % n});
    }
    std::vector<TimedEvent> events;
    for (size_t k = 0; k < order.size(); ++k) add(events, select(static_cast<int64_t>(k) * kApart, all[static_cast<size_t>(order[k])]));
    const Stereo out = render(static_cast<int64_t>(order.size()) * kApart, kBlock, events);
    for (size_t k = 1; k < order.size(); ++k) {
      const Address& before = all[static_cast<size_t>(order[k - 1])];
      const Address& after = all[static_cast<size_t>(order[k])];
      // From the block that takes the earlier load to the one that takes the next.
      const auto from = static_cast<size_t>((static_cast<int64_t>(k) - 1) * kApart / kBlock * kBlock);
      const std::span<const float> left = std::span<const float>(out.left).subspan(from, 2 * kApart);
      const std::span<const float> right = std::span<const float>(out.right).subspan(from, 2 * kApart);
      EXPECT_LT(EnDb(std::max(Crete(left), Crete(right))), -90.0)
          << identity->effectName << ": " << before.presetName << " then " << after.presetName;
    }
  }
}

// A chord held while the preset changes four times, struck again after each change: every load
// releases it (the rule of a programme apply), fading what sounded over a few milliseconds, and
// the last chord ends with its release. The effect build does the same with its input playing.
// No step at a change is larger than three times the largest the sound makes by itself just
// before the change or just after its fades.
TEST_F(PresetChangeTest, ChangesFadeWhatTheyCutAndLeaveNoNoteHanging) {
  const std::vector<Address> all = addresses();
  constexpr int64_t kHeld = 13230;  // 0.3 s of each preset
  const int64_t lastOff = 5 * kHeld;
  for (const BuildIdentity* identity : {&kInstrumentIdentity, &kEffectIdentity}) {
    create(*identity);
    std::vector<int64_t> changes;
    std::vector<TimedEvent> events = chord(0, kNoteOn);
    for (int64_t c = 1; c <= 4; ++c) {
      // Changes land anywhere in the host's and the engine's blocks.
      const int64_t at = c * kHeld + 37 * c;
      changes.push_back(at);
      add(events, select(at, all[static_cast<size_t>(c * 9) % all.size()]));
      add(events, chord(at + frames(0.05), kNoteOn));
    }
    add(events, chord(lastOff, kNoteOff));
    const std::vector<float> input = sine(220.0, 0.5, lastOff);
    const Stereo out = render(lastOff + frames(6.0), kBlock, events, input);
    for (int64_t at : changes) {
      // The load takes effect with the host block that holds the change.
      const int64_t start = at / kBlock * kBlock;
      const double own = std::max(largestStep(out, start - frames(0.01), start),
                                  largestStep(out, start + frames(0.015), start + frames(0.025)));
      EXPECT_LE(largestStep(out, start, start + frames(0.015)), std::max(3.0 * own, 1e-4))
          << identity->effectName << ": change at frame " << at;
    }
    EXPECT_LT(peakDb(out.left, out.right, static_cast<size_t>(lastOff + frames(5.0))), -80.0)
        << identity->effectName << ": still sounding 5 s after the last chord";
  }
}

// Two and three program changes a couple of milliseconds apart in one host block, offline, while a
// chord sounds: the output fades out once before the last of them is loaded, with no step larger
// than three times the largest the sound makes by itself.
TEST_F(PresetChangeTest, ChangesCrowdedIntoOneBlockFadeWhatTheyCut) {
  const std::vector<Address> all = addresses();
  const auto named = [&](const std::string& name) {
    return *std::find_if(all.begin(), all.end(), [&](const Address& a) { return a.presetName == name; });
  };
  const Address targets[] = {named("Choir_Pad"), named("Brass_Section"), named("String_Ensemble")};
  constexpr int64_t kApart = 92;
  const int64_t first = frames(1.0) / kBlock * kBlock + 68;
  const int64_t start = first / kBlock * kBlock;  // the block that takes the loads
  for (int count : {2, 3}) {
    create();
    std::vector<TimedEvent> events = select(0, named("Deep_Bass"));
    add(events, chord(frames(0.05), kNoteOn));
    for (int c = 0; c < count; ++c) add(events, select(first + c * kApart, targets[c]));
    const Stereo out = render(first + frames(0.1), kBlock, events);
    const double own = std::max(largestStep(out, start - frames(0.01), start),
                                largestStep(out, start + frames(0.015), start + frames(0.025)));
    EXPECT_LE(largestStep(out, start, start + frames(0.015)), std::max(3.0 * own, 1e-4)) << count << " changes";
    EXPECT_EQ(programmeNames()[2], targets[count - 1].presetName) << count << " changes";
  }
}

// A fresh instance's start preset sounds exactly as the same preset loaded by program change:
// the same notes (and, in the effect build, the same input) give the same samples.
TEST_F(PresetChangeTest, AFreshStartSoundsAsTheStartPresetLoadedByProgramChange) {
  const std::vector<TimedEvent> notes = {{frames(0.1), kNoteOn, 60, 100}, {frames(0.1), kNoteOn, 67, 90},
                                         {frames(0.6), kNoteOff, 60, 0}, {frames(0.9), kNoteOff, 67, 0}};
  const int64_t length = frames(2.0);
  const std::vector<float> input = sine(330.0, 0.4, length);
  for (const BuildIdentity* identity : {&kInstrumentIdentity, &kEffectIdentity}) {
    SCOPED_TRACE(identity->effectName);
    create(*identity);
    const std::vector<TimedEvent> backToStart = {
        {0, kController, kBankSelect, static_cast<unsigned char>(plugin->GetIndiceFichier() + 1)},
        {0, kController, kSubBankSelect, static_cast<unsigned char>(plugin->GetIndiceBanque() + 1)},
        {0, kProgramChange, static_cast<unsigned char>(plugin->GetIndiceInstrument()), 0}};
    const Stereo fresh = render(length, kEngineAlignedBlock, notes, input);
    ASSERT_GT(Crete(std::span<const float>(fresh.left)), 0.01f) << "the start preset sounds";

    create(*identity);
    // Elsewhere first, with a note and input, until it has died away; then back.
    std::vector<TimedEvent> elsewhere = select(0, addresses().front());
    add(elsewhere, {{100, kNoteOn, 50, 100}, {frames(0.2), kNoteOff, 50, 0}});
    render(30 * kEngineAlignedBlock, kEngineAlignedBlock, elsewhere, input);
    for (int wait = 0; wait < 1000; ++wait) {
      const Stereo tail = render(kEngineAlignedBlock, kEngineAlignedBlock);
      if (peakDb(tail.left, tail.right) < -120.0) break;
    }
    std::vector<TimedEvent> events = backToStart;
    add(events, notes);
    const Stereo loaded = render(length, kEngineAlignedBlock, events, input);
    for (int64_t i = 0; i < length; ++i) {
      const auto at = static_cast<size_t>(i);
      ASSERT_EQ(loaded.left[at], fresh.left[at]) << "frame " << i;
      ASSERT_EQ(loaded.right[at], fresh.right[at]) << "frame " << i;
    }
  }
}

// Every preset, loaded after one preset and after another while each of them sounds, plays the
// same notes and input to the same samples: nothing of what played before a load decides how the
// preset sounds, but what a load keeps on purpose, the key a glide starts from and the sequencer's
// step and random order. So each side starts from a fresh instance, plays the same chord before
// the load, and the presets before are none of those that play the sequencer.
TEST_F(PresetChangeTest, APresetSoundsTheSameWhateverWasLoadedBeforeIt) {
  const std::vector<Address> all = addresses();
  const int64_t played = 20 * kEngineAlignedBlock;
  const std::vector<float> input = sine(330.0, 0.4, 2 * played);
  std::vector<TimedEvent> notes = chord(frames(0.05), kNoteOn);
  add(notes, chord(frames(0.2), kNoteOff));
  const auto nextBefore = [&](size_t after) {
    size_t k = (after + 1) % all.size();
    while (all[k].subBankName == "Sequences") k = (k + 1) % all.size();
    return k;
  };
  for (const BuildIdentity* identity : {&kInstrumentIdentity, &kEffectIdentity}) {
    for (size_t p = 0; p < all.size(); ++p) {
      std::vector<Stereo> renders;
      for (size_t before : {nextBefore(p), nextBefore(nextBefore(p))}) {
        create(*identity);
        // The preset before sounds at the change: the change fades it out, the same time each way.
        std::vector<TimedEvent> events = select(0, all[before]);
        add(events, chord(0, kNoteOn));
        render(played, kEngineAlignedBlock, events, input);
        events = select(0, all[p]);
        add(events, notes);
        renders.push_back(render(played, kEngineAlignedBlock, events, input));
      }
      SCOPED_TRACE(std::string(identity->effectName) + ": " + all[p].presetName);
      // What the change faded out differs; from the restart on, nothing may.
      const auto restarted = [](const std::vector<float>& channel) {
        return std::vector<float>(channel.begin() + frames(0.01), channel.end());
      };
      ASSERT_GT(Crete(restarted(renders[0].left)), 0.0f) << "the preset sounds";
      EXPECT_EQ(restarted(renders[0].left), restarted(renders[1].left));
      EXPECT_EQ(restarted(renders[0].right), restarted(renders[1].right));
    }
  }
}

// Bank and sub-bank selects that change the selection tell the editor; a program change that
// loads a preset too, and one beyond the last preset of the sub-bank loads the last one, again
// each time it comes. Repeating any other selection does nothing.
TEST_F(PresetChangeTest, SelectionsTellTheEditorAndAProgramBeyondTheLastLoadsTheLastAgain) {
  auto counting = std::make_unique<CountingSelections>(&CKorvanavTestHost::callback, kInstrumentIdentity);
  CountingSelections& counted = *counting;
  plugin = std::move(counting);
  plugin->resume();
  struct Step {
    TimedEvent event;
    int changes;
    const char* preset;  // the preset loaded after it
  };
  const Step steps[] = {
      {{0, kController, kBankSelect, 1}, 1, "Analog_Pad"},  // the Factory bank
      {{0, kController, kBankSelect, 1}, 0, "Analog_Pad"},
      {{0, kController, kSubBankSelect, 2}, 1, "Analog_Pad"},  // its Brass sub-bank
      {{0, kController, kSubBankSelect, 2}, 0, "Analog_Pad"},
      {{0, kProgramChange, 9, 0}, 1, "Synth_Brass"},  // beyond the last of four
      {{0, kProgramChange, 9, 0}, 1, "Synth_Brass"},
      {{0, kProgramChange, 1, 0}, 1, "Muted_Trumpet"},
      {{0, kProgramChange, 1, 0}, 0, "Muted_Trumpet"},
  };
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& step = steps[k];
    const int before = counted.changes;
    render(kBlock, kBlock, {step.event});
    EXPECT_EQ(counted.changes - before, step.changes) << "step " << k;
    EXPECT_EQ(programmeNames()[2], step.preset) << "step " << k;
  }
}

// The first note after a glide preset is loaded glides from the key played before the load, an
// octave and a third above here; on a fresh instance, where no key has been played, it starts on
// its own key. Its pitch is measured in short windows over its first 30 ms.
TEST_F(PresetChangeTest, TheFirstNoteAfterLoadingAGlidePresetGlidesFromTheKeyPlayedBefore) {
  struct Row {
    const char* preset;
    int transpose;  // semitones between the key and the pitch heard
  };
  constexpr unsigned char kKey = 60;
  constexpr unsigned char kKeyAbove = kKey + 15;
  constexpr size_t kWindow = 512;
  const int64_t note = frames(1.0);
  for (const Row row : {Row{"Solo_Horn", 0}, Row{"Whistle_Lead", 12}, Row{"Rubber_Bass", -12}}) {
    const std::vector<Address> all = addresses();
    const auto address = std::find_if(all.begin(), all.end(), [&](const Address& a) { return a.presetName == row.preset; });
    ASSERT_NE(address, all.end()) << row.preset;
    const double pitch = 440.0 * std::pow(2.0, (kKey + row.transpose - 69) / 12.0);
    for (const bool keyBefore : {false, true}) {
      SCOPED_TRACE(std::string(row.preset) + (keyBefore ? ", after a key above" : ", on a fresh instance"));
      create();
      std::vector<TimedEvent> events;
      if (keyBefore) events = {{frames(0.05), kNoteOn, kKeyAbove, 100}, {frames(0.3), kNoteOff, kKeyAbove, 0}};
      add(events, select(frames(0.5), *address));
      events.push_back({note, kNoteOn, kKey, 100});
      const Stereo out = render(note + frames(0.1), kBlock, events);
      std::vector<double> semitones;
      for (double ms : {2.0, 10.0, 18.0}) {
        const double f = FrequenceFenetre(out.left, kSampleRate, static_cast<size_t>(note + frames(ms / 1000.0)), kWindow,
                                          pitch / 1.5, pitch * 3.0);
        ASSERT_GT(f, 0.0) << ms << " ms";
        semitones.push_back(12.0 * std::log2(f / pitch));
      }
      if (keyBefore) {
        EXPECT_GT(semitones.front(), (kKeyAbove - kKey) / 2.0);
      } else {
        for (double s : semitones) EXPECT_NEAR(s, 0.0, 1.5);
      }
    }
  }
}

// A sequence running while its key is held goes on from its step when the host sets a new sample
// rate around a stop and a start of processing; a load then stops it where it was, on that step.
TEST_F(PresetChangeTest, TheSequencersStepSurvivesASampleRateChangeAndALoad) {
  const std::vector<Address> all = addresses();
  const auto named = [&](const std::string& name) {
    return *std::find_if(all.begin(), all.end(), [&](const Address& a) { return a.presetName == name; });
  };
  // The first step lit on the editor's lamps, -1 when none is.
  const auto litStep = [&] {
    for (int step = 0; step < 16; ++step)
      if (plugin->GetEtatLed(CablePanneau::kFirstStepLamp + step) != 0) return step;
    return -1;
  };
  create();
  host.setTempo(120.0);
  // Eighth notes: the first step on the key, then one every 250 ms.
  std::vector<TimedEvent> events = select(0, named("Arp_Bells"));
  events.push_back({frames(0.05), kNoteOn, 60, 100});
  render(frames(0.65), kBlock, events);
  ASSERT_EQ(litStep(), 2);

  constexpr double kNewRate = 48000.0;
  plugin->suspend();
  plugin->setSampleRate(static_cast<float>(kNewRate));
  plugin->resume();
  const auto atNewRate = [&](double seconds) { return static_cast<int64_t>(seconds * kNewRate); };
  render(atNewRate(0.1), kBlock);
  EXPECT_EQ(litStep(), 2) << "the sequence did not start over";
  render(atNewRate(0.1), kBlock);
  EXPECT_EQ(litStep(), 3) << "the sequence goes on";

  render(atNewRate(0.5), kBlock, select(0, named("Analog_Pad")));
  EXPECT_EQ(litStep(), 3) << "the load left the step alone";

  // A whole programme from the host (a session's chunk) leaves it alone too, while one step's
  // knob turned with the sequence standing selects that step.
  void* chunk = nullptr;
  const VstInt32 size = plugin->getChunk(&chunk, false);
  std::vector<char> saved(static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size);
  plugin->setChunk(saved.data(), size, false);
  render(atNewRate(0.1), kBlock);
  EXPECT_EQ(litStep(), 3) << "the session's programme left the step alone";
  plugin->setParameter(ParamId::SET_PAS1_SEQUENCEUR + 9, 0.7f);
  render(atNewRate(0.05), kBlock);
  EXPECT_EQ(litStep(), 9) << "the step whose knob was turned";
}

// A library of two presets made here: the same plain voice with one echo each, 3 s late in the
// first and 200 ms late in the second.
class EchoAfterLoadTest : public CKorvanavFixture {
 protected:
  static constexpr double kNearEchoSeconds = 0.2;

  void SetUp() override {
    CKorvanavFixture::SetUp();
    write("save/P0/NomPreset", "Lib");
    write("save/P0/B0/NomBanque", "Echoes");
    preset(0, "Far", "1.0");
    preset(1, "Near", "0.5");
    host.processLevel = kVstProcessLevelOffline;
  }
  void preset(int index, const std::string& name, const std::string& time) {
    const std::string folder = "save/P0/B0/I" + std::to_string(index) + "/";
    write(folder + "NomInstrument", name);
    write(folder + "Parametres", "CHOIX_TRIGG_ENVELOPPES 1.0\nKEYBOARD_HOLD 1.0\nTRAPPE_EFFETS 1.0\nDRY_WET_DELAY 0.5\n"
                                 "FEEDBACK_LEFT_DELAY 0.0\nFEEDBACK_RIGHT_DELAY 0.0\nTIME_LEFT_DELAY " + time +
                                     "\nTIME_RIGHT_DELAY " + time + "\n");
  }
};

// A note played 50 ms after changing from the preset of the long echo to the one of the short
// echo comes back 200 ms later at its own pitch: the echo's time jumped to its new value at the
// load instead of gliding there, which would bend the echo's pitch.
TEST_F(EchoAfterLoadTest, ANotePlayedJustAfterALoadEchoesInTune) {
  create();
  render(frames(0.5), kBlock, {{0, kProgramChange, 0, 0}, {100, kNoteOn, 69, 100}, {frames(0.2), kNoteOff, 69, 0}});
  const int64_t note = frames(0.05);
  const Stereo out =
      render(frames(0.6), kBlock, {{0, kProgramChange, 1, 0}, {note, kNoteOn, 69, 100}, {note + frames(0.1), kNoteOff, 69, 0}});
  const auto window = [&](double seconds) {
    return std::span<const float>(out.left).subspan(static_cast<size_t>(note + frames(seconds)), static_cast<size_t>(frames(0.08)));
  };
  const std::span<const float> dry = window(0.01);
  const std::span<const float> echo = window(kNearEchoSeconds + 0.01);
  const double pitch = FrequencePeriodique(dry, kSampleRate, FrequenceDominante(dry, kSampleRate));
  ASSERT_GT(pitch, 0.0);
  EXPECT_NEAR(1200.0 * std::log2(FrequencePeriodique(echo, kSampleRate, pitch) / pitch), 0.0, 10.0);
}

}  // namespace preset_change_test
