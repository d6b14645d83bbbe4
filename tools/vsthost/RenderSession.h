#pragma once
// One render: the plug-in is prepared with the opcode order of a real host, then fed MIDI at exact
// sample offsets and host input block by block, and its outputs are collected. It runs offline
// unless asked to keep real time.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/vsthost/PluginModule.h"
#include "tools/vsthost/TimedMidi.h"
#include "tools/vsthost/WavAudio.h"

struct RenderOptions {
  static constexpr double kDefaultTempo = 120.0;
  static constexpr double kDefaultSeconds = 4.0;

  int sampleRate = 44100;
  int blockSize = 512;
  std::optional<double> seconds;
  double tempo = kDefaultTempo;
  std::vector<TimedMidi> midi;
  std::vector<std::pair<int, float>> parameters;
  std::vector<char> chunk;  // empty: none
  std::optional<WavAudio> input;
  // Blocks paced at the speed of the audio and the plug-in told it runs in real time; otherwise
  // as fast as the plug-in goes, reported as offline processing.
  bool realtime = false;
};

class RenderSession {
 public:
  static constexpr std::size_t kMaxEventsPerBlock = 1024;
  static constexpr double kTailSeconds = 1.0;

  RenderSession(PluginModule& plugin, const RenderOptions& options) : plugin_(plugin), options_(options) {}

  // The host's set-up sequence before processing starts; false when the plug-in refuses the chunk.
  bool prepare(std::string& error);
  // Processes the whole length; the outputs as one channel each.
  WavAudio run();
  // Stops processing the way a host does before it closes the plug-in.
  void finish();

 private:
  std::size_t totalFrames() const;
  void sendEventsBefore(std::size_t blockStart, std::size_t blockEnd);

  PluginModule& plugin_;
  const RenderOptions& options_;
  std::size_t nextMessage_ = 0;
  std::vector<VstMidiEvent> midiEvents_;
};
