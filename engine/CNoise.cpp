#include "engine/CNoise.h"

#include <algorithm>

#include "engine/OutilsModules.h"
#include "engine/Processeur.h"

namespace {
constexpr double kGraineBase = 0.1;
constexpr float kGrainePas = 0.01f;
constexpr double kParametreBase = 0.9999999;
constexpr double kParametrePas = 1e-10;

// The sounding voices' states four to a vector, for the block's recursions.
typedef double Quatre __attribute__((vector_size(4 * sizeof(double))));
typedef float QuatreFloat __attribute__((vector_size(4 * sizeof(float))));
constexpr int64_t kLargeur = 4;
constexpr int64_t kVecteursMax = (Moteur::kNbVoixMax + kLargeur - 1) / kLargeur;
struct Etats {
  int64_t nbVecteurs = 0;
  Quatre x[kVecteursMax], r[kVecteursMax], y1[kVecteursMax], y2[kVecteursMax];
};
struct Filtre {
  double a0, b1, b2;
  float gain;
};
using FonctionBruite = void (*)(Etats&, const Filtre&, float* const* sorties, int64_t n);

// Compiled twice, below: for the processor's base vectors and for AVX2 (without fused
// multiply-add, which would round differently from one voice at a time).
[[gnu::always_inline]] inline void CorpsBruite(Etats& e, const Filtre& f, float* const* sorties, int64_t n) {
  // Each voice's generator and filter are serial; the voices advance side by side.
  for (int64_t j = 0; j < n; ++j)
    for (int64_t g = 0; g < e.nbVecteurs; ++g) {
      e.x[g] = 4.0 * e.r[g] * e.x[g] * (1.0 - e.x[g]);
      const Quatre y = (2.0 * e.x[g] - 1.0) * f.a0 + e.y1[g] * f.b1 - e.y2[g] * f.b2;
      e.y2[g] = e.y1[g];
      e.y1[g] = y;
      const QuatreFloat valeurs = __builtin_convertvector(y, QuatreFloat) * f.gain;
      for (int64_t l = 0; l < kLargeur; ++l) sorties[g * kLargeur + l][j] = valeurs[l];
    }
}

void BruiteBase(Etats& e, const Filtre& f, float* const* sorties, int64_t n) { CorpsBruite(e, f, sorties, n); }

__attribute__((target("avx2"))) void BruiteAvx2(Etats& e, const Filtre& f, float* const* sorties, int64_t n) {
  CorpsBruite(e, f, sorties, n);
}

const FonctionBruite Bruite = ProcesseurAvecAvx2() ? BruiteAvx2 : BruiteBase;

}  // namespace

int64_t CNoise::Init(ParamNoise* p, int64_t mode, float fs) {
  Fin();
  CSortie::Format format;
  m_nbVoix = OutilsModules::DimensionsInit(p, mode == kModeInit, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  if (m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  for (Voix& voix : m_voix) voix.etat = Moteur::kVoixInactive;
  ReStart();
  m_gain = 1.0f;
  m_a0 = 1.0;
  m_b1 = 0.0;
  m_b2 = 0.0;
  return 0;
}

int64_t CNoise::Parametrage(ParamNoise* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voix[v].etat = Moteur::kVoixInactive;
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeEtatVoix:
      m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)].etat = p->EtatVoix;
      break;
    case kCodeReglages: {
      // The level makes up for the darkening with the colour as asked, before it is limited.
      m_gain = (2.0f * p->Couleur + 2.0f) * p->NiveauSortie;
      const double c = p->Couleur > kCouleurStable ? kCouleurMax : p->Couleur;
      m_a0 = (1.0 - c) * (1.0 - c);
      m_b1 = 2.0 * c;
      m_b2 = c * c;
      break;
    }
    default:
      break;
  }
  return 0;
}

void CNoise::ReStart() {
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    Voix& voix = m_voix[v];
    voix.x = kGraineBase + static_cast<double>(kGrainePas * static_cast<float>(v));
    voix.r = kParametreBase + static_cast<double>(v) * kParametrePas;
    voix.y1 = 0.0;
    voix.y2 = 0.0;
  }
  m_sortie.EffaceTout();
}

void CNoise::GestionNoise() {
  if (!m_sortie.EnUsage()) return;  // the output zeroed itself when its last reader left
  Voix* bruitees[Moteur::kNbVoixMax];
  float* sorties[kVecteursMax * kLargeur];
  int64_t nb = 0;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    Voix& voix = m_voix[v];
    if (voix.etat != Moteur::kVoixActive) continue;  // a silent voice keeps its last block
    m_sortie.AvanceHistorique(v);
    bruitees[nb] = &voix;
    sorties[nb] = m_sortie.Bloc(v);
    ++nb;
  }
  if (nb == 0) return;
  // Lanes past the last voice repeat it: same values, written again to its block.
  Etats e;
  e.nbVecteurs = (nb + kLargeur - 1) / kLargeur;
  for (int64_t k = 0; k < e.nbVecteurs * kLargeur; ++k) {
    const Voix& voix = *bruitees[std::min(k, nb - 1)];
    e.x[k / kLargeur][k % kLargeur] = voix.x;
    e.r[k / kLargeur][k % kLargeur] = voix.r;
    e.y1[k / kLargeur][k % kLargeur] = voix.y1;
    e.y2[k / kLargeur][k % kLargeur] = voix.y2;
    sorties[k] = sorties[std::min(k, nb - 1)];
  }
  Bruite(e, {m_a0, m_b1, m_b2, m_gain}, sorties, m_tailleBloc);
  for (int64_t k = 0; k < nb; ++k) {
    Voix& voix = *bruitees[k];
    voix.x = e.x[k / kLargeur][k % kLargeur];
    voix.y1 = e.y1[k / kLargeur][k % kLargeur];
    voix.y2 = e.y2[k / kLargeur][k % kLargeur];
  }
}
