#pragma once
// Flushes denormal results and inputs to zero for the duration of a render call, then gives the
// caller back its own floating-point control word. Decaying filters and smoothers would otherwise
// crawl through the very slow denormal range.

#include <xmmintrin.h>

class GardeDenormales {
 public:
  GardeDenormales() : m_sauvegarde(_mm_getcsr()) { _mm_setcsr(m_sauvegarde | kFlushToZero | kDenormalsAreZero); }
  ~GardeDenormales() { _mm_setcsr(m_sauvegarde); }
  GardeDenormales(const GardeDenormales&) = delete;
  GardeDenormales& operator=(const GardeDenormales&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned m_sauvegarde;
};
