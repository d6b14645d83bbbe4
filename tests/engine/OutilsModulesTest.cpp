#include "engine/OutilsModules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace outils_modules_test {

// The phase brought back by the remainder alone, as it was always computed.
float RameneParReste(float phase, float taille) {
  if (!std::isfinite(phase)) return 0.0f;
  if (!(phase > taille - 1.0f)) return phase;
  phase = std::fmod(phase, taille);
  return phase > taille - 1.0f ? phase - taille : phase;
}

TEST(OutilsModules, RamenePhaseGivesTheRemaindersValueBitForBit) {
  uint32_t etat = 2024;
  const auto aleatoire = [&etat] {
    etat = etat * 1664525u + 1013904223u;
    return static_cast<float>(etat >> 8) / 16777216.0f;
  };
  for (float taille : {1.0f, 2.0f, 3.0f, 512.0f, 1024.0f, 4096.0f, 1000.5f}) {
    SCOPED_TRACE(taille);
    // Every boundary and its neighbours, then phases spread over a few table lengths.
    for (float bord : {taille - 1.0f, taille, 2.0f * taille - 1.0f, 2.0f * taille, 3.0f * taille})
      for (float phase : {std::nextafter(bord, 0.0f), bord, std::nextafter(bord, 1e30f)})
        EXPECT_EQ(std::bit_cast<uint32_t>(OutilsModules::RamenePhase(phase, taille)),
                  std::bit_cast<uint32_t>(RameneParReste(phase, taille)))
            << phase;
    for (int i = 0; i < 100000; ++i) {
      const float phase = 4.0f * taille * aleatoire() - 1.0f;
      ASSERT_EQ(std::bit_cast<uint32_t>(OutilsModules::RamenePhase(phase, taille)),
                std::bit_cast<uint32_t>(RameneParReste(phase, taille)))
          << phase;
    }
  }
  EXPECT_EQ(OutilsModules::RamenePhase(1e18f, 512.0f), RameneParReste(1e18f, 512.0f));
  for (float horsNombre : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(std::bit_cast<uint32_t>(OutilsModules::RamenePhase(horsNombre, 512.0f)), 0u) << horsNombre;
}

// The recursions side by side give each voice what one voice at a time gives: for voice counts that
// fill a group, leave one part empty or run into a second, with an input per sample and one per
// block, and with the outputs in place of the per-sample inputs as the amplifier has them.
TEST(OutilsModules, EtatsDeFrontGiveEachVoiceItsOwnRecursion) {
  constexpr int64_t kN = 44;
  const auto etape = [](auto& y, auto x) {
    y = y + (x - y) * 0.3f;
    return y;
  };
  struct Cas {
    int64_t voix;
    int64_t pasEntree;
    bool enPlace;
  };
  for (const Cas& c : {Cas{1, 0, false}, Cas{5, 0, false}, Cas{16, 1, false}, Cas{21, 1, true}, Cas{32, 0, false}}) {
    SCOPED_TRACE(c.voix);
    std::vector<float> etats(static_cast<size_t>(c.voix)), attendus(static_cast<size_t>(c.voix));
    std::vector<std::vector<float>> entrees(static_cast<size_t>(c.voix)), sorties(entrees), voulues(entrees);
    std::vector<const float*> lues;
    std::vector<float*> ecrites, pEtats;
    for (size_t v = 0; v < etats.size(); ++v) {
      etats[v] = attendus[v] = 0.1f * static_cast<float>(v);
      for (int64_t j = 0; j < kN; ++j) entrees[v].push_back(std::sin(0.37f * static_cast<float>(j + 3 * v)));
      sorties[v].assign(kN, 0.0f);
      for (int64_t j = 0; j < kN; ++j) voulues[v].push_back(etape(attendus[v], entrees[v][static_cast<size_t>(j * c.pasEntree)]));
      lues.push_back(entrees[v].data());
      ecrites.push_back(c.enPlace ? entrees[v].data() : sorties[v].data());
      pEtats.push_back(&etats[v]);
    }
    OutilsModules::EtatsDeFront(c.voix, kN, pEtats.data(), lues.data(), c.pasEntree, ecrites.data(), etape);
    for (size_t v = 0; v < etats.size(); ++v) {
      EXPECT_EQ(std::vector<float>(ecrites[v], ecrites[v] + kN), voulues[v]) << "voice " << v;
      EXPECT_EQ(etats[v], attendus[v]) << "voice " << v;
    }
  }
}

}  // namespace outils_modules_test
