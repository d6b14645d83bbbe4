#include "engine/CTableInterpolee.h"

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
