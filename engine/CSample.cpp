/*
 * Runs a sample and hold for several voices, one block per GestionSample call. For each voice in
 * service the internal square clock advances first when it is needed. Then Echantillonne reads the
 * signal and clock cables and writes raw held values into the output block. A last pass over the
 * voices that produced something smooths those blocks in place and applies the level. The held
 * value, smoothing state and clock phase live in each voice between blocks, and Eteint clears the
 * first two when a voice falls silent.
 */
#include "engine/CSample.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/OutilsModules.h"

namespace {
constexpr double kSecondesParMinute = 60.0;
constexpr float kAntiDenormal = 1e-25f;
}  // namespace

// Returns 0, or 1 with everything released when either output fails to initialise. ChgtFreq has to
// follow the default lag, and PhaseDepart has to follow both the rate and the default toggle
// count, because each computes from them. The level starts at 0, so the value output stays silent
// until kCodeReglages arrives.
int64_t CSample::Init(ParamSample* p, int64_t mode, float fs) {
  Fin();
  CSortie::Format format;
  format.Controle = true;
  m_nbVoix = OutilsModules::DimensionsInit(p, mode == kModeInit, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  CSortie::Format horloge = format;
  horloge.TypeSignal = TypeSignal::kHorloge;
  if (m_valeur.Init(format) != 0 || m_horloge.Init(horloge) != 0) {
    Fin();
    return 1;
  }
  m_bascules = kBasculesDefaut;
  m_lissage = kLissageDefaut;
  m_niveau = 0.0f;
  ChgtFreq(fs);
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    m_voix[v] = Voix{};
    m_voix[v].phase = PhaseDepart(v);
  }
  return 0;
}

void CSample::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  m_coefLissage = OutilsModules::CoefficientDizainesMs(m_lissage, m_fs);
}

void CSample::Fin() {
  m_valeur.Fin();
  m_horloge.Fin();
  for (Voix& voix : m_voix) {
    voix.signal = nullptr;
    voix.horloge = nullptr;
  }
}

int64_t CSample::Parametrage(ParamSample* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      // Voices above the new count are no longer visited by GestionSample, so their blocks are
      // cleared here or the last values would linger. The loop is empty when the count grows.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voix[v].etat = Moteur::kVoixInactive;
        m_valeur.Efface(v);
        m_horloge.Efface(v);
      }
      break;
    }
    case kCodeEtatVoix:
      m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)].etat = p->EtatVoix;
      break;
    case kCodeReglages:
      m_lissage = p->Lissage;
      m_coefLissage = OutilsModules::CoefficientDizainesMs(m_lissage, m_fs);
      m_niveau = p->Niveau1;
      if (p->Synchro == 0) {
        // A cycle has two edges and each edge samples, hence the factor 2: 3 Hz gives 6 toggles
        // per second.
        m_bascules = 2.0 * static_cast<double>(p->Vitesse);
      } else {
        const double battements = static_cast<double>(p->Tempo) / kSecondesParMinute;
        const int64_t n = p->ValeurSynchro;
        // At 120 beats per minute, n = 4 gives 8 toggles per second and n = -2 gives 1. With n = 0
        // the result is 0, which Periode turns into a stopped clock.
        m_bascules = n >= 0 ? static_cast<double>(n) * battements : battements / -static_cast<double>(n);
      }
      break;
    default:
      break;
  }
  return 0;
}

CSortie* CSample::Sortie(int64_t type) {
  if (type == kSortieValeur) return &m_valeur;
  if (type == kSortieHorloge) return &m_horloge;
  return nullptr;
}

BufferAudio* CSample::GetAdrOutput(int64_t type, int64_t voix) {
  CSortie* sortie = Sortie(type);
  return sortie ? sortie->Acquiert(voix) : nullptr;
}

void CSample::LibereAdrOutput(int64_t type, int64_t voix) {
  CSortie* sortie = Sortie(type);
  if (!sortie) return;
  sortie->Libere(voix);
  // Every output gone: the voices forget what they held, so a new cable starts from silence.
  if (!OnOff())
    for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) Eteint(v);
}

void CSample::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  Voix& v = m_voix[OutilsModules::VoixValide(voix)];
  if (type == kEntreeSignal) v.signal = buffer;
  if (type == kEntreeHorloge) v.horloge = buffer;
}

void CSample::LibereAdrInput(int64_t type, int64_t voix) { SetAdrBufferInput(type, nullptr, voix); }

// Samples per half period; a rate of 0 holds the clock where it is.
double CSample::PhaseDepart(int64_t v) const {
  // Starts are staggered by 100 samples per voice and brought back by one period when past its
  // end: with a period of 250, voice 3 starts at 50.
  const double phase = static_cast<double>(v) * kDecalageParVoix;
  const double periode = Periode();
  return phase >= periode ? phase - periode : phase;
}

void CSample::ReStart() {
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    Voix& voix = m_voix[v];
    // State and cables are set aside because the reset would otherwise unplug the voice and turn
    // it off.
    const Voix cables = voix;
    voix = Voix{};
    voix.etat = cables.etat;
    voix.signal = cables.signal;
    voix.horloge = cables.horloge;
    voix.phase = PhaseDepart(v);
  }
  m_valeur.EffaceTout();
  m_horloge.EffaceTout();
}

void CSample::SauteAuxCibles() {
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) m_voix[v].phase = PhaseDepart(v);
}

double CSample::Periode() const {
  // Written as a negated test so NaN stops the clock as well as zero or a negative count. An
  // infinite period makes AvanceHorloge take its constant branch.
  if (!(m_bascules > 0.0)) return std::numeric_limits<double>::infinity();
  return static_cast<double>(m_fs) / m_bascules;
}

void CSample::AvanceHorloge(int64_t v, double periode) {
  Voix& voix = m_voix[v];
  m_horloge.AvanceHistorique(v);
  float* bloc = m_horloge.Bloc(v);
  const double longueur = static_cast<double>(m_tailleBloc);
  // No edge falls in this block, so one fill is enough. With a period of 4410, a block of 64 and a
  // phase of 4300, the phase becomes 4364; the next block goes sample by sample and toggles on its
  // 46th sample.
  if (periode - longueur > voix.phase) {
    voix.phase += longueur;
    std::fill_n(bloc, m_tailleBloc, voix.niveauHorloge);
    return;
  }
  for (int64_t j = 0; j < m_tailleBloc; ++j) {
    voix.phase += 1.0;
    if (voix.phase >= periode) {
      // After a jump to a much faster rate the phase may lie several periods on: toggle once and
      // wrap, rather than toggling on every sample until it has caught up.
      voix.phase = std::fmod(voix.phase - periode, periode);
      voix.niveauHorloge = 1.0f - voix.niveauHorloge;
    }
    bloc[j] = voix.niveauHorloge;
  }
}

void CSample::Eteint(int64_t v) {
  Voix& voix = m_voix[v];
  // The flag spares clearing the buffer again on each block the voice stays off.
  if (voix.contientDonnees) {
    m_valeur.Efface(v);
    voix.contientDonnees = false;
  }
  voix.lisse = 0.0f;
  voix.tenue = 0.0f;
  voix.arme = false;
}

// Voice v's held values of the block into its output, or null when the voice is off.
float* CSample::Echantillonne(int64_t v) {
  Voix& voix = m_voix[v];
  const BufferAudio* signal = voix.signal->Commun ? m_voix[0].signal : voix.signal;
  BufferAudio& descripteur = m_valeur.Descripteur(v);
  // Set before the early return, so the flag follows the cable even when nothing is written.
  descripteur.Commun = signal ? signal->Commun : 0;
  // A common signal is rendered once, by voice 0; the other voices stay off.
  if (!signal || !m_valeur.EnUsage() || (signal->Commun && v != 0)) {
    Eteint(v);
    return nullptr;
  }
  const float* horloge = nullptr;
  if (!voix.horloge) {
    horloge = m_horloge.Bloc(v);
    descripteur.Controle = 1;
  } else {
    const BufferAudio* source = voix.horloge->Commun ? m_voix[0].horloge : voix.horloge;
    if (!source) {
      Eteint(v);
      return nullptr;
    }
    horloge = source->Donnees;
    descripteur.Controle = source->Controle;
  }
  m_valeur.AvanceHistorique(v);
  voix.contientDonnees = true;
  float* sortie = m_valeur.Bloc(v);
  const float* x = signal->Donnees;
  for (int64_t j = 0; j < m_tailleBloc; ++j) {
    const float c = horloge[j];
    // Two thresholds give hysteresis: a clock hovering between 0.4 and 0.5 triggers nothing. For a
    // voice just reset, clock values 0, 0, 1, 1, 0 take x[0], x[2] and x[4].
    if (c > kSeuilHaut && voix.arme) {
      voix.tenue = x[j];
      voix.arme = false;
    } else if (c < kSeuilBas && !voix.arme) {
      voix.tenue = x[j];
      voix.arme = true;
    }
    sortie[j] = voix.tenue;
  }
  return sortie;
}

void CSample::GestionSample() {
  if (!OnOff()) return;
  const bool horlogeInterne = m_horloge.EnUsage() || (m_valeur.EnUsage() && !m_voix[0].horloge);
  const double periode = Periode();
  float* lisses[Moteur::kNbVoixMax];
  float* tenues[Moteur::kNbVoixMax];  // the held values, replaced by the output
  int64_t nbLissees = 0;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    Voix& voix = m_voix[v];
    if (horlogeInterne) {
      AvanceHorloge(v, periode);
    } else {
      voix.phase = 0.0;
    }
    if (voix.etat != Moteur::kVoixActive || !voix.signal) {
      Eteint(v);
    } else if (float* tenuesVoix = Echantillonne(v)) {
      // Voices with output are packed at the front, the two arrays sharing an index, so the
      // smoothing pass meets no gaps.
      lisses[nbLissees] = &voix.lisse;
      tenues[nbLissees] = tenuesVoix;
      ++nbLissees;
    }
  }
  // Every voice's smoothing of its held values, the voices side by side.
  const float coef = m_coefLissage;
  const float niveau = m_niveau;
  OutilsModules::EtatsDeFront(nbLissees, m_tailleBloc, lisses, tenues, 1, tenues,
                              [coef, niveau](auto& lisse, auto tenue) {
                                // Adding and subtracting the tiny constant rounds a vanishing
                                // state to exactly zero, keeping slow denormal arithmetic out of
                                // the decay.
                                lisse = lisse - (lisse - tenue) * coef + kAntiDenormal - kAntiDenormal;
                                return niveau * lisse;
                              });
}
