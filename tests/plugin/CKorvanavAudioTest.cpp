#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "engine/CPlafond.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/SignalAnalysis.h"

namespace c_korvanav_audio_test {

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kPitchBend = 0xE0;
constexpr double kSampleRate = 44100.0;

using CKorvanavAudioTest = CKorvanavFixture;
using namespace SignalAnalysis;

// Three notes an octave apart, among controllers, bend and an all-notes-off, rendered in host
// blocks of every kind of size: each note sounds, higher than the one before, and at the same
// pitch whatever the block size.
TEST_F(CKorvanavAudioTest, EveryNoteSoundsAtItsPitchWhateverTheHostBlockSize) {
  const int keys[] = {57, 69, 81};
  const int64_t noteLength = 22050;
  const int64_t firstNote = 1000;
  std::vector<double> reference;
  for (int64_t block : {512, 1, 37, 4096, 5000}) {
    create();
    std::vector<TimedEvent> events = {{0, kController, 1, 0}, {0, kPitchBend, 0x00, 0x40}};
    for (int i = 0; i < 3; ++i) {
      const int64_t start = firstNote + i * noteLength;
      events.push_back({start, kNoteOn, static_cast<unsigned char>(keys[i]), 100});
      events.push_back({start + noteLength - 100, kNoteOff, static_cast<unsigned char>(keys[i]), 0});
    }
    events.push_back({firstNote + 3 * noteLength, kController, 123, 0});
    const Stereo out = render(firstNote + 3 * noteLength + 4410, block, events);
    ASSERT_TRUE(ToutFini(out.left)) << block;
    ASSERT_TRUE(ToutFini(out.right)) << block;
    std::vector<double> pitches;
    for (int i = 0; i < 3; ++i) {
      // The middle of each note, clear of its attack and release.
      const size_t from = static_cast<size_t>(firstNote + i * noteLength + 4410);
      const std::span<const float> window(out.left.data() + from, 8192);
      EXPECT_GT(Rms(window), 1e-3) << "block " << block << " key " << keys[i];
      // The period, not the strongest partial: the oscillators' start phases may weaken the
      // fundamental of a note below its octave. 0 when the note is not within half a semitone.
      const double equalTempered = 440.0 * std::pow(2.0, (keys[i] - 69) / 12.0);
      pitches.push_back(FrequencePeriodique(window, kSampleRate, equalTempered));
    }
    EXPECT_GT(pitches[1], pitches[0] * 1.3) << "block " << block;
    EXPECT_GT(pitches[2], pitches[1] * 1.3) << "block " << block;
    if (reference.empty()) reference = pitches;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pitches[i], reference[i], reference[i] * 0.01) << "block " << block;
  }
}

TEST_F(CKorvanavAudioTest, ProcessLockGivesSilenceAndKeepsTheEngineAndEventsForLater) {
  create();
  render(4410, 256);
  plugin->getProcessLock()->store(1);
  const int64_t pending = plugin->engine().NbEnAttente();
  std::vector<float> left(256, 1.0f), right(256, 1.0f);
  float* outputs[] = {left.data(), right.data()};
  std::vector<VstMidiEvent> note(1);
  note[0] = {kVstMidiType, sizeof(VstMidiEvent), 10, 0, 0, 0, {static_cast<char>(kNoteOn), 60, 100, 0}, 0, 0, 0, 0};
  sendEvents(note);
  plugin->processReplacing(nullptr, outputs, 256);
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float s) { return s == 0.0f; }));
  EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(plugin->engine().NbEnAttente(), pending);
  EXPECT_EQ(voicePlaying(plugin->engine(), 60), -1);

  std::fill(left.begin(), left.end(), 1.0f);
  plugin->process(nullptr, outputs, 256);
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float s) { return s == 1.0f; }));

  plugin->getProcessLock()->store(0);
  render(256, 256);
  const int64_t voice = voicePlaying(plugin->engine(), 60);
  ASSERT_NE(voice, -1);
  EXPECT_NE(plugin->engine().EtatGate(voice), 0);
}

// However many blocks in a row the engine does not render (here under the process lock; a suspend
// waiting for the engine on a busy machine skips thousands), the next block that renders plays each
// key as the last event sent for it left it, wherever that event lay in a longer block, and a key
// struck in that block sounds too.
TEST_F(CKorvanavAudioTest, NoKeyIsLostAfterAnyNumberOfBlocksThatWereNotRendered) {
  create();
  render(4410, 256);
  plugin->getProcessLock()->store(1);
  std::vector<float> left(4096), right(4096);
  float* outputs[] = {left.data(), right.data()};
  const auto key = [](unsigned char status, char number, VstInt32 frame) {
    return VstMidiEvent{kVstMidiType, sizeof(VstMidiEvent), frame, 0, 0, 0, {static_cast<char>(status), number, 100, 0}, 0, 0, 0, 0};
  };
  for (int block = 0; block < 1000; ++block) {
    // Key 60 struck and released in turn, the last time released; 62 struck once and held; 64
    // struck and released later.
    std::vector<VstMidiEvent> events{key(block % 2 == 0 ? kNoteOn : kNoteOff, 60, 2048)};
    if (block == 0) events.push_back(key(kNoteOn, 62, 3000));
    if (block == 10) events.push_back(key(kNoteOn, 64, 4000));
    if (block == 500) events.push_back(key(kNoteOff, 64, 4000));
    sendEvents(events);
    plugin->processReplacing(nullptr, outputs, 4096);
  }
  plugin->getProcessLock()->store(0);
  render(512, 512, {{256, kNoteOn, 67, 100}});
  const CKorvana& engine = plugin->engine();
  for (const int64_t held : {62, 67}) {
    const int64_t voice = voicePlaying(engine, held);
    ASSERT_NE(voice, -1) << held;
    EXPECT_NE(engine.EtatGate(voice), 0) << held;
  }
  EXPECT_EQ(voicePlaying(engine, 60), -1);
  EXPECT_EQ(voicePlaying(engine, 64), -1);
}

TEST_F(CKorvanavAudioTest, SampleRatesTheEngineDoesNotRenderAtAreRefused) {
  create();
  plugin->setSampleRate(48000.0f);
  for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     0.5f, 16.0f, 28.0f, 200.0f, 400.0f, 7999.0f, 1536001.0f, 1e9f}) {
    plugin->setSampleRate(rate);
    EXPECT_EQ(plugin->sampleRate(), 48000.0f) << rate;
    EXPECT_EQ(plugin->getSampleRate(), 48000.0f) << rate;
    EXPECT_EQ(plugin->engine().FreqEch(), 48000.0f) << rate;
  }
  for (float rate : {8000.0f, 384000.0f, 705600.0f, 768000.0f, 1536000.0f}) {
    plugin->setSampleRate(rate);
    EXPECT_EQ(plugin->sampleRate(), rate);
    EXPECT_EQ(plugin->engine().FreqEch(), rate);
  }
}

// At every rate the plug-in accepts, the default programme and one with every host parameter at
// its top (the engine pushed hardest) render a chord without a block the output stage had to
// silence for not being finite, at about the level they have at 44.1 kHz.
TEST_F(CKorvanavAudioTest, TheEngineStaysFiniteAtEveryAcceptedRate) {
  const float rates[] = {CKorvana::kFreqEchMin, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f,
                         88200.0f, 96000.0f, 176400.0f, 192000.0f, 352800.0f, 768000.0f, CKorvana::kFreqEchMax};
  struct Programme {
    const char* name;
    bool everyKnobAtTop;
    double toleranceDb;
  };
  for (const Programme& programme : {Programme{"default", false, 1.0}, Programme{"every knob at top", true, 3.0}}) {
    std::map<float, double> levelDb;
    for (float rate : rates) {
      create();
      plugin->setSampleRate(rate);
      if (programme.everyKnobAtTop) {
        for (int id = 0; id <= Parametres::kLastHostVisible; ++id) plugin->setParameter(id, 1.0f);
        plugin->setParameter(ParamId::VOLUME_GENERAL, 0.5f);  // 0 dB: a level the ceiling barely bends
      }
      const auto frames = static_cast<int64_t>(rate / 2.0f);
      const Stereo out = render(frames, 256, {{0, kNoteOn, 48, 100}, {0, kNoteOn, 60, 100}, {0, kNoteOn, 67, 100}});
      const auto settled = static_cast<size_t>(frames / 5);
      for (size_t block = settled; block + CKorvana::kTailleBloc <= out.left.size(); block += CKorvana::kTailleBloc) {
        const std::span<const float> left(out.left.data() + block, CKorvana::kTailleBloc);
        ASSERT_TRUE(ToutFini(left)) << programme.name << " at " << rate;
        ASSERT_GT(Crete(left), 0.0) << programme.name << " at " << rate << ": a silenced block at " << block;
      }
      levelDb[rate] = peakDb(out.left, out.right, settled);
      plugin.reset();
    }
    for (const auto& [rate, level] : levelDb) {
      EXPECT_NEAR(level, levelDb.at(44100.0f), programme.toleranceDb) << programme.name << " at " << rate;
    }
  }
}

// Programmes that would give the host +13 dBFS (the default one at full volume) and far more
// (every host parameter at its top) reach it inside the ceiling, pressed against it.
TEST_F(CKorvanavAudioTest, NoProgrammeGetsPastTheOutputCeiling) {
  for (bool everyKnobAtTop : {false, true}) {
    create();
    if (everyKnobAtTop) {
      for (int id = 0; id <= Parametres::kLastHostVisible; ++id) plugin->setParameter(id, 1.0f);
    }
    plugin->setParameter(ParamId::VOLUME_GENERAL, 1.0f);
    const Stereo out = render(22050, 256, {{0, kNoteOn, 48, 127}, {0, kNoteOn, 60, 127}, {0, kNoteOn, 67, 127}});
    ASSERT_TRUE(ToutFini(out.left) && ToutFini(out.right)) << everyKnobAtTop;
    const double peak = std::max(Crete(out.left), Crete(out.right));
    EXPECT_LE(peak, CPlafond::kPlafond) << everyKnobAtTop;
    EXPECT_GT(peak, CPlafond::kCoude) << everyKnobAtTop;
    plugin.reset();
  }
}

// The largest step from one sample to the next.
double largestStep(std::span<const float> signal) {
  double largest = 0.0;
  for (size_t i = 1; i < signal.size(); ++i) largest = std::max(largest, std::fabs(static_cast<double>(signal[i]) - signal[i - 1]));
  return largest;
}

// The effect limits hot input to 16 (24 dB over full scale): a 220 Hz sine louder than that comes
// out no quieter than one of 16, and without a jump the input does not make. A clip keeps the
// input's slope where it crosses zero, so the step allowed grows with the input's own steepest
// one: twice that at 16, times how much steeper the input is.
TEST_F(CKorvanavAudioTest, TheEffectLimitsHotInputAndLouderNeverComesOutQuieter) {
  constexpr int64_t kFrames = 33075;
  constexpr size_t kSettled = 11025;
  struct Heard {
    double levelDb;
    double largestStep;
  };
  const auto hear = [&](double amplitude) {
    create(kEffectIdentity);
    const Stereo out = render(kFrames, 512, {}, sine(220.0, amplitude, kFrames));
    const std::span<const float> settled = std::span<const float>(out.left).subspan(kSettled);
    return Heard{EnDb(Rms(settled)), largestStep(settled)};
  };
  const Heard at16 = hear(16.0);
  struct Row {
    double amplitude;
    double stepAllowed;  // times the largest step at 16
  };
  for (const Row& row : {Row{16.001, 2.0}, Row{20.0, 2.0}, Row{100.0, 2.0 * 100.0 / 16.0}}) {
    const Heard hot = hear(row.amplitude);
    EXPECT_GE(hot.levelDb, at16.levelDb - 0.01) << row.amplitude;
    EXPECT_LE(hot.largestStep, row.stepAllowed * at16.largestStep) << row.amplitude;
  }
}

// One input sample that no sound holds (a glitch before the effect) is limited, or dropped when it
// is no number or infinite: a short span after it, the effect sounds as it does without it.
TEST_F(CKorvanavAudioTest, OneWildInputSampleCostsTheEffectOnlyTheSoundItTouches) {
  constexpr int64_t kFrames = 44100;
  constexpr size_t kWild = 11075;  // at a crest of the sine, where the sample dropped is missed
  constexpr size_t kShortSpan = 11025;
  const std::vector<float> clean = sine(220.0, 0.25, kFrames);
  create(kEffectIdentity);
  const Stereo reference = render(kFrames, 512, {}, clean);
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  for (const float wild : {1e30f, -1e30f, kInfinity, -kInfinity, std::numeric_limits<float>::quiet_NaN()}) {
    std::vector<float> input = clean;
    input[kWild] = wild;
    create(kEffectIdentity);
    const Stereo out = render(kFrames, 512, {}, input);
    ASSERT_TRUE(ToutFini(out.left) && ToutFini(out.right)) << wild;
    double largestDifference = 0.0;
    for (size_t i = kWild + kShortSpan; i < out.left.size(); ++i)
      largestDifference = std::max(largestDifference, std::fabs(static_cast<double>(out.left[i]) - reference.left[i]));
    EXPECT_LT(largestDifference, 1e-3) << wild;
  }
}

// An instance starts at 44.1 kHz, with delay lines of that length; a host that then sets up a
// 192 kHz session still hears the delay's longest time, 3 s, whole.
TEST_F(CKorvanavAudioTest, A192kHzSessionHearsTheWholeThreeSecondDelay) {
  constexpr double kRate = 192000.0;
  create(kEffectIdentity);
  plugin->suspend();
  plugin->setSampleRate(static_cast<float>(kRate));
  plugin->resume();
  const std::pair<int, float> settings[] = {
      {ParamId::SYNCHRO_DELAY, 0.0f},       {ParamId::TIME_LEFT_DELAY, 1.0f},     {ParamId::TIME_RIGHT_DELAY, 1.0f},
      {ParamId::FEEDBACK_LEFT_DELAY, 0.0f}, {ParamId::FEEDBACK_RIGHT_DELAY, 0.0f}, {ParamId::DRY_WET_DELAY, 0.5f},
  };
  for (const auto& [id, value] : settings) plugin->setParameter(id, value);
  render(300000, 512);  // the delay time glides by a fixed share per sample
  std::vector<float> click(1, 0.5f);
  const int64_t frames = static_cast<int64_t>(3.1 * kRate);
  const Stereo out = render(frames, 512, {}, click);
  // The dry click, then its echo 3 s (576000 samples) and one sample later, nothing in between.
  const auto first = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (std::fabs(out.left[i]) > 1e-3f) return static_cast<int64_t>(i);
    return int64_t{-1};
  };
  const int64_t dry = first(0, 10000);
  ASSERT_GE(dry, 0);
  EXPECT_EQ(first(static_cast<size_t>(dry) + 2000, out.left.size()), dry + 576001);
}

// The host's tempo is stored clamped to 1..350 BPM; one that is no number keeps the last.
TEST_F(CKorvanavAudioTest, TheHostTempoIsClampedTo1To350) {
  create();
  struct Case {
    double hostTempo;
    double expected;
  };
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {{140.0, 140.0}, {400.0, 350.0},      {std::nan(""), 350.0}, {0.0, 1.0},
                        {kInfinity, 350.0}, {-kInfinity, 1.0}, {350.0, 350.0},        {1.0, 1.0}};
  for (const Case& c : cases) {
    host.setTempo(c.hostTempo);
    render(64, 64);
    EXPECT_EQ(plugin->lastHostTempo(), c.expected) << c.hostTempo;
  }
  host.time.flags = 0;
  host.time.tempo = 90.0;
  render(64, 64);
  EXPECT_EQ(plugin->lastHostTempo(), 1.0);
}

// An echo a beat behind its input: at a host tempo of 400 BPM it comes as at 350, not at the tempo
// the instance had before.
TEST_F(CKorvanavAudioTest, ATempoAbove350EchoesAsAt350) {
  const auto echoDelay = [&](double tempo) {
    create(kEffectIdentity);
    const std::pair<int, float> settings[] = {
        {ParamId::TRAPPE_EFFETS, 1.0f},       {ParamId::SYNCHRO_DELAY, 1.0f},        {ParamId::TIME_LEFT_DELAY, 0.45f},
        {ParamId::FEEDBACK_LEFT_DELAY, 0.0f}, {ParamId::FEEDBACK_RIGHT_DELAY, 0.0f}, {ParamId::DRY_WET_DELAY, 0.5f},
    };
    for (const auto& [id, value] : settings) plugin->setParameter(id, value);
    host.setTempo(tempo);
    render(44100, 512);  // the echo's time glides to the tempo's
    std::vector<float> click(1, 0.5f);
    const Stereo out = render(44100, 512, {}, click);
    const auto dry = std::find_if(out.left.begin(), out.left.end(), [](float x) { return std::fabs(x) > 1e-3f; });
    // The loudest moment past the click's own 20 ms.
    const auto echo = std::max_element(dry + 882, out.left.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return echo - dry;
  };
  const std::ptrdiff_t at350 = echoDelay(350.0);
  EXPECT_NEAR(static_cast<double>(at350), 60.0 / 350.0 * kSampleRate, 2.0);
  EXPECT_EQ(echoDelay(400.0), at350);
}

TEST_F(CKorvanavAudioTest, ABlockOfNoFramesDispatchesNothingAndForgetsItsEvents) {
  create();
  std::vector<VstMidiEvent> note(1);
  note[0] = {kVstMidiType, sizeof(VstMidiEvent), 0, 0, 0, 0, {static_cast<char>(kNoteOn), 60, 100, 0}, 0, 0, 0, 0};
  sendEvents(note);
  float* outputs[] = {nullptr, nullptr};
  plugin->processReplacing(nullptr, outputs, 0);
  render(512, 256);
  EXPECT_EQ(plugin->engine().EtatGate(0), 0);
}

}  // namespace c_korvanav_audio_test
