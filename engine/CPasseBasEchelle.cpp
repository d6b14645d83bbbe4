#include "engine/CPasseBasEchelle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "engine/OutilsModules.h"
#include "engine/Processeur.h"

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
  m_crete = 1.0f;
  m_correction = 1.0f;
  m_limiteur = 1.0f;
  m_kick = m_k > kSeuilKick
      ? kPeriodesKick * contexte.fs * m_periodeKick / static_cast<float>(tailleBloc) + kArrondiKick
      : 0.0f;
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

void CPasseBasEchelle::Range(const Etat& e) {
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
}

CPasseBasEchelle::BlocVoix CPasseBasEchelle::PrepareBloc(float* entree, float* fm, bool fmLente, float base,
                                                         float kCible, float* tangentes, float* sortie, int64_t n,
                                                         ContexteFiltre& contexte) {
  AjouteKick(entree, n, contexte);
  if (fmLente) {
    const float plafond = Plafond(contexte);
    const float cible = Borne(fm[0] != 0.0f ? base * contexte.Puissance512.Valeur(fm[0]) : base, plafond);
    const float rapport = static_cast<float>(m_coupure) / cible;
    const bool sousPlafond = m_coupure < plafond;
    const float basse = sousPlafond ? kBandeBasse : kBandeBasseAuPlafond;
    const float haute = sousPlafond ? kBandeHaute : kBandeHauteAuPlafond;
    if (rapport >= basse && rapport <= haute) {
      m_coupure = cible;
      std::fill_n(tangentes, n, contexte.Tan.Valeur(contexte.ArgumentTan(static_cast<float>(m_coupure))));
      if (kCible < kResonanceSansLimiteur) {
        m_crete = 1.0f;
        m_correction = 1.0f;
      }
      return {this, entree, tangentes, kCible, sortie, base, false};
    }
    std::fill(fm + 1, fm + n, fm[0]);
  }
  for (int64_t debut = 0; debut < n; debut += CTableInterpolee::kSerieMax) {
    const int64_t fin = std::min(CTableInterpolee::kSerieMax, n - debut);
    contexte.Puissance512.Valeurs(fm + debut, fin, tangentes + debut);
  }
  return {this, entree, tangentes, kCible, sortie, base, true};
}

// The cutoffs that move every sample: each one's glide is a serial chain, so the voices advance
// side by side; then the tangents, the table read over whole pieces at once.
void CPasseBasEchelle::GlisseCoupures(const BlocVoix* voix, int64_t nbVoix, int64_t n,
                                      const ContexteFiltre& contexte) {
  const BlocVoix* glissantes[Moteur::kNbVoixMax];
  float plafonds[Moteur::kNbVoixMax];
  int64_t nb = 0;
  for (int64_t i = 0; i < nbVoix; ++i) {
    if (!voix[i].glisse) continue;
    glissantes[nb] = &voix[i];
    plafonds[nb] = voix[i].echelle->Plafond(contexte);
    ++nb;
  }
  const float c = contexte.cCoupure;
  OutilsModules::VoixDeFront(nb, n, [&](int64_t k, int64_t j) {
    const BlocVoix& b = *glissantes[k];
    double& coupure = b.echelle->m_coupure;
    coupure -= (coupure - Borne(b.base * b.tangentes[j], plafonds[k])) * c;
    b.tangentes[j] = contexte.ArgumentTan(static_cast<float>(coupure));
  });
  for (int64_t k = 0; k < nb; ++k)
    for (int64_t debut = 0; debut < n; debut += CTableInterpolee::kSerieMax) {
      float* tangentes = glissantes[k]->tangentes + debut;
      contexte.Tan.Valeurs(tangentes, std::min(CTableInterpolee::kSerieMax, n - debut), tangentes);
    }
}

namespace {

// The recursion of Largeur voices side by side: every value is a vector with one lane per voice
// (a GCC and Clang vector extension). Each lane evaluates the same operations in the same order as
// a voice alone would, branches turned into selections, so its outputs are the voice's own.
template <int64_t Largeur>
struct Vecteurs {
  typedef double D __attribute__((vector_size(Largeur * sizeof(double))));
  typedef float F __attribute__((vector_size(Largeur * sizeof(float))));
  typedef int64_t MasqueD __attribute__((vector_size(Largeur * sizeof(int64_t))));
  typedef int32_t MasqueF __attribute__((vector_size(Largeur * sizeof(int32_t))));
};

template <int64_t Largeur>
struct Voies {
  using D = typename Vecteurs<Largeur>::D;
  using F = typename Vecteurs<Largeur>::F;
  using MasqueD = typename Vecteurs<Largeur>::MasqueD;
  using MasqueF = typename Vecteurs<Largeur>::MasqueF;
  using Etat = CPasseBasEchelle::Etat;

  D k, x0, x1, x2, x3, y0, y1, y2, y3;
  F crete, correction, limiteur;

  void Charge(const Etat* e) {
    for (int64_t l = 0; l < Largeur; ++l) {
      k[l] = e[l].k;
      x0[l] = e[l].x0, x1[l] = e[l].x1, x2[l] = e[l].x2, x3[l] = e[l].x3;
      y0[l] = e[l].y0, y1[l] = e[l].y1, y2[l] = e[l].y2, y3[l] = e[l].y3;
      crete[l] = e[l].crete, correction[l] = e[l].correction, limiteur[l] = e[l].limiteur;
    }
  }

  void Range(Etat* e) const {
    for (int64_t l = 0; l < Largeur; ++l)
      e[l] = {k[l], x0[l], x1[l], x2[l], x3[l], y0[l], y1[l], y2[l], y3[l], crete[l], correction[l], limiteur[l]};
  }

  // Sample j of every lane: its input and its cutoff's tangent in, its output out; kCible, c and fs
  // as the voices take them.
  __attribute__((always_inline)) void Echantillon(const CPasseBasEchelle::BlocVoix* voix, int64_t j, const D& kCible,
                                                  float c, double fs) {
    F entree, tangente;
    for (int64_t l = 0; l < Largeur; ++l) {
      entree[l] = voix[l].entree[j];
      tangente[l] = voix[l].tangentes[j];
    }
    // The sample's coefficients from the tangent that prewarps its cutoff (bilinear transform of
    // four one-pole stages): a^4 (1 + z^-1)^4 over ((a + 2) + (a - 2) z^-1)^4, expanded.
    const D t = __builtin_convertvector(tangente, D);
    const D a = 2.0 * std::numbers::pi * (fs / ContexteFiltre::kPi * t) / fs;
    const D a2 = a * a;
    const D a3 = a2 * a;
    const D a4 = a2 * a2;
    const D b0 = a4, b1 = 4.0 * a4, b2 = 6.0 * a4, b3 = 4.0 * a4, b4 = a4;
    const D a0 = a4 + 8.0 * a3 + 24.0 * a2 + 32.0 * a + 16.0;
    const D a1 = 4.0 * a4 + 16.0 * a3 - 64.0 * a - 64.0;
    const D a2p = 6.0 * a4 - 48.0 * a2 + 96.0;
    const D a3p = 4.0 * a4 - 16.0 * a3 + 64.0 * a - 64.0;
    const D a4p = a4 - 8.0 * a3 + 24.0 * a2 - 32.0 * a + 16.0;

    const D x = __builtin_convertvector(entree, D);
    k -= (k - kCible * __builtin_convertvector(correction, D)) * static_cast<double>(c);
    const D r0 = a0 + k * b0, r1 = a1 + k * b1, r2 = a2p + k * b2, r3 = a3p + k * b3, r4 = a4p + k * b4;
    D y = (b0 * x + b1 * x0 + b2 * x1 + b3 * x2 + b4 * x3 - r1 * y0 - r2 * y1 - r3 * y2 - r4 * y3) / r0;

    // |y| by its sign bit, as fabs takes it (NaN included).
    const F amplitude = __builtin_convertvector(
        (D)((MasqueD)y & static_cast<int64_t>(0x7fffffffffffffff)), F);
    crete = amplitude > crete ? amplitude : crete - c * (crete - amplitude);

    // The limiter's steps; at kCreteInstable and beyond (or not a number) the voice is unstable:
    // the sample silenced, the resonance gliding back from 0, the limiter as it was, and a
    // follower that holds NaN starting over (it would keep the voice silent for good).
    const F un = F{} + 1.0f;
    const MasqueF stableF = crete < kCreteInstable;
    const F limite = crete < kCreteSure ? un
        : crete < kCreteFaible ? F{} + kLimiteFaible
        : crete < kCreteMoyenne ? F{} + kLimiteMoyenne
        : stableF ? un / crete
        : limiteur;
    limiteur = limite;
    const MasqueD stable = __builtin_convertvector(stableF, MasqueD);
    const D zero = {};
    k = stable ? k : zero;
    y = stable ? y : zero;
    crete = crete != crete ? un : crete;
    correction -= (correction - limiteur) * c;

    y3 = stable ? y2 : zero;
    y2 = stable ? y1 : zero;
    y1 = stable ? y0 : zero;
    y0 = y;
    x3 = x2;
    x2 = x1;
    x1 = x0;
    x0 = x;
    const F sortie = __builtin_convertvector(static_cast<double>(CPasseBasEchelle::kGainSortie) * y, F);
    for (int64_t l = 0; l < Largeur; ++l) voix[l].sortie[j] = sortie[l];
  }

  // n samples of Groupes x Largeur voices; the groups' recursions are independent, so the processor
  // overlaps them. `voix` and `etats` have one entry per lane.
  template <int64_t Groupes>
  __attribute__((always_inline)) static void Filtre(const CPasseBasEchelle::BlocVoix* voix, Etat* etats, int64_t n,
                                                    float c, float fs) {
    Voies v[Groupes];
    D kCible[Groupes];
    for (int64_t g = 0; g < Groupes; ++g) {
      v[g].Charge(etats + g * Largeur);
      for (int64_t l = 0; l < Largeur; ++l) kCible[g][l] = voix[g * Largeur + l].kCible;
    }
    for (int64_t j = 0; j < n; ++j) {
      // Unrolled, so that every group's values stay in registers and its steps interleave.
#pragma GCC unroll 4
      for (int64_t g = 0; g < Groupes; ++g) v[g].Echantillon(voix + g * Largeur, j, kCible[g], c, fs);
    }
    for (int64_t g = 0; g < Groupes; ++g) v[g].Range(etats + g * Largeur);
  }
};

using FonctionVoies = void (*)(const CPasseBasEchelle::BlocVoix*, CPasseBasEchelle::Etat*, int64_t, float, float);

struct Recursion {
  FonctionVoies filtre;
  int64_t largeur;  // voices side by side
};

// Two groups of two (SSE2), four (AVX2) or eight (AVX-512) voices: a vector of doubles each.
constexpr int64_t kGroupes = 2;
constexpr int64_t kLargeurBase = 2;
constexpr int64_t kLargeurAvx2 = 4;
constexpr int64_t kLargeurAvx512 = 8;
constexpr int64_t kLargeurMax = kGroupes * kLargeurAvx512;

void FiltreBase(const CPasseBasEchelle::BlocVoix* voix, CPasseBasEchelle::Etat* etats, int64_t n, float c, float fs) {
  Voies<kLargeurBase>::Filtre<kGroupes>(voix, etats, n, c, fs);
}

// AVX2 without FMA: a fused multiply-add would round differently from the voice alone.
__attribute__((target("avx2"))) void FiltreAvx2(const CPasseBasEchelle::BlocVoix* voix, CPasseBasEchelle::Etat* etats,
                                                int64_t n, float c, float fs) {
  Voies<kLargeurAvx2>::Filtre<kGroupes>(voix, etats, n, c, fs);
}

// AVX-512 brings fused multiply-add with it: kept apart, as above.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void FiltreAvx512(
    const CPasseBasEchelle::BlocVoix* voix, CPasseBasEchelle::Etat* etats, int64_t n, float c, float fs) {
  Voies<kLargeurAvx512>::Filtre<kGroupes>(voix, etats, n, c, fs);
}

Recursion ChoisitRecursion() {
  if (ProcesseurAvecAvx512()) return {FiltreAvx512, kGroupes * kLargeurAvx512};
  if (ProcesseurAvecAvx2()) return {FiltreAvx2, kGroupes * kLargeurAvx2};
  return {FiltreBase, kGroupes * kLargeurBase};
}

const Recursion kRecursion = ChoisitRecursion();

}  // namespace

void CPasseBasEchelle::FiltreVoix(const BlocVoix* voix, int64_t nbVoix, int64_t n, const ContexteFiltre& contexte) {
  GlisseCoupures(voix, nbVoix, n, contexte);
  const int64_t largeur = kRecursion.largeur;
  for (int64_t premiere = 0; premiere < nbVoix; premiere += largeur) {
    const int64_t nb = std::min(largeur, nbVoix - premiere);
    // Lanes without a voice of their own repeat the first one: same values, same outputs.
    BlocVoix groupe[kLargeurMax];
    Etat etats[kLargeurMax];
    for (int64_t l = 0; l < largeur; ++l) {
      groupe[l] = voix[premiere + (l < nb ? l : 0)];
      etats[l] = groupe[l].echelle->Charge();
    }
    kRecursion.filtre(groupe, etats, n, contexte.cResonance, contexte.fs);
    for (int64_t l = 0; l < nb; ++l) groupe[l].echelle->Range(etats[l]);
  }
}

void CPasseBasEchelle::FiltreBloc(float* entree, float* fm, bool fmLente, float base, float kCible, float* tangentes,
                                  float* sortie, int64_t n, ContexteFiltre& contexte) {
  const BlocVoix voix = PrepareBloc(entree, fm, fmLente, base, kCible, tangentes, sortie, n, contexte);
  FiltreVoix(&voix, 1, n, contexte);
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
