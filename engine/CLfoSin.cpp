#include "engine/CLfoSin.h"

#include <cmath>
#include <numbers>

#include "engine/OutilsModules.h"

namespace {
constexpr float kVitesseInitiale = 0.1f;
// The exponential stage maps p * sine in [-1, 1] onto entries 0..8190 around its centre.
constexpr double kBaseExp = 4.0;
constexpr float kEchelleExp = 4095.0f;
constexpr float kDecalageExp = 4095.0f;
constexpr int64_t kDernierIndexExp = 8190;
}  // namespace

int64_t CLfoSin::Init(const ParamLfoSin* param, int64_t /*code*/) {
  Fin();
  m_echParAppel = param->NbEchParAppel;
  ChgtFreq(param->FreqEch);
  m_sinus = OutilsModules::AlloueFlottants(kTailleSinus + 1);
  m_exp = OutilsModules::AlloueFlottants(kTailleExp);
  if (!m_sinus || !m_exp) {
    Fin();
    return 1;
  }
  for (int64_t i = 0; i < kTailleSinus; ++i)
    m_sinus[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kTailleSinus));
  m_sinus[kTailleSinus] = m_sinus[0];
  for (int64_t i = 0; i < kTailleExp; ++i)
    m_exp[i] = static_cast<float>(
        std::pow(kBaseExp, static_cast<double>(2 * i - kDernierIndexExp) / static_cast<double>(kDernierIndexExp)));
  m_vitesse = kVitesseInitiale;
  m_phase = 0.0f;
  m_derniereSortie = 0.0f;
  return 0;
}

int64_t CLfoSin::Parametrage(const ParamLfoSin* param, int64_t code) {
  if (code != kCodeVitesse) return 0;
  m_vitesse = static_cast<float>(OutilsModules::VitesseBornee(param->Vitesse, kVitesseMin, kVitesseMax));
  return 0;
}

void CLfoSin::ChgtFreq(float fs) {
  m_secondesParAppel = static_cast<float>(m_echParAppel) / OutilsModules::FrequenceValide(fs);
}

void CLfoSin::ReStart() {
  m_phase = 0.0f;
  m_derniereSortie = 0.0f;
}

void CLfoSin::Fin() {
  delete[] m_sinus;
  delete[] m_exp;
  m_sinus = nullptr;
  m_exp = nullptr;
}

float CLfoSin::GestionLfo() {
  m_phase += static_cast<float>(kTailleSinus) * m_secondesParAppel * m_vitesse;
  m_phase = OutilsModules::RamenePhase(m_phase, static_cast<float>(kTailleSinus));
  const int64_t i = static_cast<int64_t>(m_phase);
  const float f = m_phase - static_cast<float>(i);
  m_derniereSortie = (1.0f - f) * m_sinus[i] + f * m_sinus[i + 1];
  return m_derniereSortie;
}

float CLfoSin::SortieLfoPuissance(float p) const {
  // A bad stored depth can put p * sine outside [-1, 1]: stay on the table.
  float x = p * m_derniereSortie * kEchelleExp + kDecalageExp;
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > static_cast<float>(kDernierIndexExp)) x = static_cast<float>(kDernierIndexExp);
  const int64_t i = static_cast<int64_t>(x);
  const float f = x - static_cast<float>(i);
  return (1.0f - f) * m_exp[i] + f * m_exp[i + 1];
}
