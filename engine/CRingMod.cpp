/*
 * Multiplies two inputs voice by voice, with a dry share of the first input set by the second
 * level. Once per block, GestionRingMod runs the active voices and clears the output of a stopped
 * one a single time, with aTourne recording that something is left to clear. Traitement picks
 * plain gain, a direct product or the oversampled path, depending on the second input and the
 * quality setting. Init must succeed before blocks are run, and Parametrage then supplies levels,
 * voice count and voice states.
 */
#include "engine/CRingMod.h"

#include <algorithm>

#include "engine/OutilsModules.h"

int64_t CRingMod::Init(ParamRingMod* p, int64_t mode, float fs) {
  Fin();
  CSortie::Format format;
  m_nbVoix = OutilsModules::DimensionsInit(p, mode == kModeInit, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  if (m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  for (Voix& voix : m_voix) {
    voix.etat = Moteur::kVoixInactive;
    // Set although nothing has run, so that the first pass over an inactive voice clears its
    // output once.
    voix.aTourne = true;
    voix.entree1 = nullptr;
    voix.entree2 = nullptr;
    voix.interpolateur1.Efface();
    voix.interpolateur2.Efface();
    voix.decimateur.Efface();
  }
  m_niveau1 = 0.0f;
  m_niveau2 = 0.0f;
  m_hauteQualite = false;
  return 0;
}

void CRingMod::Fin() {
  m_sortie.Fin();
  for (Voix& voix : m_voix) {
    voix.entree1 = nullptr;
    voix.entree2 = nullptr;
  }
}

void CRingMod::ReStart() {
  for (Voix& voix : m_voix) {
    voix.interpolateur1.Efface();
    voix.interpolateur2.Efface();
    voix.decimateur.Efface();
    // EffaceTout below zeroes the outputs, so no later clearing is owed; inputs, levels and voice
    // states survive a restart.
    voix.aTourne = false;
  }
  m_sortie.EffaceTout();
}

int64_t CRingMod::Parametrage(ParamRingMod* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNiveaux:
      m_niveau1 = p->NiveauEntree1;
      m_niveau2 = p->NiveauEntree2;
      m_hauteQualite = p->HauteQualite == 1;
      break;
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      // GestionRingMod visits only voices below m_nbVoix, so dropped ones are silenced here: going
      // from 8 to 5 stops and clears voices 5, 6 and 7.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voix[v].etat = Moteur::kVoixInactive;
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeEtatVoix:
      m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)].etat = p->EtatVoix;
      break;
    default:
      break;
  }
  return 0;
}

void CRingMod::LibereAdrOutput(int64_t voix) {
  m_sortie.Libere(voix);
  // The last reader gone, every buffer has been zeroed: nothing is left to clear.
  if (!m_sortie.EnUsage())
    for (Voix& v : m_voix) v.aTourne = false;
}

void CRingMod::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  // The pointer is kept, not the samples, so the buffer must outlive its use here or be detached
  // with null.
  Voix& v = m_voix[OutilsModules::VoixValide(voix)];
  if (type == kEntree1) v.entree1 = buffer;
  if (type == kEntree2) v.entree2 = buffer;
}

void CRingMod::LibereAdrInput(int64_t type, int64_t voix) { SetAdrBufferInput(type, nullptr, voix); }

void CRingMod::GestionRingMod() {
  if (!m_sortie.EnUsage()) return;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    // An active voice whose first input is absent also ends up silent, through Eteint inside
    // Traitement.
    if (m_voix[v].etat == Moteur::kVoixActive) {
      Traitement(v);
    } else if (m_voix[v].aTourne) {
      m_sortie.Efface(v);
      m_voix[v].aTourne = false;
    }
  }
}

void CRingMod::Eteint(int64_t v) {
  Voix& voix = m_voix[v];
  if (!voix.aTourne) return;
  voix.aTourne = false;
  m_sortie.Efface(v);
  voix.interpolateur1.Efface();
  voix.decimateur.Efface();
}

void CRingMod::Traitement(int64_t v) {
  Voix& voix = m_voix[v];
  if (!voix.entree1 || !voix.entree1->Donnees) {
    Eteint(v);
    return;
  }
  voix.aTourne = true;
  m_sortie.AvanceHistorique(v);
  float* sortie = m_sortie.Bloc(v);
  const float* in1 = voix.entree1->Donnees;
  const float* in2 = voix.entree2 ? voix.entree2->Donnees : nullptr;
  const float g1 = m_niveau1;
  const float g2 = m_niveau2;
  if (!in2) {
    // With no second input there is nothing to multiply: the first passes at its own level and g2
    // has no effect.
    for (int64_t j = 0; j < m_tailleBloc; ++j) sortie[j] = in1[j] * g1;
  } else if (!m_hauteQualite) {
    for (int64_t j = 0; j < m_tailleBloc; ++j) {
      const float x1 = in1[j] * g1;
      // g2 fades from dry (0) to pure product (1). With x1 = 0.4, in2 = -0.5 and g2 = 0.5 the
      // result is 0.2 - 0.1 = 0.1.
      sortie[j] = (1.0f - g2) * x1 + x1 * in2[j] * g2;
    }
  } else {
    // Cut into pieces because HauteQualite's work arrays hold kBlocMax samples; the filters belong
    // to the voice, so their state carries over from piece to piece.
    for (int64_t debut = 0; debut < m_tailleBloc; debut += CFiltreSurEchantillonnage::kBlocMax) {
      const int64_t n = std::min(CFiltreSurEchantillonnage::kBlocMax, m_tailleBloc - debut);
      HauteQualite(voix, in1 + debut, in2 + debut, sortie + debut, n);
    }
  }
}

// The product at the doubled rate, between the interpolators and the decimator.
void CRingMod::HauteQualite(Voix& voix, const float* in1, const float* in2, float* sortie, int64_t n) {
  constexpr int64_t kMax = CFiltreSurEchantillonnage::kBlocMax;
  const float g1 = m_niveau1;
  const float g2 = m_niveau2;
  float x1[kMax] = {}, x2[kMax] = {};
  float a0[kMax], a1[kMax], b0[kMax], b1[kMax];
  for (int64_t j = 0; j < n; ++j) {
    x1[j] = in1[j] * g1;
    x2[j] = in2[j] * g2;
  }
  // Each input has its own interpolator, since the two signals need separate filter histories.
  voix.interpolateur1.Interpole(x1, a0, a1, n);
  voix.interpolateur2.Interpole(x2, b0, b1, n);
  for (int64_t j = 0; j < n; ++j) {
    a0[j] *= b0[j];
    a1[j] *= b1[j];
  }
  // b0 is free for reuse once the products are in a0 and a1; x1 has to stay intact for the dry
  // share below.
  float* produit = b0;
  voix.decimateur.Decime(a0, a1, produit, n);
  for (int64_t j = 0; j < n; ++j) sortie[j] = (produit[j] + (1.0f - g2) * x1[j]) * g2;
}
