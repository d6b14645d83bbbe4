#include "engine/CPasseBasEchelle.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>

namespace {

constexpr float kCompensationPlafond = 1.0f / 64.0f;  // ceiling falls by k/64 of fmax

// Limiter steps of the peak follower.
constexpr float kCreteSure = 1.0f;
constexpr float kCreteFaible = 1.3f;
constexpr float kCreteMoyenne = 1.5f;
constexpr float kCreteInstable = 5.0f;
constexpr float kLimiteFaible = 0.99f;
constexpr float kLimiteMoyenne = 0.9f;

// Tolerance of a block-rate cutoff move applied at once, below and at the ceiling.
constexpr float kBandeBasse = 0.9756f;
constexpr float kBandeHaute = 1.025f;
constexpr float kBandeBasseAuPlafond = 0.995f;
constexpr float kBandeHauteAuPlafond = 1.005f;

constexpr float kResonanceSansLimiteur = 3.5f;  // below it the limiter restarts every block
constexpr double kEtatInfime = 1e-20;

void EffaceSiInfime(double& valeur) {
  if (std::fabs(valeur) < kEtatInfime) valeur = 0.0;
}

}  // namespace

float CPasseBasEchelle::ResonanceCible(float resonance) {
  return std::min(kFacteurResonance * resonance, kResonanceMax);
}

void CPasseBasEchelle::ArmeKick(float frequence, const ContexteFiltre& contexte, int64_t tailleBloc) {
  m_periodeKick = frequence != 0.0f ? 1.0f / frequence : kPeriodeKickSansFrequence;
  if (m_crete < kSeuilSilenceKick)
    m_kick = kPeriodesKick * contexte.fs * m_periodeKick / static_cast<float>(tailleBloc) + kArrondiKick;
}

float CPasseBasEchelle::Plafond(const ContexteFiltre& contexte) const {
  return contexte.fmax * (1.0f - static_cast<float>(m_k) * kCompensationPlafond);
}

float CPasseBasEchelle::Borne(float coupure, float plafond) {
  if (coupure > plafond) return plafond;
  if (coupure < ContexteFiltre::kCoupureMin) return ContexteFiltre::kCoupureMin;
  return coupure;
}

void CPasseBasEchelle::Redemarre(float coupure, float kCible, const ContexteFiltre& contexte, int64_t tailleBloc) {
  m_k = kCible;
  m_coupure = Borne(coupure, Plafond(contexte));
  std::fill(std::begin(m_x), std::end(m_x), 0.0);
  std::fill(std::begin(m_y), std::end(m_y), 0.0);
  CoefficientsCoupure(contexte);
  CoefficientsResonance();
  m_crete = 1.0f;
  m_correction = 1.0f;
  m_limiteur = 1.0f;
  m_kick = m_k > kSeuilKick
      ? kPeriodesKick * contexte.fs * m_periodeKick / static_cast<float>(tailleBloc) + kArrondiKick
      : 0.0f;
}

inline void CPasseBasEchelle::CoefficientsCoupure(double coupure, const ContexteFiltre& contexte, Coefficients& c) {
  const double a = 2.0 * std::numbers::pi * contexte.TransformationFrequence(static_cast<float>(coupure)) /
                   static_cast<double>(contexte.fs);
  const double a2 = a * a;
  const double a3 = a2 * a;
  const double a4 = a2 * a2;
  // a^4 (1 + z^-1)^4 over ((a + 2) + (a - 2) z^-1)^4, expanded.
  c.b[0] = a4;
  c.b[1] = 4.0 * a4;
  c.b[2] = 6.0 * a4;
  c.b[3] = 4.0 * a4;
  c.b[4] = a4;
  c.a[0] = a4 + 8.0 * a3 + 24.0 * a2 + 32.0 * a + 16.0;
  c.a[1] = 4.0 * a4 + 16.0 * a3 - 64.0 * a - 64.0;
  c.a[2] = 6.0 * a4 - 48.0 * a2 + 96.0;
  c.a[3] = 4.0 * a4 - 16.0 * a3 + 64.0 * a - 64.0;
  c.a[4] = a4 - 8.0 * a3 + 24.0 * a2 - 32.0 * a + 16.0;
}

void CPasseBasEchelle::CoefficientsCoupure(const ContexteFiltre& contexte) {
  Coefficients c;
  CoefficientsCoupure(m_coupure, contexte, c);
  std::copy(std::begin(c.b), std::end(c.b), m_numerateur);
  std::copy(std::begin(c.a), std::end(c.a), m_denominateur);
}

void CPasseBasEchelle::CoefficientsResonance() {
  for (int i = 0; i <= kOrdre; ++i) m_denominateurResonant[i] = m_denominateur[i] + m_k * m_numerateur[i];
}

void CPasseBasEchelle::AjouteKick(float* entree, int64_t n, ContexteFiltre& contexte) {
  if (m_kick <= 0.0f) return;
  for (int64_t j = 0; j < n; ++j) {
    const double x = contexte.PasChaotique(1.0);
    entree[j] += static_cast<float>(2.0 * (2.0 * x - 1.0));
  }
  m_kick = std::max(0.0f, m_kick - 1.0f);
}

CPasseBasEchelle::Etat CPasseBasEchelle::Charge() const {
  return {m_k,    m_x[0], m_x[1], m_x[2],     m_x[3],       m_y[0],    m_y[1],
          m_y[2], m_y[3], m_crete, m_correction, m_limiteur};
}

// Puts the block's values back, with the last sample's coefficients.
void CPasseBasEchelle::Range(const Etat& e, const Coefficients& c) {
  m_k = e.k;
  m_x[0] = e.x0;
  m_x[1] = e.x1;
  m_x[2] = e.x2;
  m_x[3] = e.x3;
  m_y[0] = e.y0;
  m_y[1] = e.y1;
  m_y[2] = e.y2;
  m_y[3] = e.y3;
  m_crete = e.crete;
  m_correction = e.correction;
  m_limiteur = e.limiteur;
  std::copy(std::begin(c.b), std::end(c.b), m_numerateur);
  std::copy(std::begin(c.a), std::end(c.a), m_denominateur);
  CoefficientsResonance();
}

inline float CPasseBasEchelle::Echantillon(Etat& e, float x, float kCible, float c, const Coefficients& coef) {
  e.k -= (e.k - static_cast<double>(kCible) * e.correction) * c;
  const double* b = coef.b;
  double a[kOrdre + 1];
  for (int i = 0; i <= kOrdre; ++i) a[i] = coef.a[i] + e.k * b[i];
  double y = (b[0] * x + b[1] * e.x0 + b[2] * e.x1 + b[3] * e.x2 + b[4] * e.x3 - a[1] * e.y0 - a[2] * e.y1 -
              a[3] * e.y2 - a[4] * e.y3) / a[0];

  const float amplitude = static_cast<float>(std::fabs(y));
  if (amplitude > e.crete)
    e.crete = amplitude;
  else
    e.crete -= c * (e.crete - amplitude);

  if (e.crete < kCreteSure) {
    e.limiteur = 1.0f;
  } else if (e.crete < kCreteFaible) {
    e.limiteur = kLimiteFaible;
  } else if (e.crete < kCreteMoyenne) {
    e.limiteur = kLimiteMoyenne;
  } else if (e.crete < kCreteInstable) {
    e.limiteur = 1.0f / e.crete;
  } else {
    // Unstable (or not a number): silence the sample and let the resonance glide back from 0. A
    // follower that holds NaN would keep the voice silent for good, so it starts over.
    e.k = 0.0;
    e.y0 = e.y1 = e.y2 = e.y3 = 0.0;
    y = 0.0;
    if (std::isnan(e.crete)) e.crete = 1.0f;
  }
  e.correction -= (e.correction - e.limiteur) * c;

  e.y3 = e.y2;
  e.y2 = e.y1;
  e.y1 = e.y0;
  e.y0 = y;
  e.x3 = e.x2;
  e.x2 = e.x1;
  e.x1 = e.x0;
  e.x0 = x;
  return static_cast<float>(kGainSortie * y);
}

void CPasseBasEchelle::FiltreBloc(float* entree, float* fm, bool fmLente, float base, float kCible, float* sortie,
                                  int64_t n, ContexteFiltre& contexte) {
  AjouteKick(entree, n, contexte);
  const float c = contexte.cResonance;
  if (fmLente) {
    const float plafond = Plafond(contexte);
    const float cible = Borne(fm[0] != 0.0f ? base * contexte.Puissance512.Valeur(fm[0]) : base, plafond);
    const float rapport = static_cast<float>(m_coupure) / cible;
    const bool sousPlafond = m_coupure < plafond;
    const float basse = sousPlafond ? kBandeBasse : kBandeBasseAuPlafond;
    const float haute = sousPlafond ? kBandeHaute : kBandeHauteAuPlafond;
    if (rapport >= basse && rapport <= haute) {
      m_coupure = cible;
      Coefficients coef;
      CoefficientsCoupure(m_coupure, contexte, coef);
      if (kCible < kResonanceSansLimiteur) {
        m_crete = 1.0f;
        m_correction = 1.0f;
      }
      Etat e = Charge();
      for (int64_t j = 0; j < n; ++j) sortie[j] = Echantillon(e, entree[j], kCible, c, coef);
      Range(e, coef);
      return;
    }
    std::fill(fm + 1, fm + n, fm[0]);
  }
  FiltreParEchantillon(entree, fm, base, kCible, sortie, n, contexte);
}

// The cutoff moves every sample: the block's coefficients first, the recursion after them.
void CPasseBasEchelle::FiltreParEchantillon(const float* entree, const float* fm, float base, float kCible,
                                            float* sortie, int64_t n, const ContexteFiltre& contexte) {
  constexpr int64_t kMorceau = 64;
  const float plafond = Plafond(contexte);
  Coefficients coef[kMorceau];
  Etat e = Charge();
  for (int64_t debut = 0; debut < n; debut += kMorceau) {
    const int64_t fin = std::min(kMorceau, n - debut);
    for (int64_t j = 0; j < fin; ++j) {
      const float cible = Borne(base * contexte.Puissance512.Valeur(fm[debut + j]), plafond);
      m_coupure -= (m_coupure - cible) * contexte.cCoupure;
      CoefficientsCoupure(m_coupure, contexte, coef[j]);
    }
    for (int64_t j = 0; j < fin; ++j)
      sortie[debut + j] = Echantillon(e, entree[debut + j], kCible, contexte.cResonance, coef[j]);
    if (debut + fin == n) Range(e, coef[fin - 1]);
  }
}

void CPasseBasEchelle::EffaceEtatsInfimes() {
  // The recursion is cleared as a whole: zeroing some of its values while others remain would
  // itself excite the resonance.
  double plusGrand = 0.0;
  for (int i = 0; i < kOrdre; ++i) plusGrand = std::max({plusGrand, std::fabs(m_x[i]), std::fabs(m_y[i])});
  if (plusGrand < kEtatInfime) {
    std::fill(std::begin(m_x), std::end(m_x), 0.0);
    std::fill(std::begin(m_y), std::end(m_y), 0.0);
  }
  EffaceSiInfime(m_k);
  if (std::fabs(m_crete) < kEtatInfime) m_crete = 0.0f;
}
