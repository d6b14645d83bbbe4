/*
 * Passes one of two signals to the output of each voice, chosen by whether a clock voltage is
 * above or below the middle of the range it has covered so far. GestionSwitch runs a voice only
 * while the output is read and the voice is active; a voice that lacks a clock or both signals is
 * put to rest instead. The clock range, the held target and the smoothed output persist between
 * blocks, and they start over when the voice is put to rest or restarted.
 */
#include "engine/CSwitch.h"

#include "engine/OutilsModules.h"

namespace {
constexpr float kAntiDenormal = 1e-25f;
}  // namespace

int64_t CSwitch::Init(ParamSwitch* p, int64_t mode, float fs) {
  Fin();
  CSortie::Format format;
  m_nbVoix = OutilsModules::DimensionsInit(p, mode == kModeInit, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  if (m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  for (Voix& voix : m_voix) voix = Voix{};
  ChgtFreq(fs);
  return 0;
}

void CSwitch::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  m_coefLissage = OutilsModules::CoefficientDizainesMs(kLissage, m_fs);
}

void CSwitch::Fin() {
  m_sortie.Fin();
  for (Voix& voix : m_voix) {
    voix.a = nullptr;
    voix.b = nullptr;
    voix.horloge = nullptr;
  }
}

int64_t CSwitch::Parametrage(ParamSwitch* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      // GestionSwitch visits only voices below m_nbVoix, so the dropped ones have to be cleared
      // here or their last block would remain readable.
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

BufferAudio* CSwitch::GetAdrOutput(int64_t type, int64_t voix) {
  return type == kSortie ? m_sortie.Acquiert(voix) : nullptr;
}

void CSwitch::LibereAdrOutput(int64_t type, int64_t voix) {
  if (type != kSortie) return;
  m_sortie.Libere(voix);
  // The output gone: every voice starts again from silence and an unknown clock range.
  if (!m_sortie.EnUsage())
    for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) Eteint(v);
}

void CSwitch::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  Voix& v = m_voix[OutilsModules::VoixValide(voix)];
  switch (type) {
    case kEntreeA:
      v.a = buffer;
      break;
    case kEntreeB:
      v.b = buffer;
      break;
    case kEntreeHorloge:
      // A new clock may span another range: learn it again.
      v.horloge = buffer;
      v.plusBas = kPlusBasDepart;
      v.plusHaut = kPlusHautDepart;
      break;
    default:
      break;
  }
}

void CSwitch::LibereAdrInput(int64_t type, int64_t voix) {
  Voix& v = m_voix[OutilsModules::VoixValide(voix)];
  if (type == kEntreeA) v.a = nullptr;
  if (type == kEntreeB) v.b = nullptr;
  if (type == kEntreeHorloge) v.horloge = nullptr;
}

// The member pointer lets one function resolve the clock and both signals. A shared buffer is
// taken from voice 0's cable, and the result is null when that cable is missing.
const BufferAudio* CSwitch::Source(BufferAudio* Voix::*entree, int64_t v) const {
  const BufferAudio* propre = m_voix[v].*entree;
  if (propre && propre->Commun) return m_voix[0].*entree;
  return propre;
}

void CSwitch::ReStart() {
  for (Voix& voix : m_voix) {
    // The voice is rebuilt from its defaults and then given back its state and cables, so a cable
    // added to Voix must be copied here as well or a restart would unplug it.
    const Voix cables = voix;
    voix = Voix{};
    voix.etat = cables.etat;
    voix.a = cables.a;
    voix.b = cables.b;
    voix.horloge = cables.horloge;
  }
  m_sortie.EffaceTout();
}

void CSwitch::Eteint(int64_t v) {
  Voix& voix = m_voix[v];
  // The buffer is zeroed only the first time, while the values below are reset on each call.
  if (voix.contientDonnees) {
    m_sortie.Efface(v);
    voix.contientDonnees = false;
  }
  voix.cible = 0.0f;
  voix.sortie = 0.0f;
  voix.plusBas = kPlusBasDepart;
  voix.plusHaut = kPlusHautDepart;
}

void CSwitch::Commute(int64_t v) {
  Voix& voix = m_voix[v];
  const BufferAudio* horloge = Source(&Voix::horloge, v);
  const BufferAudio* a = Source(&Voix::a, v);
  const BufferAudio* b = Source(&Voix::b, v);
  if (!horloge || (!a && !b)) {
    Eteint(v);
    return;
  }
  m_sortie.AvanceHistorique(v);
  voix.contientDonnees = true;

  const float* c = horloge->Donnees;
  // One sample per block feeds the range, and the range only widens until it is reset.
  voix.plusHaut = std::max(voix.plusHaut, c[0]);
  voix.plusBas = std::min(voix.plusBas, c[0]);
  // With extremes of 0 and 5 the middle is 2.5, and the clock must pass it by more than
  // kHysteresis to select a side, so small noise around the middle does not cause switching.
  const float milieu = (voix.plusHaut + voix.plusBas) * 0.5f;
  const float haut = milieu + kHysteresis;
  const float bas = milieu - kHysteresis;

  float* sortie = m_sortie.Bloc(v);
  const float* da = a ? a->Donnees : nullptr;
  const float* db = b ? b->Donnees : nullptr;
  // The target is a sample value, not a side: while the clock stays inside the band, the output
  // settles on the last sample taken.
  for (int64_t j = 0; j < m_tailleBloc; ++j) {
    // An unpatched side passes silence; inside the hysteresis band the last choice holds.
    if (c[j] > haut) {
      voix.cible = da ? da[j] : 0.0f;
    } else if (c[j] < bas) {
      voix.cible = db ? db[j] : 0.0f;
    }
    // The smoothing rounds off the jump between the two signals. The constant added and then
    // subtracted turns a vanishing remainder into exactly 0.
    voix.sortie = voix.sortie - (voix.sortie - voix.cible) * m_coefLissage + kAntiDenormal - kAntiDenormal;
    sortie[j] = voix.sortie;
  }

  BufferAudio& descripteur = m_sortie.Descripteur(v);
  // The flags are rewritten each block to follow the cabling: one audio-rate side is enough to
  // make the output audio-rate, and a lone side hands over its own flags.
  if (a && b) {
    descripteur.Controle = (a->Controle && b->Controle) ? 1 : 0;
    descripteur.Commun = (a->Commun && b->Commun) ? 1 : 0;
  } else {
    const BufferAudio* seule = a ? a : b;
    descripteur.Controle = seule->Controle;
    descripteur.Commun = seule->Commun;
  }
}

void CSwitch::GestionSwitch() {
  if (!m_sortie.EnUsage()) return;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    if (m_voix[v].etat == Moteur::kVoixActive) {
      Commute(v);
    } else {
      Eteint(v);
    }
  }
}
