#pragma once
// 32-bit float WAV files for the renders, and 16/24/32-bit integer or float WAV as input.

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
