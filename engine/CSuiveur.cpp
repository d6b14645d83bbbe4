/*
 * Turns the level of a patched signal into a smoothed voltage, voice by voice. Each block first
 * sorts the voices: inactive ones are silenced once, active ones get their history advanced and
 * their input resolved, and those with an input are then filtered together. The envelope value of
 * a voice carries over from block to block. Nothing is computed while the output has no reader,
 * and Init must come before the cables because it clears them.
 */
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
      // A dropped voice is also made inactive, so raising the count later leaves it silent until
      // kCodeEtatVoix starts it again.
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
      // A Temps of 5 (50 ms) is fast, so the output takes over the rate flag of its source; a
      // Temps of 20 (200 ms) is slow and the output is marked as control.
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
      // Libere has just zeroed the buffers, so Eteint need not do it again for an inactive voice.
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
  // The flag limits the clearing to the first silent block; PrepareVoix raises it again when the
  // voice runs.
  if (!voix.contientDonnees) return;
  m_sortie.Efface(v);
  voix.contientDonnees = false;
  voix.enveloppe = 0.0f;
}

// Readies voice v's block: its input, or null when unpatched (the previous block's values then stay
// in place).
const float* CSuiveur::PrepareVoix(int64_t v) {
  Voix& voix = m_voix[v];
  voix.contientDonnees = true;
  m_sortie.AvanceHistorique(v);
  const BufferAudio* source = voix.entree;
  // A shared source is read through voice 0's cable, so with nothing patched there the voice
  // counts as unpatched.
  if (source && source->Commun) source = m_voix[0].entree;
  if (!source) return nullptr;
  m_sortie.Descripteur(v).Controle = m_rapide ? source->Controle : 1;
  return source->Donnees;
}

void CSuiveur::GestionSuiveur() {
  if (!m_sortie.EnUsage()) return;
  struct Suivie {
    float* enveloppe;
    const float* x;
    float* sortie;
  };
  Suivie suivies[Moteur::kNbVoixMax];
  int64_t nbSuivies = 0;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    if (m_voix[v].etat != Moteur::kVoixActive) {
      Eteint(v);
    } else if (const float* x = PrepareVoix(v)) {
      suivies[nbSuivies] = {&m_voix[v].enveloppe, x, m_sortie.Bloc(v)};
      ++nbSuivies;
    }
  }
  // The followers of every voice over the block, side by side.
  const float coef = m_coef;
  // Each follower touches its own envelope and block, so voices may be interleaved, but the
  // samples of one voice must be taken in rising order.
  OutilsModules::VoixDeFront(nbSuivies, m_tailleBloc, [&](int64_t k, int64_t j) {
    const Suivie& s = suivies[k];
    float& enveloppe = *s.enveloppe;
    // With coef 0.5, an envelope at 0 and an input held at -1, the output runs 0.5, 0.75, 0.875.
    // Adding and subtracting kAntiDenormal rounds steps far smaller than it to 0, which ends a
    // long decay instead of letting it creep into denormals.
    enveloppe += (std::fabs(s.x[j]) - enveloppe) * coef + kAntiDenormal - kAntiDenormal;
    s.sortie[j] = enveloppe;
  });
}
