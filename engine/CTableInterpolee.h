#pragma once
// A function tabulated over [xMin, xMax] and read with linear interpolation, so that the filter's
// per-sample paths need no library call for exponentials and tangents.

#include <cstdint>

// How a table is handed over in a parameter record: the table (owned by whoever filled it), its
// entry count and the range it covers. Entry i holds F(xMin + i (xMax - xMin) / NbEntrees).
struct GroupeTable {
  const float* Table = nullptr;
  int64_t NbEntrees = 0;
  float XMin = 0.0f;
  float XMax = 0.0f;
};

class CTableInterpolee {
 public:
  static constexpr int64_t kTailleConstruite = 8192;

  CTableInterpolee() = default;
  ~CTableInterpolee();
  CTableInterpolee(const CTableInterpolee&) = delete;
  CTableInterpolee& operator=(const CTableInterpolee&) = delete;

  // Reads the given table; when the group holds none, builds (and owns) kTailleConstruite entries
  // of `fonction` over [xMin, xMax]. 0 on success, 1 when the table cannot be allocated.
  int64_t Init(const GroupeTable& groupe, double (*fonction)(double), float xMin, float xMax);
  void Fin();

  // Values outside the range (and NaN) read the nearest end of the table.
  float Valeur(float x) const {
    if (!(x < m_xMax)) return m_table[m_nbEntrees - 1];
    if (x <= m_xMin) return m_table[0];
    const float u = (x - m_xMin) * m_entreesParUnite;
    int64_t i = static_cast<int64_t>(u);
    if (i > m_nbEntrees - 1) i = m_nbEntrees - 1;
    const float f = u - static_cast<float>(i);
    const int64_t suivant = i + 1 < m_nbEntrees ? i + 1 : i;
    return (1.0f - f) * m_table[i] + f * m_table[suivant];
  }
  // Valeur of each of n arguments (at most kSerieMax): the entry and weight of each are found in a
  // first pass without branches, which vectorises, the table is read in a second and the values
  // formed in a third, which vectorises too.
  static constexpr int64_t kSerieMax = 64;
  void Valeurs(const float* x, int64_t n, float* sortie) const;

 private:
  const float* m_table = nullptr;
  float* m_tableConstruite = nullptr;
  int64_t m_nbEntrees = 0;
  float m_xMin = 0.0f;
  float m_xMax = 0.0f;
  float m_entreesParUnite = 0.0f;
};
