#include "engine/OutilsModules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

}  // namespace outils_modules_test
