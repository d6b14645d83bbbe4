#pragma once
// An exponential read from a table by linear interpolation between its entries: `taille` entries
// over exponents min .. max; the ends hold beyond them.

#include <algorithm>
#include <array>
#include <cstdint>

struct TableExp {
  const float* valeurs = nullptr;
  int64_t taille = 0;
  float min = 0.0f;
  float max = 0.0f;
  float echelle = 0.0f;  // entries per unit of exponent
  float origine = 0.0f;  // -min * echelle

  float Lit(float x) const {
    if (x >= max) return valeurs[taille - 1];
    if (!(x > min)) return valeurs[0];
    const float u = x * echelle + origine;
    const int64_t i = std::min(static_cast<int64_t>(u), taille - 1);
    const float t = u - static_cast<float>(i);
    const int64_t suivant = std::min(i + 1, taille - 1);
    return (1.0f - t) * valeurs[i] + t * valeurs[suivant];
  }

  // Lit of each of n exponents (at most kSerieMax): the entry and weight of each are found in a
  // first pass without branches, which vectorises, the table is read in a second and the values
  // formed in a third, which vectorises too. Always inlined, so that a caller compiled for wider
  // vectors reads with them.
  static constexpr int64_t kSerieMax = 64;
  [[gnu::always_inline]] void LitSerie(const float* x, int64_t n, float* sortie) const {
    // An exponent at or beyond an end reads that end's entry with weight 0, which is Lit's value.
    const auto dernier = static_cast<int32_t>(taille - 1);
    std::array<int32_t, kSerieMax> entree, suivante;
    std::array<float, kSerieMax> poids, poidsSuivante;
    for (int64_t j = 0; j < n; ++j) {
      const float dansLaTable = x[j] * echelle + origine;
      const float u = (x[j] > min) & (x[j] < max) ? dansLaTable : 0.0f;  // '&': no branch
      const int32_t i = std::min(static_cast<int32_t>(u), dernier);
      const float t = u - static_cast<float>(i);
      entree[j] = x[j] >= max ? dernier : i;
      suivante[j] = std::min(entree[j] + 1, dernier);
      poids[j] = 1.0f - t;
      poidsSuivante[j] = t;
    }
    std::array<float, kSerieMax> lue, lueSuivante;
    for (int64_t j = 0; j < n; ++j) {
      lue[j] = valeurs[entree[j]];
      lueSuivante[j] = valeurs[suivante[j]];
    }
    for (int64_t j = 0; j < n; ++j) sortie[j] = poids[j] * lue[j] + poidsSuivante[j] * lueSuivante[j];
  }
};
