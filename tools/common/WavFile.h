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

  // False with a message in `erreur` when the file cannot be read or is not a WAV this reads.
  bool Lit(const std::string& chemin, std::string& erreur);
  bool Ecrit(const std::string& chemin, std::string& erreur) const;
};
