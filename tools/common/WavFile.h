#pragma once
// Reading and writing WAV files for the command-line tools: PCM 16, 24 and 32 bits and 32-bit
// float in, 32-bit float out. Samples are interleaved floats in -1..1.

#include <cstdint>
#include <string>
#include <vector>

struct WavFile {
  int64_t Frequence = 44100;
  int64_t Canaux = 2;
  std::vector<float> Echantillons;  // interleaved, Canaux per frame

  int64_t NbTrames() const { return Canaux > 0 ? static_cast<int64_t>(Echantillons.size()) / Canaux : 0; }
  // The samples of one channel.
  std::vector<float> Canal(int64_t canal) const;

  // Whether a float file of that many frames and channels fits the format, whose sizes are
  // 32-bit: about 4 GiB of samples.
  static bool Tient(int64_t trames, int64_t canaux);

  // False with the problem in `erreur`, for the caller to put after the path, when the file
  // cannot be read or written or is not a WAV this reads.
  bool Lit(const std::string& chemin, std::string& erreur);
  bool Ecrit(const std::string& chemin, std::string& erreur) const;
};
