/*
 * Converts audio between one buffer per channel and the frame-by-frame sample order that WavFile
 * holds; both functions return false when the underlying file step fails.
 */
#include "tools/vsthost/WavAudio.h"

#include "tools/common/WavFile.h"

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error) {
  WavFile file;
  file.Frequence = audio.sampleRate;
  file.Canaux = static_cast<int64_t>(audio.channels.size());
  const std::size_t frames = audio.frameCount();
  file.Echantillons.resize(frames * audio.channels.size());
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (std::size_t c = 0; c < audio.channels.size(); ++c) {
      // With two channels, frame 3 of channel 1 lands at index 3 * 2 + 1 = 7. Each channel must be
      // at least as long as the first, which sets the frame count.
      file.Echantillons[frame * audio.channels.size() + c] = audio.channels[c][frame];
    }
  }
  return file.Ecrit(path, error);
}

bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
  WavFile file;
  if (!file.Lit(path, error)) return false;
  audio.sampleRate = static_cast<int>(file.Frequence);
  audio.channels.clear();
  for (int64_t c = 0; c < file.Canaux; ++c) audio.channels.push_back(file.Canal(c));
  return true;
}
