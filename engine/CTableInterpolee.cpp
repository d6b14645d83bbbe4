/*
 * Reads a tabulated function with linear interpolation, a series of arguments at a time. Init
 * either borrows the caller's table or computes its own, and both ways leave the same table, range
 * and entries-per-unit factor for the readers. Valeurs packs these into a Lecture and passes it
 * through a function pointer chosen once, according to the processor. Init must have succeeded
 * before a read, since Valeurs does not test for a missing table.
 */
#include "engine/CTableInterpolee.h"

#include <algorithm>
#include <array>

#include "engine/OutilsModules.h"
#include "engine/Processeur.h"

CTableInterpolee::~CTableInterpolee() { Fin(); }

int64_t CTableInterpolee::Init(const GroupeTable& groupe, double (*fonction)(double), float xMin, float xMax) {
  Fin();
  if (groupe.Table && groupe.NbEntrees > 0 && groupe.XMax > groupe.XMin) {
    // A borrowed table is not copied. m_tableConstruite stays null, so Fin does not free it, and
    // its owner must keep it alive while this object reads it.
    m_table = groupe.Table;
    m_nbEntrees = groupe.NbEntrees;
    m_xMin = groupe.XMin;
    m_xMax = groupe.XMax;
  } else {
    m_tableConstruite = OutilsModules::AlloueFlottants(kTailleConstruite);
    if (!m_tableConstruite) return 1;
    // The step divides by the entry count, so the last entry lies one step before xMax: over [0,
    // 1], entry 8191 holds the value at 8191/8192.
    const double pas = (static_cast<double>(xMax) - xMin) / kTailleConstruite;
    for (int64_t i = 0; i < kTailleConstruite; ++i)
      m_tableConstruite[i] = static_cast<float>(fonction(xMin + pas * static_cast<double>(i)));
    m_table = m_tableConstruite;
    m_nbEntrees = kTailleConstruite;
    m_xMin = xMin;
    m_xMax = xMax;
  }
  m_entreesParUnite = static_cast<float>(m_nbEntrees) / (m_xMax - m_xMin);
  return 0;
}

void CTableInterpolee::Fin() {
  OutilsModules::LibereFlottants(m_tableConstruite);
  m_tableConstruite = nullptr;
  m_table = nullptr;
  m_nbEntrees = 0;
}

namespace {

struct Lecture {
  const float* table;
  int32_t dernier;  // the last entry
  float xMin, xMax, entreesParUnite;
};

using FonctionValeurs = void (*)(const Lecture&, const float*, int64_t, float*);

// Compiled twice, below: for the processor's base vectors and for AVX2 (without fused
// multiply-add, which would round differently from Valeur).
[[gnu::always_inline]] inline void CorpsValeurs(const Lecture& l, const float* x, int64_t n, float* sortie) {
  // An argument at or beyond an end reads that end's entry with weight 0, which is Valeur's value.
  std::array<int32_t, CTableInterpolee::kSerieMax> entree, suivante;
  std::array<float, CTableInterpolee::kSerieMax> poids, poidsSuivante;
  for (int64_t j = 0; j < n; ++j) {
    const float dansLaTable = (x[j] - l.xMin) * l.entreesParUnite;
    // Outside the range, and for NaN, u becomes 0 before the conversion to an integer, which is
    // undefined for NaN. With xMin = 0 and 10 entries per unit, x = 0.25 gives u = 2.5: entries 2
    // and 3, half each.
    const float u = (x[j] > l.xMin) & (x[j] < l.xMax) ? dansLaTable : 0.0f;  // '&': no branch
    const int32_t i = std::min(static_cast<int32_t>(u), l.dernier);
    const float f = u - static_cast<float>(i);
    entree[j] = x[j] < l.xMax ? i : l.dernier;
    suivante[j] = std::min(entree[j] + 1, l.dernier);
    poids[j] = 1.0f - f;
    poidsSuivante[j] = f;
  }
  std::array<float, CTableInterpolee::kSerieMax> lue, lueSuivante;
  for (int64_t j = 0; j < n; ++j) {
    lue[j] = l.table[entree[j]];
    lueSuivante[j] = l.table[suivante[j]];
  }
  for (int64_t j = 0; j < n; ++j) sortie[j] = poids[j] * lue[j] + poidsSuivante[j] * lueSuivante[j];
}

void ValeursBase(const Lecture& l, const float* x, int64_t n, float* sortie) { CorpsValeurs(l, x, n, sortie); }

__attribute__((target("avx2"))) void ValeursAvx2(const Lecture& l, const float* x, int64_t n, float* sortie) {
  CorpsValeurs(l, x, n, sortie);
}

const FonctionValeurs LitValeurs = ProcesseurAvecAvx2() ? ValeursAvx2 : ValeursBase;

}  // namespace

void CTableInterpolee::Valeurs(const float* x, int64_t n, float* sortie) const {
  LitValeurs({m_table, static_cast<int32_t>(m_nbEntrees - 1), m_xMin, m_xMax, m_entreesParUnite}, x, n, sortie);
}
