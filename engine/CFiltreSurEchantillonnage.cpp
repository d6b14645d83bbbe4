#include "engine/CFiltreSurEchantillonnage.h"

#include <algorithm>
#include <cstring>

#include "engine/Processeur.h"

namespace {

// First half of the symmetric response (h[i] = h[65 - i]). Equiripple-style design: passband
// within 0.04 dB up to 0.17 of the doubled rate, about -0.8 dB at 0.204, -13.5 dB at 0.227 and
// 78.7 dB down from 0.25; the whole sums to 1.00632, each polyphase half to 0.50316.
constexpr double kDemiReponse[CFiltreSurEchantillonnage::kTapsParPhase] = {
    -4.1843297418e-04, -8.7384059738e-04, -4.8534133618e-04, 8.1134477810e-04, 1.2615128468e-03,
    -3.9570721036e-04, -2.0586761223e-03, -5.4491718899e-04, 2.6963802445e-03, 2.2105430232e-03,
    -2.6554075891e-03, -4.4323280962e-03, 1.4339174623e-03, 6.7492312858e-03, 1.3560877539e-03,
    -8.3908218443e-03, -5.8133009311e-03, 8.3596571385e-03, 1.1604324559e-02, -5.5754849575e-03,
    -1.7865871260e-02, -9.5983992843e-04, 2.3184123393e-02, 1.2062098315e-02, -2.5565950578e-02,
    -2.8507747308e-02, 2.2182619013e-02, 5.1915840124e-02, -7.7941438783e-03, -8.8930432837e-02,
    -3.5683646369e-02, 1.8825509751e-01, 4.0602911356e-01,
};

using Reponse = std::array<double, CFiltreSurEchantillonnage::kNbCoefficients>;
using Phase = std::array<float, CFiltreSurEchantillonnage::kTapsParPhase>;

constexpr Reponse ReponseComplete() {
  Reponse h{};
  for (int64_t i = 0; i < CFiltreSurEchantillonnage::kTapsParPhase; ++i) {
    h[static_cast<size_t>(i)] = kDemiReponse[i];
    h[static_cast<size_t>(CFiltreSurEchantillonnage::kNbCoefficients - 1 - i)] = kDemiReponse[i];
  }
  return h;
}

constexpr Reponse kReponse = ReponseComplete();

// Tap k of one phase: h[2k + decalage] times a gain (the interpolator's gain of 2 restores the
// level that the zero-stuffed doubled rate halves).
constexpr Phase PhaseDe(int64_t decalage, double gain) {
  Phase p{};
  for (int64_t k = 0; k < CFiltreSurEchantillonnage::kTapsParPhase; ++k)
    p[static_cast<size_t>(k)] = static_cast<float>(gain * kReponse[static_cast<size_t>(2 * k + decalage)]);
  return p;
}

constexpr Phase kInterpolationPaire = PhaseDe(0, CFiltreSurEchantillonnage::kFacteur);
constexpr Phase kInterpolationImpaire = PhaseDe(1, CFiltreSurEchantillonnage::kFacteur);
constexpr Phase kDecimationPaire = PhaseDe(0, 1.0);
constexpr Phase kDecimationImpaire = PhaseDe(1, 1.0);

// Outputs side by side in vectors (a GCC and Clang vector extension), as many vectors per phase at
// a time as leave every sum in a register over all the taps, enough independent additions to keep
// the adders busy: with AVX-512 three of sixteen, with AVX2 six of eight, elsewhere two of eight
// (each in two registers of half the width).
typedef float Huit __attribute__((vector_size(32)));
typedef float Seize __attribute__((vector_size(64)));

using FonctionPhases = void (*)(const Phase&, const float*, const Phase&, const float*, float*, float*, int64_t);

// For j < n (at most kVecteurs vectors V): a[j] = sum over k of ca[k] * xa[j - k] and
// b[j] = sum over k of cb[k] * xb[j - k], k in increasing order; xa and xb may be read up to the
// next multiple of a vector's width beyond n.
template <class V, int64_t kVecteurs>
[[gnu::always_inline]] inline void Passe(const Phase& ca, const float* xa, const Phase& cb, const float* xb, float* a,
                                         float* b, int64_t n) {
  constexpr int64_t kLargeur = sizeof(V) / sizeof(float);
  V sa[kVecteurs] = {}, sb[kVecteurs] = {};
  for (int64_t k = 0; k < CFiltreSurEchantillonnage::kTapsParPhase; ++k) {
    const float coefA = ca[static_cast<size_t>(k)];
    const float coefB = cb[static_cast<size_t>(k)];
#pragma GCC unroll 8
    for (int64_t v = 0; v < kVecteurs; ++v) {
      V va, vb;
      std::memcpy(&va, xa + v * kLargeur - k, sizeof va);
      std::memcpy(&vb, xb + v * kLargeur - k, sizeof vb);
      sa[v] += coefA * va;
      sb[v] += coefB * vb;
    }
  }
  float ra[kVecteurs * kLargeur], rb[kVecteurs * kLargeur];
  std::memcpy(ra, sa, sizeof sa);
  std::memcpy(rb, sb, sizeof sb);
  std::copy_n(ra, n, a);
  std::copy_n(rb, n, b);
}

// Passe with the fewest vectors that hold the n outputs (at most kVecteurs).
template <class V, int64_t kVecteurs>
[[gnu::always_inline]] inline void PasseAjustee(const Phase& ca, const float* xa, const Phase& cb, const float* xb,
                                                float* a, float* b, int64_t n) {
  constexpr int64_t kLargeur = sizeof(V) / sizeof(float);
  if constexpr (kVecteurs > 1)
    if (n <= (kVecteurs - 1) * kLargeur) return PasseAjustee<V, kVecteurs - 1>(ca, xa, cb, xb, a, b, n);
  Passe<V, kVecteurs>(ca, xa, cb, xb, a, b, n);
}

// The outputs in passes of at most kVecteursMax vectors. Compiled three times, below.
template <class V, int64_t kVecteursMax>
[[gnu::always_inline]] inline void CorpsDeuxPhases(const Phase& ca, const float* xa, const Phase& cb,
                                                  const float* xb, float* a, float* b, int64_t n) {
  constexpr int64_t kPasse = kVecteursMax * static_cast<int64_t>(sizeof(V) / sizeof(float));
  for (int64_t j0 = 0; j0 < n; j0 += kPasse)
    PasseAjustee<V, kVecteursMax>(ca, xa + j0, cb, xb + j0, a + j0, b + j0, std::min(n - j0, kPasse));
}

void DeuxPhasesBase(const Phase& ca, const float* xa, const Phase& cb, const float* xb, float* a, float* b,
                    int64_t n) {
  CorpsDeuxPhases<Huit, 2>(ca, xa, cb, xb, a, b, n);
}

__attribute__((target("avx2"))) void DeuxPhasesAvx2(const Phase& ca, const float* xa, const Phase& cb,
                                                    const float* xb, float* a, float* b, int64_t n) {
  CorpsDeuxPhases<Huit, 6>(ca, xa, cb, xb, a, b, n);
}

// AVX-512 brings fused multiply-add with it, which would round differently: kept apart here.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void DeuxPhasesAvx512(
    const Phase& ca, const float* xa, const Phase& cb, const float* xb, float* a, float* b, int64_t n) {
  CorpsDeuxPhases<Seize, 3>(ca, xa, cb, xb, a, b, n);
}

const FonctionPhases DeuxPhases = ProcesseurAvecAvx512() ? DeuxPhasesAvx512
                                  : ProcesseurAvecAvx2()   ? DeuxPhasesAvx2
                                                           : DeuxPhasesBase;

}  // namespace

const std::array<double, CFiltreSurEchantillonnage::kNbCoefficients>& CFiltreSurEchantillonnage::Coefficients() {
  return kReponse;
}

void CFiltreSurEchantillonnage::Efface() {
  m_premiers.fill(0.0f);
  m_seconds.fill(0.0f);
}

void CFiltreSurEchantillonnage::Avance(std::array<float, kRetard + kBlocMax>& h, int64_t n) {
  std::copy(h.begin() + n, h.begin() + n + kRetard, h.begin());
}

void CFiltreSurEchantillonnage::Interpole(const float* x, float* premiers, float* seconds, int64_t n) {
  float* entree = Bloc(m_premiers);
  std::copy_n(x, n, entree);
  // The zero-stuffed signal at the doubled rate: the odd phase lags the newest value by one input
  // sample, the even phase ends on it; every one of the 66 taps takes part.
  DeuxPhases(kInterpolationImpaire, entree - 1, kInterpolationPaire, entree, premiers, seconds, n);
  Avance(m_premiers, n);
}

void CFiltreSurEchantillonnage::Decime(const float* premiers, const float* seconds, float* sortie, int64_t n) {
  float* p = Bloc(m_premiers);
  float* s = Bloc(m_seconds);
  std::copy_n(premiers, n, p);
  std::copy_n(seconds, n, s);
  // Even taps fall on the pair's second value, odd ones on its first.
  float impaire[kBlocMax];
  DeuxPhases(kDecimationPaire, s, kDecimationImpaire, p, sortie, impaire, n);
  for (int64_t j = 0; j < n; ++j) sortie[j] += impaire[j];
  Avance(m_premiers, n);
  Avance(m_seconds, n);
}
