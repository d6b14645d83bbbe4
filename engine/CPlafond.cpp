#include "engine/CPlafond.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kEcart = CPlafond::kPlafond - CPlafond::kCoude;
}  // namespace

float CPlafond::Applique(float x) {
  const float amplitude = std::fabs(x);
  if (!(amplitude > kCoude)) return x;
  // kCoude + kEcart·tanh(u) has slope 1 at the knee and approaches kPlafond from below; the min
  // keeps float rounding from stepping past it.
  const float courbe = std::min(kCoude + kEcart * std::tanh((amplitude - kCoude) / kEcart), kPlafond);
  return std::copysign(courbe, x);
}

void CPlafond::Traitement(float* bloc, int64_t nombre) {
  for (int64_t i = 0; i < nombre; ++i) bloc[i] = Applique(bloc[i]);
}
