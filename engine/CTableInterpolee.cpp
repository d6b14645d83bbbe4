#include "engine/CTableInterpolee.h"

#include <algorithm>
#include <array>

#include "engine/OutilsModules.h"

CTableInterpolee::~CTableInterpolee() { Fin(); }

int64_t CTableInterpolee::Init(const GroupeTable& groupe, double (*fonction)(double), float xMin, float xMax) {
  Fin();
  if (groupe.Table && groupe.NbEntrees > 0 && groupe.XMax > groupe.XMin) {
    m_table = groupe.Table;
    m_nbEntrees = groupe.NbEntrees;
    m_xMin = groupe.XMin;
    m_xMax = groupe.XMax;
  } else {
    m_tableConstruite = OutilsModules::AlloueFlottants(kTailleConstruite);
    if (!m_tableConstruite) return 1;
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
  delete[] m_tableConstruite;
  m_tableConstruite = nullptr;
  m_table = nullptr;
  m_nbEntrees = 0;
}

void CTableInterpolee::Valeurs(const float* x, int64_t n, float* sortie) const {
  // An argument at or beyond an end reads that end's entry with weight 0, which is Valeur's value.
  const auto dernier = static_cast<int32_t>(m_nbEntrees - 1);
  std::array<int32_t, kSerieMax> entree, suivante;
  std::array<float, kSerieMax> poids, poidsSuivante;
  for (int64_t j = 0; j < n; ++j) {
    const float dansLaTable = (x[j] - m_xMin) * m_entreesParUnite;
    const float u = (x[j] > m_xMin) & (x[j] < m_xMax) ? dansLaTable : 0.0f;  // '&': no branch
    const int32_t i = std::min(static_cast<int32_t>(u), dernier);
    const float f = u - static_cast<float>(i);
    entree[j] = x[j] < m_xMax ? i : dernier;
    suivante[j] = std::min(entree[j] + 1, dernier);
    poids[j] = 1.0f - f;
    poidsSuivante[j] = f;
  }
  for (int64_t j = 0; j < n; ++j) sortie[j] = poids[j] * m_table[entree[j]] + poidsSuivante[j] * m_table[suivante[j]];
}
