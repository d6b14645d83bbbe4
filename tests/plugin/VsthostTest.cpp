#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/tools/vsthost/VsthostRun.h"
#include "tools/common/WavFile.h"

namespace vsthost_test {

namespace fs = std::filesystem;

std::string module(const char* name) { return std::string(KORVANA_BINARY_DIR) + "/lib/" + name; }

// The channels of a WAV that vsthost wrote; none when it cannot be read.
std::vector<std::vector<float>> readFloatWav(const fs::path& path) {
  WavFile wav;
  std::string error;
  std::vector<std::vector<float>> channels;
  if (!wav.Lit(path.string(), error)) return channels;
  for (int64_t c = 0; c < wav.Canaux; ++c) channels.push_back(wav.Canal(c));
  return channels;
}

// A mono 32-bit float WAV file of `samples` at `rate`.
void writeMonoFloatWav(const fs::path& path, const std::vector<float>& samples, uint32_t rate) {
  const WavFile wav{rate, 1, samples};
  std::string error;
  EXPECT_TRUE(wav.Ecrit(path.string(), error)) << path << ": " << error;
}

size_t firstSoundingFrame(const std::vector<float>& samples, float threshold) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > threshold) return i;
  }
  return samples.size();
}

class VsthostTest : public ::testing::Test {
 protected:
  TemporaryDataFolder dataFolder;
  fs::path file(const std::string& name) const { return dataFolder.path() / name; }
};

TEST_F(VsthostTest, InfoShowsWhatEachBuildIs) {
  struct Case {
    const char* module;
    std::vector<std::string> lines;
    const char* absent;
  };
  const Case cases[] = {
      {"Korvanav2.so",
       {"name: Korvanav2\n", "vendor: Ostrand\n", "unique id: KORV", "isSynth", "programs: 1\n", "parameters: 118\n",
        "inputs: 2\n", "outputs: 2\n", "canDo receiveVstEvents: 1\n", "canDo sendVstEvents: -1\n",
        "canDo midiProgramNames: -1\n"},
       nullptr},
      {"Korvanav2Efx.so",
       {"name: Korvanav2 Efx\n", "vendor: Ostrand\n", "unique id: KOEF", "programs: 1\n", "parameters: 118\n",
        "inputs: 2\n", "outputs: 2\n", "canDo receiveVstMidiEvent: 1\n"},
       "isSynth"},
  };
  for (const Case& c : cases) {
    const VsthostRun run = runVsthost("info " + module(c.module));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& line : c.lines) EXPECT_NE(run.output.find(line), std::string::npos) << c.module << ": " << line;
    if (c.absent != nullptr) {
      EXPECT_EQ(run.output.find(c.absent), std::string::npos) << c.module;
    }
  }
}

// What info says of the output's delay is what a host measures: an impulse through the effect's
// first programme (an empty library lets the input straight through), and through the instrument
// given that programme as its chunk.
TEST_F(VsthostTest, InfoTellsTheDelayAnImpulseComesOutWith) {
  constexpr size_t kImpulse = 1001;
  std::vector<float> impulse(4800, 0.0f);
  impulse[kImpulse] = 1.0f;
  writeMonoFloatWav(file("impulse.wav"), impulse, 48000);
  ASSERT_EQ(runVsthost("chunk-get " + module("Korvanav2Efx.so") + " " + file("through.bin").string()).status, 0);
  for (const char* build : {"Korvanav2.so", "Korvanav2Efx.so"}) {
    SCOPED_TRACE(build);
    const VsthostRun info = runVsthost("info " + module(build));
    ASSERT_EQ(info.status, 0) << info.output;
    const size_t line = info.output.find("initial delay: ");
    ASSERT_NE(line, std::string::npos) << info.output;
    const long reported = std::stol(info.output.substr(line + std::strlen("initial delay: ")));
    const VsthostRun run = runVsthost("render " + module(build) + " -o " + file("out.wav").string() + " --input " +
                                file("impulse.wav").string() + " --rate 48000 --block 64 --seconds 0.1 --chunk " +
                                file("through.bin").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto channels = readFloatWav(file("out.wav"));
    ASSERT_FALSE(channels.empty());
    const auto& left = channels[0];
    const auto loudest = std::max_element(left.begin(), left.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    ASSERT_GT(std::fabs(*loudest), 0.1f) << "the impulse comes through";
    EXPECT_EQ(loudest - left.begin(), static_cast<long>(kImpulse) + reported);
  }
}

TEST_F(VsthostTest, RendersNotesThroughTheInstrument) {
  std::ofstream(file("notes.txt")) << "# a fifth\n0.1 0.5 60 100\n0.6 0.5 67\n";
  const VsthostRun run = runVsthost("render " + module("Korvanav2.so") + " -o " + file("out.wav").string() +
                          " --notes " + file("notes.txt").string() + " --seconds 1.5 --block 37 --tempo 133");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto channels = readFloatWav(file("out.wav"));
  ASSERT_EQ(channels.size(), 2u);
  ASSERT_EQ(channels[0].size(), 66150u);
  float peak = 0.0f;
  for (const auto& channel : channels) {
    for (float sample : channel) {
      ASSERT_TRUE(std::isfinite(sample));
      peak = std::max(peak, std::fabs(sample));
    }
  }
  EXPECT_GT(peak, 1e-3f);
}

TEST_F(VsthostTest, ChunkGoesOutAndComesBack) {
  const VsthostRun get = runVsthost("chunk-get " + module("Korvanav2.so") + " " + file("state.bin").string());
  ASSERT_EQ(get.status, 0) << get.output;
  EXPECT_EQ(fs::file_size(file("state.bin")), 5276u);
  EXPECT_EQ(runVsthost("chunk-set " + module("Korvanav2.so") + " " + file("state.bin").string()).status, 0);
  std::ofstream(file("empty.bin")).close();
  EXPECT_NE(runVsthost("chunk-set " + module("Korvanav2.so") + " " + file("empty.bin").string()).status, 0);
}

TEST_F(VsthostTest, ParametersAreListedAndRead) {
  const VsthostRun list = runVsthost("params " + module("Korvanav2.so"));
  ASSERT_EQ(list.status, 0) << list.output;
  EXPECT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 118);
  const VsthostRun one = runVsthost("get " + module("Korvanav2.so") + " 117");
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(one.output.rfind("117\t", 0), 0u) << one.output;
  EXPECT_NE(runVsthost("get " + module("Korvanav2.so") + " 118").status, 0);
}

TEST_F(VsthostTest, BadArgumentsAreRefused) {
  EXPECT_NE(runVsthost("render " + module("Korvanav2.so")).status, 0);
  EXPECT_NE(runVsthost("render " + module("Korvanav2.so") + " -o x.wav --block 0").status, 0);
  EXPECT_NE(runVsthost("info " + file("missing.so").string()).status, 0);
  EXPECT_NE(runVsthost("frobnicate " + module("Korvanav2.so")).status, 0);
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A start binds the preferences file of the data folder (the editor reads its window settings there,
// which stores their defaults) and imports the old MIDI template once,
// into a control map of its own; a later start leaves that map alone.
TEST_F(VsthostTest, AStartKeepsPreferencesAndImportsTheOldMidiTemplateOnce) {
  ASSERT_EQ(runVsthost("info " + module("Korvanav2.so")).status, 0);
  EXPECT_EQ(readText(file("KORVANA2.prefs")), "configimported:1\r\nwindowheight:527\r\npage:2\r\n");

  const fs::path withTemplate = file("with-template");
  setenv("KORVANAV2_DATA_DIR", withTemplate.c_str(), 1);
  fs::create_directories(withTemplate / "save");
  std::ofstream(withTemplate / "save" / "controlMidi") << "WIDTH_OSC1 7\nFINE_TUNE_OSC1 200\n";
  ASSERT_EQ(runVsthost("info " + module("Korvanav2.so")).status, 0);
  const fs::path map = withTemplate / "control" / "Imported old-style MIDI template.xml";
  const std::string imported = readText(map);
  for (const char* part : {"type=\"cc\" id=\"7\"", "param=\"0\"", "type=\"nrpn\" id=\"200\"", "param=\"1\""}) {
    EXPECT_NE(imported.find(part), std::string::npos) << part << " in " << imported;
  }
  EXPECT_EQ(readText(withTemplate / "KORVANA2.prefs"), "configimported:1\r\nwindowheight:527\r\npage:2\r\n");

  std::ofstream(withTemplate / "save" / "controlMidi") << "WIDTH_OSC1 9\n";
  ASSERT_EQ(runVsthost("info " + module("Korvanav2.so")).status, 0);
  EXPECT_EQ(readText(map), imported);
  setenv("KORVANAV2_DATA_DIR", dataFolder.path().c_str(), 1);
}

// A MIDI file of one track whose ticks are milliseconds: (time in ms, message bytes) pairs.
std::vector<uint8_t> midiFileInMilliseconds(std::vector<std::pair<int, std::vector<uint8_t>>> messages) {
  std::stable_sort(messages.begin(), messages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // 1000 ticks per quarter note at 1 000 000 us per quarter note.
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
  int last = 0;
  for (const auto& [time, bytes] : messages) {
    uint32_t delta = static_cast<uint32_t>(time - last);
    last = time;
    std::vector<uint8_t> quantity = {static_cast<uint8_t>(delta & 0x7F)};
    for (delta >>= 7; delta != 0; delta >>= 7) quantity.insert(quantity.begin(), static_cast<uint8_t>(0x80 | (delta & 0x7F)));
    track.insert(track.end(), quantity.begin(), quantity.end());
    track.insert(track.end(), bytes.begin(), bytes.end());
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8, 'M', 'T', 'r', 'k'};
  const auto length = static_cast<uint32_t>(track.size());
  file.insert(file.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

float peak(const std::vector<float>& samples, double from, double to) {
  float result = 0.0f;
  for (size_t i = static_cast<size_t>(from * 44100.0); i < static_cast<size_t>(to * 44100.0) && i < samples.size(); ++i) {
    result = std::max(result, std::fabs(samples[i]));
  }
  return result;
}

double rms(const std::vector<float>& samples, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = from; i < from + count && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(count));
}

// A library whose two presets play every note they get, the second one 20 dB louder.
class VsthostProgramChangeTest : public VsthostTest {
 protected:
  static constexpr int kNoteLength = 150;  // ms

  void SetUp() override {
    const auto preset = [&](const std::string& folder, const char* name, const char* volume) {
      write("save/P0/B0/" + folder + "/NomInstrument", name);
      write("save/P0/B0/" + folder + "/Parametres", std::string("VOLUME_GENERAL ") + volume +
                                                        "\nCHOIX_TRIGG_ENVELOPPES 1.0\nKEYBOARD_HOLD 1.0\n");
    };
    write("save/P0/NomPreset", "Lib");
    write("save/P0/B0/NomBanque", "Sub");
    preset("I0", "Quiet", "0.5");
    preset("I1", "Loud", "0.7");
  }
  void write(const std::string& relative, const std::string& text) {
    fs::create_directories(file(relative).parent_path());
    std::ofstream(file(relative), std::ios::binary) << text;
  }
  // Renders the MIDI messages through the instrument: its left channel.
  std::vector<float> render(const std::vector<std::pair<int, std::vector<uint8_t>>>& messages, double seconds,
                            const std::string& options = "") {
    const auto bytes = midiFileInMilliseconds(messages);
    std::ofstream(file("play.mid"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const VsthostRun run = runVsthost("render " + module("Korvanav2.so") + " -o " + file("out.wav").string() + " --midi " +
                                file("play.mid").string() + " --seconds " + std::to_string(seconds) + " " + options);
    EXPECT_EQ(run.status, 0) << run.output;
    const auto channels = readFloatWav(file("out.wav"));
    return channels.empty() ? std::vector<float>{} : channels[0];
  }
  static std::vector<uint8_t> noteOn(int key) { return {0x90, static_cast<uint8_t>(key), 100}; }
  static std::vector<uint8_t> noteOff(int key) { return {0x80, static_cast<uint8_t>(key), 0}; }
  static std::vector<uint8_t> programChange(int program) { return {0xC0, static_cast<uint8_t>(program)}; }
};

// Rendering offline, the note that comes with a program change already sounds at the new preset's
// master volume within the engine's first piece of it: the load leaves no gap.
TEST_F(VsthostProgramChangeTest, OfflineTheNoteAfterAChangeSoundsAtOnceAtTheNewVolume) {
  std::vector<std::pair<int, std::vector<uint8_t>>> messages = {{1000, programChange(1)}};
  for (int time = 0; time < 2000; time += 250) {
    messages.push_back({time, noteOn(60)});
    messages.push_back({time + kNoteLength, noteOff(60)});
  }
  const std::vector<float> left = render(messages, 2.1);
  ASSERT_EQ(left.size(), 92610u);
  const auto body = [&](double start) { return peak(left, start + 0.05, start + 0.14); };
  // The note at 1 s is due from frame 44100, and the engine starts it at its next 44-frame piece.
  EXPECT_GT(rms(left, 44100 + 44, 44), 1e-3);
  EXPECT_NEAR(body(1.0), body(1.25), body(1.25) * 0.05);
  EXPECT_NEAR(body(1.0) / body(0.75), 10.0, 1.0);
}

// Twenty program changes a second for five seconds, rendered in real time among notes: the notes
// go on sounding, the last change wins, and once the notes are released nothing goes on sounding.
// How late each load arrives depends on the machine, so the checks leave it room.
TEST_F(VsthostProgramChangeTest, ProgramChangesInRealTimeLeaveNoNoteHanging) {
  std::vector<std::pair<int, std::vector<uint8_t>>> messages;
  for (int change = 0; change < 100; ++change) messages.push_back({change * 50, programChange(change % 2)});
  for (int time = 5; time < 5000; time += 250) {
    const int key = 60 + time % 7;
    messages.push_back({time, noteOn(key)});
    messages.push_back({time + kNoteLength, noteOff(key)});
  }
  messages.push_back({5500, noteOn(72)});
  messages.push_back({5500 + kNoteLength, noteOff(72)});
  const std::vector<float> left = render(messages, 7.0, "--realtime");
  ASSERT_EQ(left.size(), 308700u);
  int sounding = 0;
  for (double start = 0.005; start < 5.0; start += 0.25) sounding += peak(left, start, start + 0.25) > 0.01 ? 1 : 0;
  EXPECT_GE(sounding, 10);
  EXPECT_GT(peak(left, 5.5, 6.5), 0.2);  // the loud preset, the last one asked for
  EXPECT_LT(peak(left, 6.6, 7.0), 1e-4);
}

// A third-party plug-in, when the system has one: an effect fed input, a synth fed a MIDI file.
const fs::path kDpfFolder = "/usr/lib/vst";

TEST_F(VsthostTest, RendersAThirdPartyEffect) {
  const fs::path plugin = kDpfFolder / "MVerb-vst.so";
  if (!fs::exists(plugin)) GTEST_SKIP() << "no third-party plug-in installed";
  // One second of a 440 Hz sine as input.
  std::vector<float> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
  writeMonoFloatWav(file("in.wav"), tone, 44100);
  const VsthostRun run = runVsthost("render " + plugin.string() + " -o " + file("out.wav").string() + " --input " +
                          file("in.wav").string() + " --seconds 1");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto channels = readFloatWav(file("out.wav"));
  ASSERT_EQ(channels.size(), 2u);
  double energy = 0.0;
  for (float sample : channels[0]) energy += double(sample) * sample;
  EXPECT_GT(energy, 1.0);
}

std::vector<uint8_t> midiFileWithTempoChange() {
  // Type 1, 96 ticks per quarter. Track 1: 60 bpm, then 120 bpm from tick 96. Track 2: a note
  // at tick 192, that is 1 s + 0.5 s = 1.5 s.
  std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
  const std::vector<uint8_t> tempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1 000 000 us
                                           0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500 000 us
                                           0x00, 0xFF, 0x2F, 0x00};
  const std::vector<uint8_t> noteTrack = {0x81, 0x40, 0x90, 69, 100,  // delta 192
                                          0x30, 69, 0,                // running status, velocity 0
                                          0x00, 0xFF, 0x2F, 0x00};
  for (const auto* track : {&tempoTrack, &noteTrack}) {
    const auto length = static_cast<uint32_t>(track->size());
    bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                               uint8_t(length)});
    bytes.insert(bytes.end(), track->begin(), track->end());
  }
  return bytes;
}

TEST_F(VsthostTest, MidiFileNotesLandOnTheirFrameThroughTheTempoMap) {
  const fs::path plugin = kDpfFolder / "Kars-vst.so";
  if (!fs::exists(plugin)) GTEST_SKIP() << "no third-party synthesizer installed";
  const auto bytes = midiFileWithTempoChange();
  std::ofstream(file("tune.mid"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const char* block : {"37", "512"}) {
    const VsthostRun run = runVsthost("render " + plugin.string() + " -o " + file("out.wav").string() + " --midi " +
                            file("tune.mid").string() + " --seconds 2 --block " + block);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto channels = readFloatWav(file("out.wav"));
    ASSERT_FALSE(channels.empty());
    const size_t onset = firstSoundingFrame(channels[0], 1e-4f);
    EXPECT_GE(onset, 66150u) << block;
    EXPECT_LE(onset, 66150u + 64) << block;
  }
}

}  // namespace vsthost_test
