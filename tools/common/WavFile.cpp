/*
 * Converts between WAV files and interleaved float samples. Reading takes the whole file into
 * memory through InputFile, walks its chunks up to the sample data and scales each sample by the
 * format found on the way, so the format chunk must come before the data. Writing checks the size
 * first, builds the fixed header in memory and puts the samples after it unconverted. The members
 * are replaced only once a readable format has been found, so a refused file leaves them as they
 * were.
 */
#include "tools/common/WavFile.h"

#include "tools/common/InputFile.h"

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <span>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFlottant = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kTailleEntete = 44;
constexpr uint32_t kOctetsFlottant = 4;
constexpr uint64_t kTailleMax = UINT32_MAX;  // the RIFF size word counts all but its first 8 bytes

uint32_t Lit32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Lit16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The 44-byte header of a float file, filled in order.
class Entete {
 public:
  // Takes exactly four characters, the length of a chunk name. The calls together must fill
  // kTailleEntete bytes and no more.
  void Texte(const char* t) {
    std::memcpy(&m_octets[m_position], t, 4);
    m_position += 4;
  }
  void Mot32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_octets[m_position++] = static_cast<unsigned char>(v >> (8 * i));
  }
  void Mot16(uint16_t v) {
    m_octets[m_position++] = static_cast<unsigned char>(v);
    m_octets[m_position++] = static_cast<unsigned char>(v >> 8);
  }
  const std::array<unsigned char, kTailleEntete>& Octets() const { return m_octets; }

 private:
  std::array<unsigned char, kTailleEntete> m_octets{};
  size_t m_position = 0;
};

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
      // The three bytes go to the top of the word so that the shift back copies the sign: FF FF FF
      // becomes 0xFFFFFF00, then -1.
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
  // Frame 3 of channel 1 in a stereo file is at 3 * 2 + 1 = 7.
  for (int64_t t = 0; t < NbTrames(); ++t) sortie.push_back(Echantillons[static_cast<size_t>(t * Canaux + canal)]);
  return sortie;
}

bool WavFile::Tient(int64_t trames, int64_t canaux) {
  if (trames < 0 || canaux <= 0) return false;
  const auto donnees = static_cast<uint64_t>(trames) * static_cast<uint64_t>(canaux) * kOctetsFlottant;
  // The RIFF size also counts the 36 header bytes after its own word, which leaves 4294967259 for
  // samples: 536870907 stereo frames of 8 bytes.
  return donnees <= kTailleMax - (kTailleEntete - 8);
}

bool WavFile::Lit(const std::string& chemin, std::string& erreur) {
  std::string contenu;
  if (!InputFile::Read(chemin, contenu, erreur)) return false;
  const std::span<const unsigned char> d(reinterpret_cast<const unsigned char*>(contenu.data()), contenu.size());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    erreur = "not a WAV file";
    return false;
  }
  uint16_t format = 0, canaux = 0, bits = 0;
  uint32_t frequence = 0;
  size_t position = 12;
  while (position + 8 <= d.size()) {
    const unsigned char* morceau = d.data() + position;
    const size_t taille = Lit32(morceau + 4);
    const size_t debut = position + 8;
    // The loop condition keeps debut within the file, so the subtraction cannot wrap; a chunk that
    // claims more than is left ends the search.
    if (taille > d.size() - debut) break;
    if (std::memcmp(morceau, "fmt ", 4) == 0 && taille >= 16) {
      format = Lit16(d.data() + debut);
      canaux = Lit16(d.data() + debut + 2);
      frequence = Lit32(d.data() + debut + 4);
      bits = Lit16(d.data() + debut + 14);
      // The extensible form keeps the real format code in the first two bytes of its subformat
      // field, at offset 24, so 26 bytes are needed.
      if (format == kFormatExtensible && taille >= 26) format = Lit16(d.data() + debut + 24);
    } else if (std::memcmp(morceau, "data", 4) == 0) {
      const bool connu = (format == kFormatPcm && (bits == 16 || bits == 24 || bits == 32)) ||
                         (format == kFormatFlottant && bits == 32);
      if (!connu || canaux == 0) {
        erreur = "unsupported sample format (16, 24 or 32-bit PCM or 32-bit float are read)";
        return false;
      }
      const size_t octets = bits / 8u;
      // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are
      // dropped.
      const size_t trames = taille / (octets * canaux);
      Frequence = frequence;
      Canaux = canaux;
      Echantillons.resize(trames * canaux);
      for (size_t i = 0; i < Echantillons.size(); ++i) Echantillons[i] = Echantillon(d.data() + debut + i * octets, format, bits);
      return true;
    }
    // Chunks start at even offsets, so one of 3 bytes is followed by a padding byte that its size
    // leaves out.
    position = debut + taille + (taille & 1u);
  }
  erreur = "no audio data";
  return false;
}

bool WavFile::Ecrit(const std::string& chemin, std::string& erreur) const {
  // Refused before the file is opened, since opening would empty a file already there.
  if (!Tient(NbTrames(), Canaux)) {
    erreur = "more samples than a WAV file holds; render fewer seconds or at a lower rate";
    return false;
  }
  const auto octetsDonnees = static_cast<uint32_t>(Echantillons.size() * kOctetsFlottant);
  Entete e;
  e.Texte("RIFF");
  // One second of stereo at 44100 Hz is 352800 bytes of samples, so 352836 here.
  e.Mot32(static_cast<uint32_t>(kTailleEntete - 8) + octetsDonnees);
  e.Texte("WAVE");
  e.Texte("fmt ");
  e.Mot32(16);
  e.Mot16(kFormatFlottant);
  e.Mot16(static_cast<uint16_t>(Canaux));
  e.Mot32(static_cast<uint32_t>(Frequence));
  e.Mot32(static_cast<uint32_t>(Frequence * Canaux * kOctetsFlottant));
  e.Mot16(static_cast<uint16_t>(Canaux * kOctetsFlottant));
  e.Mot16(32);
  e.Texte("data");
  e.Mot32(octetsDonnees);
  // The samples go out as little-endian 32-bit floats, the machine's own layout.
  static_assert(std::endian::native == std::endian::little);
  std::ofstream f(chemin, std::ios::binary);
  f.write(reinterpret_cast<const char*>(e.Octets().data()), static_cast<std::streamsize>(e.Octets().size()));
  f.write(reinterpret_cast<const char*>(Echantillons.data()), static_cast<std::streamsize>(octetsDonnees));
  if (!f) {
    erreur = "cannot write it (check that its folder exists and is writable)";
    return false;
  }
  return true;
}
