/*
 * Scales eight inputs by smoothed, optionally modulated gains and mixes linked ones together. A
 * block is handled in two passes over the processors in index order: the first applies the gains
 * and adds each linked result into the head of its chain, the second runs the lags on the finished
 * sums. The order matters, since a head must have written its block before a linked processor adds
 * to it. Processors that nobody needs are skipped after one clearing. Settings mostly change
 * targets, which the gains then approach inside the block.
 */
#include "engine/CSuperMixe.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/OutilsModules.h"

namespace {
constexpr int64_t kHistoriqueDefaut = 12;
constexpr float kLissageGainMs = 0.3f;
constexpr float kEcartGainNegligeable = 1e-4f;
}  // namespace

int64_t CSuperMixe::IndiceValide(int64_t j) { return std::clamp<int64_t>(j, 0, kNbProcesseurs - 1); }

int64_t CSuperMixe::Init(ParamSuperMixe* p, int64_t code, float fs) {
  Fin();
  CSortie::Format format;
  m_nbVoix = OutilsModules::DimensionsInit(p, code == kCodeNbVoix, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  for (Processeur& proc : m_proc) {
    proc.Signe = 1.0f;
    proc.Niveau = 1.0f;
    proc.CibleModulation = proc.Modulation = 1.0f;
    proc.TempsRetard = 0.0f;
    proc.CoefRetard = 1.0f;
    proc.Lie = false;
    proc.Utilisations = 0;
    // Starting as used makes the first idle block go through the clearing step once.
    proc.AEteUtilise = true;
    // All voices start inactive; they stay silent until kCodeEtatVoix activates them.
    std::fill(std::begin(proc.EtatVoix), std::end(proc.EtatVoix), Moteur::kVoixInactive);
    std::fill(std::begin(proc.Gain), std::end(proc.Gain), 0.0f);
    std::fill(std::begin(proc.Retard), std::end(proc.Retard), 0.0f);
    std::fill(std::begin(proc.Entree), std::end(proc.Entree), nullptr);
    std::fill(std::begin(proc.Modulateur), std::end(proc.Modulateur), nullptr);
    if (proc.Sortie.Init(format) != 0) {
      Fin();
      return 1;
    }
  }
  m_fs = OutilsModules::FrequenceValide(fs);
  CalculeCoefficients();
  return 0;
}

void CSuperMixe::CalculeCoefficients() {
  m_coefGain = OutilsModules::CoefficientMs(kLissageGainMs, m_fs);
  // This filter is stepped once per block, so its time is divided by the block length: with 64
  // samples, 0.3 ms becomes about 0.0047 ms, and one step then covers about as much as 64 steps
  // taken at each sample. m_tailleBloc must therefore be set before this runs.
  m_coefGainBloc = OutilsModules::CoefficientMs(kLissageGainMs / static_cast<float>(m_tailleBloc), m_fs);
  for (Processeur& proc : m_proc) proc.CoefRetard = OutilsModules::CoefficientMs(proc.TempsRetard, m_fs);
}

void CSuperMixe::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  CalculeCoefficients();
}

void CSuperMixe::Fin() {
  for (Processeur& proc : m_proc) proc.Sortie.Fin();
}

void CSuperMixe::EffaceVoix(int64_t v) {
  for (Processeur& proc : m_proc) {
    proc.EtatVoix[v] = Moteur::kVoixInactive;
    proc.Sortie.Efface(v);
  }
}

// Gains restart from 0, so the next blocks fade in unless SauteAuxCibles is called after this.
void CSuperMixe::ReStart() {
  for (Processeur& proc : m_proc) {
    std::fill(std::begin(proc.Gain), std::end(proc.Gain), 0.0f);
    std::fill(std::begin(proc.Retard), std::end(proc.Retard), 0.0f);
    proc.Sortie.EffaceTout();
  }
}

void CSuperMixe::SauteAuxCibles() {
  for (Processeur& proc : m_proc) {
    // Skips the glide that GestionSuperMixe would otherwise make. The gain computed below is the
    // target EtapeGain finds for a modulation of 0: a Niveau of -0.5 gives 0 with a modulator
    // patched, and -0.5 without one.
    proc.Modulation = proc.CibleModulation;
    // A silent modulation input (every one is, after a restart) leaves the level alone.
    for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v)
      proc.Gain[v] = (proc.Modulateur[v] ? std::max(0.0f, proc.Niveau) : proc.Niveau) * proc.Signe;
  }
}

int64_t CSuperMixe::Parametrage(ParamSuperMixe* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      for (int64_t v = m_nbVoix; v < ancien; ++v) EffaceVoix(v);
      break;
    }
    case kCodeEtatVoix: {
      const int64_t v = OutilsModules::VoixEnService(p->NumVoix, m_nbVoix);
      for (Processeur& proc : m_proc) proc.EtatVoix[v] = p->EtatVoix;
      break;
    }
    case kCodeNiveau: {
      Processeur& proc = m_proc[IndiceValide(p->Indice)];
      // The sign is kept apart from the level because EtapeGain clamps the modulated level at 0
      // before it applies the inversion.
      proc.Signe = p->Etat == 1 ? -1.0f : 1.0f;
      // Gamme 1 reads the value as decibels: -6 gives 10^-0.3, about 0.5, and 20 gives 10.
      // Otherwise the value is the gain itself and may be negative.
      proc.Niveau = p->Gamme == 1 ? std::pow(10.0f, 0.05f * p->Valeur) : p->Valeur;
      break;
    }
    case kCodeModulation:
      m_proc[IndiceValide(p->Indice)].CibleModulation = p->Valeur;
      break;
    case kCodeLien:
      // The first processor has nothing before it to link into.
      if (p->Indice > 0) m_proc[std::min<int64_t>(p->Indice, kNbProcesseurs - 1)].Lie = p->Option == 1;
      break;
    case kCodeRetard: {
      Processeur& proc = m_proc[IndiceValide(p->Indice)];
      // A negative time counts as 0, and 0 makes the second pass of GestionSuperMixe leave the
      // processor out.
      proc.TempsRetard = std::max(0.0f, p->Attaque);
      proc.CoefRetard = OutilsModules::CoefficientMs(proc.TempsRetard, m_fs);
      break;
    }
    default:
      break;
  }
  return 0;
}

BufferAudio* CSuperMixe::GetAdrOutput(int64_t j, int64_t voix) {
  Processeur& proc = m_proc[IndiceValide(j)];
  // Uses are counted here, over all voices of the processor, and not in CSortie. Releasing the
  // last one therefore zeroes nothing by itself; the next GestionSuperMixe does the clearing.
  ++proc.Utilisations;
  proc.AEteUtilise = true;
  return &proc.Sortie.Descripteur(voix);
}

void CSuperMixe::LibereAdrOutput(int64_t j, int64_t voix) {
  Processeur& proc = m_proc[IndiceValide(j)];
  if (proc.Utilisations > 0) --proc.Utilisations;
}

void CSuperMixe::SetAdrBufferInput(int64_t j, BufferAudio* buffer, int64_t voix) {
  m_proc[IndiceValide(j)].Entree[OutilsModules::VoixValide(voix)] = buffer;
}

void CSuperMixe::LibereAdrInput(int64_t j, int64_t voix) {
  m_proc[IndiceValide(j)].Entree[OutilsModules::VoixValide(voix)] = nullptr;
}

void CSuperMixe::SetAdrBufferModulation(int64_t j, BufferAudio* buffer, int64_t voix) {
  m_proc[IndiceValide(j)].Modulateur[OutilsModules::VoixValide(voix)] = buffer;
}

void CSuperMixe::LibereAdrMod(int64_t j, int64_t voix) {
  m_proc[IndiceValide(j)].Modulateur[OutilsModules::VoixValide(voix)] = nullptr;
}

void CSuperMixe::EtapeGain(Processeur& p, int64_t v, const float* entree, const BufferAudio* modulation,
                           float* sortie) {
  float g = p.Gain[v];
  const float c = m_coefGain;
  if (modulation && modulation->Controle == 0) {
    const float* mod = modulation->Donnees;
    for (int64_t n = 0; n < m_tailleBloc; ++n) {
      // The clamp comes before the sign, so modulation can close the gain but not flip its
      // polarity. With Niveau 0.5 and Modulation 1, a sample of -0.8 gives 0 and a sample of 0.2
      // gives 0.7, or -0.7 when inverted.
      const float cible = std::max(0.0f, p.Modulation * mod[n] + p.Niveau) * p.Signe;
      g = g - (g - cible) * c;
      sortie[n] = g * entree[n];
    }
  } else {
    // A control-rate modulator is read at its first sample only, which gives one target for the
    // whole block.
    const float cible = modulation ? std::max(0.0f, p.Modulation * modulation->Donnees[0] + p.Niveau) * p.Signe
                                   : p.Niveau * p.Signe;
    // Within 1e-4 of the target the gain lands on it exactly, and the block is scaled by a
    // constant without the smoothing step.
    if (std::fabs(g - cible) > kEcartGainNegligeable) {
      for (int64_t n = 0; n < m_tailleBloc; ++n) {
        g = g - (g - cible) * c;
        sortie[n] = g * entree[n];
      }
    } else {
      g = cible;
      for (int64_t n = 0; n < m_tailleBloc; ++n) sortie[n] = cible * entree[n];
    }
  }
  p.Gain[v] = g;
}

void CSuperMixe::GestionSuperMixe() {
  int64_t tete = 0;  // the processor whose output the linked ones add into
  for (int64_t j = 0; j < kNbProcesseurs; ++j) {
    Processeur& p = m_proc[j];
    // A linked processor also runs when only its head is read, because its result is part of that
    // output.
    const bool calcule = p.Utilisations > 0 || (p.Lie && j > 0 && m_proc[tete].Utilisations > 0);
    m_calcule[j] = calcule;
    if (!calcule) {
      if (p.AEteUtilise) {
        p.AEteUtilise = false;
        p.Sortie.EffaceTout();
        std::fill(std::begin(p.Gain), std::end(p.Gain), p.Niveau);
      }
      for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) p.Sortie.Descripteur(v).Controle = 1;
      // An idle processor becomes the head too, so one linked after it is not kept running by an
      // earlier chain.
      tete = j;
      continue;
    }
    p.Modulation = p.Modulation - (p.Modulation - p.CibleModulation) * m_coefGainBloc;
    CSortie& teteSortie = m_proc[tete].Sortie;
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      BufferAudio& d = p.Sortie.Descripteur(v);
      if (p.EtatVoix[v] != Moteur::kVoixActive) {
        d.Controle = 1;
        if (d.Donnees[1] != 0.0f) {
          p.Sortie.Efface(v);
          p.Gain[v] = p.Niveau;
        }
        continue;
      }
      p.Sortie.AvanceHistorique(v);
      const BufferAudio* entree = p.Entree[v];
      if (entree && entree->Commun) entree = p.Entree[0];
      if (!entree) {
        // The block must be zeroed even without an input: linked processors add into a head's
        // block, and the previous block's sum would otherwise still be there.
        std::fill_n(d.Donnees, m_tailleBloc, 0.0f);
        if (!p.Lie) d.Controle = 1;
        continue;
      }
      d.Controle = entree->Controle;
      const BufferAudio* modulation = p.Modulateur[v];
      if (modulation && modulation->Commun) modulation = p.Modulateur[0];
      EtapeGain(p, v, entree->Donnees, modulation, d.Donnees);
      if (p.Lie && j > 0) {
        BufferAudio& td = teteSortie.Descripteur(v);
        // The sum stays marked as control only while its parts are. An unpatched head starts at 1
        // and drops to 0 when an audio-rate input is added to it.
        if (td.Controle == 1) td.Controle = entree->Controle;
        float* somme = td.Donnees;
        for (int64_t n = 0; n < m_tailleBloc; ++n) somme[n] += d.Donnees[n];
      }
    }
    // A linked processor leaves the head where it is, so with 1 and 2 both linked, both add into
    // 0.
    if (!p.Lie) tete = j;
  }

  // The lag needs its own pass: run in the first one, a head's lag would act before the linked
  // processors had added their share.
  for (int64_t j = 0; j < kNbProcesseurs; ++j) {
    Processeur& p = m_proc[j];
    if (!m_calcule[j] || p.TempsRetard == 0.0f) continue;
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      if (p.EtatVoix[v] != Moteur::kVoixActive) continue;
      float* sortie = p.Sortie.Bloc(v);
      float y = p.Retard[v];
      for (int64_t n = 0; n < m_tailleBloc; ++n) {
        // With a coefficient of 0.5, a step from 0 to 1 comes out as 0.5, 0.75, 0.875. The added
        // and subtracted 1e-25 rounds a dying tail to exactly 0.
        y = y + (sortie[n] - y) * p.CoefRetard + 1e-25f - 1e-25f;
        sortie[n] = y;
      }
      p.Retard[v] = y;
    }
  }
}
