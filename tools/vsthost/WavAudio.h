#pragma once
// The host's audio as one buffer per channel, read from and written to WAV files through the
// tools' common WAV code: 32-bit float out, 16/24/32-bit integer or float in.

#include <string>
#include <vector>

struct WavAudio {
  int sampleRate = 44100;
  // channels[c][frame]
  std::vector<std::vector<float>> channels;

  std::size_t frameCount() const { return channels.empty() ? 0 : channels[0].size(); }
};

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error);
bool readWav(const std::string& path, WavAudio& audio, std::string& error);
