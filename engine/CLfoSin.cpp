/*
 * Steps a phase through one sine period and turns the value read into a power of four. GestionLfo
 * moves the phase by one call's worth of time and stores the interpolated sine; SortieLfoPuissance
 * reads that stored value and moves nothing, so one step can serve several depths. Init must come
 * before both, as the table pointers are null until then and again after Fin.
 */
#include "engine/CLfoSin.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/OutilsModules.h"

namespace {
constexpr float kVitesseInitiale = 0.1f;
// The exponential stage maps p * sine in [-1, 1] onto entries 0..8190 around its centre.
constexpr double kBaseExp = 4.0;
constexpr float kEchelleExp = 4095.0f;
constexpr float kDecalageExp = 4095.0f;
// Last index an interpolation may start from, since it also reads the next entry, 8191, the
// table's last. Entry 0 holds 0.25, entry 4095 holds 1 and entry 8190 holds 4.
constexpr int64_t kDernierIndexExp = 8190;

// The tables every CLfoSin reads, filled once per process on first use.
struct Tables {
  std::array<float, CLfoSin::kTailleSinus + 1> sinus{};
  std::array<float, CLfoSin::kTailleExp> exp{};
  Tables() {
    for (int64_t i = 0; i < CLfoSin::kTailleSinus; ++i)
      sinus[static_cast<size_t>(i)] =
          static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / CLfoSin::kTailleSinus));
    sinus[CLfoSin::kTailleSinus] = sinus[0];
    for (int64_t i = 0; i < CLfoSin::kTailleExp; ++i)
      exp[static_cast<size_t>(i)] = static_cast<float>(
          std::pow(kBaseExp, static_cast<double>(2 * i - kDernierIndexExp) / static_cast<double>(kDernierIndexExp)));
  }
};

const Tables& TablesCommunes() {
  static const Tables tables;
  return tables;
}
}  // namespace

int64_t CLfoSin::Init(const ParamLfoSin* param, int64_t /*code*/) {
  Fin();
  m_echParAppel = param->NbEchParAppel;
  ChgtFreq(param->FreqEch);
  m_sinus = TablesCommunes().sinus.data();
  m_exp = TablesCommunes().exp.data();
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
  m_sinus = nullptr;
  m_exp = nullptr;
}

float CLfoSin::GestionLfo() {
  // One sample per call at 44100 Hz and 0.1 Hz moves the phase by 8192 / 44100 * 0.1, about 0.0186
  // entries.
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
  // Written as a negation so that a NaN lands on entry 0 too.
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > static_cast<float>(kDernierIndexExp)) x = static_cast<float>(kDernierIndexExp);
  // With p = 0.5 at the sine's crest, x = 6142.5: halfway between two entries around 4^0.5 = 2.
  const int64_t i = static_cast<int64_t>(x);
  const float f = x - static_cast<float>(i);
  return (1.0f - f) * m_exp[i] + f * m_exp[i + 1];
}
