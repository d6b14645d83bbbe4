#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/plugin/CKorvanavTestHost.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string output;
};

ToolRun vsthost(const std::string& arguments) {
  const std::string command = std::string(KORVANA_BINARY_DIR) + "/bin/vsthost " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string module(const char* name) { return std::string(KORVANA_BINARY_DIR) + "/lib/" + name; }

// The channels of a float WAV that vsthost wrote.
std::vector<std::vector<float>> readFloatWav(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::vector<float>> channels;
  if (bytes.size() < 12) return channels;
  uint16_t channelCount = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t length = 0;
    std::memcpy(&length, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0) std::memcpy(&channelCount, &bytes[at + 10], 2);
    if (std::memcmp(&bytes[at], "data", 4) == 0 && channelCount > 0) {
      const size_t frames = length / (4u * channelCount);
      channels.assign(channelCount, std::vector<float>(frames));
      for (size_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < channelCount; ++c) {
          std::memcpy(&channels[c][f], &bytes[at + 8 + (f * channelCount + c) * 4], 4);
        }
      }
      return channels;
    }
    at += 8 + length + (length & 1);
  }
  return channels;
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
        "inputs: 2\n", "outputs: 2\n", "canDo receiveVstEvents: 1\n", "canDo sendVstEvents: -1\n"},
       nullptr},
      {"Korvanav2Efx.so",
       {"name: Korvanav2 Efx\n", "vendor: Ostrand\n", "unique id: KOEF", "programs: 1\n", "parameters: 118\n",
        "inputs: 2\n", "outputs: 2\n", "canDo receiveVstMidiEvent: 1\n"},
       "isSynth"},
  };
  for (const Case& c : cases) {
    const ToolRun run = vsthost("info " + module(c.module));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& line : c.lines) EXPECT_NE(run.output.find(line), std::string::npos) << c.module << ": " << line;
    if (c.absent != nullptr) {
      EXPECT_EQ(run.output.find(c.absent), std::string::npos) << c.module;
    }
  }
}

TEST_F(VsthostTest, RendersNotesThroughTheInstrument) {
  std::ofstream(file("notes.txt")) << "# a fifth\n0.1 0.5 60 100\n0.6 0.5 67\n";
  const ToolRun run = vsthost("render " + module("Korvanav2.so") + " -o " + file("out.wav").string() +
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
  const ToolRun get = vsthost("chunk-get " + module("Korvanav2.so") + " " + file("state.bin").string());
  ASSERT_EQ(get.status, 0) << get.output;
  EXPECT_EQ(fs::file_size(file("state.bin")), 5276u);
  EXPECT_EQ(vsthost("chunk-set " + module("Korvanav2.so") + " " + file("state.bin").string()).status, 0);
  std::ofstream(file("empty.bin")).close();
  EXPECT_NE(vsthost("chunk-set " + module("Korvanav2.so") + " " + file("empty.bin").string()).status, 0);
}

TEST_F(VsthostTest, ParametersAreListedAndRead) {
  const ToolRun list = vsthost("params " + module("Korvanav2.so"));
  ASSERT_EQ(list.status, 0) << list.output;
  EXPECT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 118);
  const ToolRun one = vsthost("get " + module("Korvanav2.so") + " 117");
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(one.output.rfind("117\t", 0), 0u) << one.output;
  EXPECT_NE(vsthost("get " + module("Korvanav2.so") + " 118").status, 0);
}

TEST_F(VsthostTest, BadArgumentsAreRefused) {
  EXPECT_NE(vsthost("render " + module("Korvanav2.so")).status, 0);
  EXPECT_NE(vsthost("render " + module("Korvanav2.so") + " -o x.wav --block 0").status, 0);
  EXPECT_NE(vsthost("info " + file("missing.so").string()).status, 0);
  EXPECT_NE(vsthost("frobnicate " + module("Korvanav2.so")).status, 0);
}

// A third-party plug-in, when the system has one: an effect fed input, a synth fed a MIDI file.
const fs::path kDpfFolder = "/usr/lib/vst";

TEST_F(VsthostTest, RendersAThirdPartyEffect) {
  const fs::path plugin = kDpfFolder / "MVerb-vst.so";
  if (!fs::exists(plugin)) GTEST_SKIP() << "no third-party plug-in installed";
  // One second of a 440 Hz sine as input.
  std::vector<std::vector<float>> tone(1, std::vector<float>(44100));
  for (size_t i = 0; i < tone[0].size(); ++i) tone[0][i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
  {
    std::ofstream out(file("in.wav"), std::ios::binary);
    const auto put = [&](uint32_t value, int bytes) { out.write(reinterpret_cast<const char*>(&value), bytes); };
    out.write("RIFF", 4);
    put(36 + 44100 * 4, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4), put(3, 2), put(1, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(32, 2);
    out.write("data", 4);
    put(44100 * 4, 4);
    out.write(reinterpret_cast<const char*>(tone[0].data()), 44100 * 4);
  }
  const ToolRun run = vsthost("render " + plugin.string() + " -o " + file("out.wav").string() + " --input " +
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
    const ToolRun run = vsthost("render " + plugin.string() + " -o " + file("out.wav").string() + " --midi " +
                            file("tune.mid").string() + " --seconds 2 --block " + block);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto channels = readFloatWav(file("out.wav"));
    ASSERT_FALSE(channels.empty());
    const size_t onset = firstSoundingFrame(channels[0], 1e-4f);
    EXPECT_GE(onset, 66150u) << block;
    EXPECT_LE(onset, 66150u + 64) << block;
  }
}

}  // namespace
