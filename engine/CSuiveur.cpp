#include "engine/CSuiveur.h"

#include <cmath>

#include "engine/OutilsModules.h"

namespace {
constexpr float kAntiDenormal = 1e-25f;
}  // namespace

int64_t CSuiveur::Init(ParamSuiveur* p, int64_t mode, float fs) {
  Fin();
  CSortie::Format format;
  format.Controle = true;
  m_nbVoix = OutilsModules::DimensionsInit(p, mode == kModeInit, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  if (m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  for (Voix& voix : m_voix) voix = Voix{};
  m_temps = kTempsDefaut;
  m_rapide = false;
  ChgtFreq(fs);
  return 0;
}

void CSuiveur::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  m_coef = OutilsModules::CoefficientDizainesMs(m_temps, m_fs);
}

void CSuiveur::Fin() {
  m_sortie.Fin();
  for (Voix& voix : m_voix) voix.entree = nullptr;
}

int64_t CSuiveur::Parametrage(ParamSuiveur* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voix[v].etat = Moteur::kVoixInactive;
        m_voix[v].enveloppe = 0.0f;
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeEtatVoix:
      m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)].etat = p->EtatVoix;
      break;
    case kCodeReglages:
      m_temps = p->Temps;
      m_coef = OutilsModules::CoefficientDizainesMs(m_temps, m_fs);
      m_rapide = m_temps < kTempsRapide;
      break;
    default:
      break;
  }
  return 0;
}

BufferAudio* CSuiveur::GetAdrOutput(int64_t type, int64_t voix) {
  return type == kSortieEnveloppe ? m_sortie.Acquiert(voix) : nullptr;
}

void CSuiveur::LibereAdrOutput(int64_t type, int64_t voix) {
  if (type != kSortieEnveloppe) return;
  m_sortie.Libere(voix);
  // The output gone (its buffers zeroed): every voice's envelope starts again from 0.
  if (!m_sortie.EnUsage())
    for (Voix& v : m_voix) {
      v.contientDonnees = false;
      v.enveloppe = 0.0f;
    }
}

void CSuiveur::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  if (type == kEntree) m_voix[OutilsModules::VoixValide(voix)].entree = buffer;
}

void CSuiveur::LibereAdrInput(int64_t type, int64_t voix) { SetAdrBufferInput(type, nullptr, voix); }

void CSuiveur::ReStart() {
  for (Voix& voix : m_voix) {
    voix.enveloppe = 0.0f;
    voix.contientDonnees = true;
  }
  m_sortie.EffaceTout();
}

void CSuiveur::Eteint(int64_t v) {
  Voix& voix = m_voix[v];
  if (!voix.contientDonnees) return;
  m_sortie.Efface(v);
  voix.contientDonnees = false;
  voix.enveloppe = 0.0f;
}

void CSuiveur::Suit(int64_t v) {
  Voix& voix = m_voix[v];
  voix.contientDonnees = true;
  m_sortie.AvanceHistorique(v);
  const BufferAudio* source = voix.entree;
  if (source && source->Commun) source = m_voix[0].entree;
  if (!source) return;  // an unpatched input leaves the previous block's values in place
  m_sortie.Descripteur(v).Controle = m_rapide ? source->Controle : 1;
  const float* x = source->Donnees;
  float* sortie = m_sortie.Bloc(v);
  for (int64_t j = 0; j < m_tailleBloc; ++j) {
    voix.enveloppe += (std::fabs(x[j]) - voix.enveloppe) * m_coef + kAntiDenormal - kAntiDenormal;
    sortie[j] = voix.enveloppe;
  }
}

void CSuiveur::GestionSuiveur() {
  if (!m_sortie.EnUsage()) return;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    if (m_voix[v].etat == Moteur::kVoixActive) {
      Suit(v);
    } else {
      Eteint(v);
    }
  }
}
