#include "tools/common/WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFlottant = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t Lit32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Lit16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Ajoute32(std::vector<unsigned char>& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Ajoute16(std::vector<unsigned char>& d, uint16_t v) {
  d.push_back(static_cast<unsigned char>(v));
  d.push_back(static_cast<unsigned char>(v >> 8));
}
void AjouteTexte(std::vector<unsigned char>& d, const char* t) { d.insert(d.end(), t, t + 4); }

float Echantillon(const unsigned char* p, uint16_t format, uint16_t bits) {
  if (format == kFormatFlottant) {
    float f;
    const uint32_t mot = Lit32(p);
    std::memcpy(&f, &mot, sizeof f);
    return f;
  }
  switch (bits) {
    case 16: return static_cast<float>(static_cast<int16_t>(Lit16(p))) / 32768.0f;
    case 24: {
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(Lit32(p))) / 2147483648.0f;
  }
}

}  // namespace

std::vector<float> WavFile::Canal(int64_t canal) const {
  std::vector<float> sortie;
  if (canal < 0 || canal >= Canaux) return sortie;
  sortie.reserve(static_cast<size_t>(NbTrames()));
  for (int64_t t = 0; t < NbTrames(); ++t) sortie.push_back(Echantillons[static_cast<size_t>(t * Canaux + canal)]);
  return sortie;
}

bool WavFile::Lit(const std::string& chemin, std::string& erreur) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) {
    erreur = "cannot open " + chemin;
    return false;
  }
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    erreur = chemin + " is not a WAV file";
    return false;
  }
  uint16_t format = 0, canaux = 0, bits = 0;
  uint32_t frequence = 0;
  size_t position = 12;
  while (position + 8 <= d.size()) {
    const unsigned char* morceau = d.data() + position;
    const size_t taille = Lit32(morceau + 4);
    const size_t debut = position + 8;
    if (taille > d.size() - debut) break;
    if (std::memcmp(morceau, "fmt ", 4) == 0 && taille >= 16) {
      format = Lit16(d.data() + debut);
      canaux = Lit16(d.data() + debut + 2);
      frequence = Lit32(d.data() + debut + 4);
      bits = Lit16(d.data() + debut + 14);
      if (format == kFormatExtensible && taille >= 26) format = Lit16(d.data() + debut + 24);
    } else if (std::memcmp(morceau, "data", 4) == 0) {
      const bool connu = (format == kFormatPcm && (bits == 16 || bits == 24 || bits == 32)) ||
                         (format == kFormatFlottant && bits == 32);
      if (!connu || canaux == 0) {
        erreur = chemin + ": unsupported sample format";
        return false;
      }
      const size_t octets = bits / 8u;
      const size_t trames = taille / (octets * canaux);
      Frequence = frequence;
      Canaux = canaux;
      Echantillons.resize(trames * canaux);
      for (size_t i = 0; i < Echantillons.size(); ++i) Echantillons[i] = Echantillon(d.data() + debut + i * octets, format, bits);
      return true;
    }
    position = debut + taille + (taille & 1u);
  }
  erreur = chemin + ": no audio data";
  return false;
}

bool WavFile::Ecrit(const std::string& chemin, std::string& erreur) const {
  const uint32_t octetsDonnees = static_cast<uint32_t>(Echantillons.size() * sizeof(float));
  std::vector<unsigned char> d;
  d.reserve(44 + octetsDonnees);
  AjouteTexte(d, "RIFF");
  Ajoute32(d, 36 + octetsDonnees);
  AjouteTexte(d, "WAVE");
  AjouteTexte(d, "fmt ");
  Ajoute32(d, 16);
  Ajoute16(d, kFormatFlottant);
  Ajoute16(d, static_cast<uint16_t>(Canaux));
  Ajoute32(d, static_cast<uint32_t>(Frequence));
  Ajoute32(d, static_cast<uint32_t>(Frequence * Canaux * 4));
  Ajoute16(d, static_cast<uint16_t>(Canaux * 4));
  Ajoute16(d, 32);
  AjouteTexte(d, "data");
  Ajoute32(d, octetsDonnees);
  for (float x : Echantillons) {
    uint32_t mot;
    std::memcpy(&mot, &x, sizeof mot);
    Ajoute32(d, mot);
  }
  std::ofstream f(chemin, std::ios::binary);
  if (!f.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()))) {
    erreur = "cannot write " + chemin;
    return false;
  }
  return true;
}
