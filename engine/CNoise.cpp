#include "engine/CNoise.h"

#include "engine/OutilsModules.h"

namespace {
constexpr double kGraineBase = 0.1;
constexpr float kGrainePas = 0.01f;
constexpr double kParametreBase = 0.9999999;
constexpr double kParametrePas = 1e-10;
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
  struct Bruitee {
    Voix* voix;
    float* sortie;
  };
  Bruitee bruitees[Moteur::kNbVoixMax];
  int64_t nb = 0;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    Voix& voix = m_voix[v];
    if (voix.etat != Moteur::kVoixActive) continue;  // a silent voice keeps its last block
    m_sortie.AvanceHistorique(v);
    bruitees[nb] = {&voix, m_sortie.Bloc(v)};
    ++nb;
  }
  // Each voice's generator and filter are serial; the voices advance side by side.
  const double a0 = m_a0, b1 = m_b1, b2 = m_b2;
  const float gain = m_gain;
  OutilsModules::VoixDeFront(nb, m_tailleBloc, [&](int64_t k, int64_t j) {
    Voix& voix = *bruitees[k].voix;
    voix.x = 4.0 * voix.r * voix.x * (1.0 - voix.x);
    const double y = (2.0 * voix.x - 1.0) * a0 + voix.y1 * b1 - voix.y2 * b2;
    bruitees[k].sortie[j] = static_cast<float>(y) * gain;
    voix.y2 = voix.y1;
    voix.y1 = y;
  });
}
