#include "engine/CFiltreSurEchantillonnage.h"

#include <algorithm>

#include "engine/OutilsModules.h"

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

constexpr std::array<double, CFiltreSurEchantillonnage::kNbCoefficients> ReponseComplete() {
  std::array<double, CFiltreSurEchantillonnage::kNbCoefficients> h{};
  for (int64_t i = 0; i < CFiltreSurEchantillonnage::kTapsParPhase; ++i) {
    h[static_cast<size_t>(i)] = kDemiReponse[i];
    h[static_cast<size_t>(CFiltreSurEchantillonnage::kNbCoefficients - 1 - i)] = kDemiReponse[i];
  }
  return h;
}

constexpr std::array<double, CFiltreSurEchantillonnage::kNbCoefficients> kReponse = ReponseComplete();

}  // namespace

const std::array<double, CFiltreSurEchantillonnage::kNbCoefficients>& CFiltreSurEchantillonnage::Coefficients() {
  return kReponse;
}

int64_t CFiltreSurEchantillonnage::Init() {
  Fin();
  m_historique = OutilsModules::AlloueFlottants(kTaille);
  m_ecriture = kFenetre;
  return m_historique ? 0 : 1;
}

void CFiltreSurEchantillonnage::Fin() {
  delete[] m_historique;
  m_historique = nullptr;
  m_ecriture = kFenetre;
}

void CFiltreSurEchantillonnage::Efface() {
  if (m_historique) std::fill_n(m_historique, kTaille, 0.0f);
  m_ecriture = kFenetre;
}

void CFiltreSurEchantillonnage::Ecrit(float x) {
  m_historique[m_ecriture] = x;
  m_historique[m_ecriture - kFenetre] = x;
  if (++m_ecriture == kTaille) m_ecriture = kFenetre;
}

void CFiltreSurEchantillonnage::Interpole(float x, float& premier, float& second) {
  Ecrit(x);
  const float* n = Dernier();
  // The zero-stuffed signal at the doubled rate: the odd phase lags the newest value by one input
  // sample, the even phase ends on it; every one of the 66 taps takes part.
  double impaire = 0.0;
  double paire = 0.0;
  for (int64_t k = 0; k < kTapsParPhase; ++k) {
    impaire += static_cast<double>(n[-(k + 1)]) * kReponse[static_cast<size_t>(2 * k + 1)];
    paire += static_cast<double>(n[-k]) * kReponse[static_cast<size_t>(2 * k)];
  }
  premier = static_cast<float>(kFacteur * impaire);
  second = static_cast<float>(kFacteur * paire);
}

float CFiltreSurEchantillonnage::Decime(float premier, float second) {
  Ecrit(premier);
  Ecrit(second);
  const float* n = Dernier();
  double somme = 0.0;
  for (int64_t d = 0; d < kNbCoefficients; ++d) somme += static_cast<double>(n[-d]) * kReponse[static_cast<size_t>(d)];
  return static_cast<float>(somme);
}
