/*
 * Plays a step sequence, one block per GestionSequenceur call. Pending requests, the step button
 * and the trigger inputs are handled first; Horloge then moves the gate and the step, and
 * SauteOuReinitialise may leave the step just reached. Only after that are the step's values taken
 * as targets and the outputs written. Time is counted in whole blocks, and m_ecoule holds the
 * milliseconds since the current period began. Two layouts share the same tables: one row of
 * sixteen steps, or two rows of eight read in parallel, where the second row's entry sits kNbPas /
 * 2 further on.
 */
#include "engine/CSequenceur.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/OutilsModules.h"

namespace {

constexpr int64_t kHistoriqueDefaut = 12;
constexpr float kLissageMs = 0.1f;
constexpr float kSeuilDeclencheur = 0.1f;
// Lower bounds on the clock rate keep the period finite: 1e-6 steps per second still gives a
// period of 1e9 ms.
constexpr double kVitesseMinSynchro = 1e-5;
constexpr double kVitesseMinLibre = 1e-6;
constexpr float kLargeurMin = 0.001f;
constexpr float kLargeurMax = 0.999f;

// FM amounts that snap the clock ratio to an exact division (each 0.005 around log64 of the ratio).
struct Aimant {
  float bas, haut, rapport;
};
constexpr Aimant kAimants[] = {
    {0.161666676f, 0.171666667f, 2.0f},  {0.259160012f, 0.269160002f, 3.0f},
    {0.328333348f, 0.338333338f, 4.0f},  {0.425826997f, 0.435826987f, 6.0f},
    {0.495000005f, 0.504999995f, 8.0f},  {0.661666691f, 0.671666682f, 16.0f},
};

// Returns 1 when no band matches, which Horloge takes to mean that nothing is snapped. An amount
// of 0.17 gives 2; the band edges themselves are excluded.
float RapportAimante(float quantite) {
  for (const Aimant& a : kAimants)
    if (quantite > a.bas && quantite < a.haut) return a.rapport;
  return 1.0f;
}

// Semitone steps of 1/48, halves rounded away from zero.
float Quantifie(float x) {
  // Input steps are 1/24 wide and output steps 1/48, so 0.5 becomes step 12 and comes out as 0.25,
  // while -0.1 becomes step -2.
  const float demiTons = x >= 0.0f ? std::trunc(24.0f * x + 0.5f) : std::trunc(24.0f * x - 0.5f);
  return demiTons / 48.0f;
}

}  // namespace

// Returns 0, or 1 after releasing the outputs if one cannot be initialised. The step position and
// the random seed are set here and not in ReStart, so a restart keeps both.
int64_t CSequenceur::Init(ParamSequenceur* p, int64_t code, float fs) {
  Fin();
  CSortie::Format format;
  format.Controle = true;
  m_nbVoix = OutilsModules::DimensionsInit(p, code == kCodeNbVoix, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  std::fill(std::begin(m_valeursPas), std::end(m_valeursPas), 0.0f);
  std::fill(std::begin(m_commutateurs), std::end(m_commutateurs), int64_t{1});
  m_modeSautReset = 1;
  m_periode = 1000.0;
  m_largeur = 0.5;
  m_quantiteFm = 0.0f;
  m_rapportFm = 1.0f;
  m_quantitePwm = 1.0f;
  m_seizePas = true;
  m_aleatoire = false;
  m_boutonPas = 0;
  m_modeOnOff = 1;
  for (auto& entree : m_entrees) std::fill(std::begin(entree), std::end(entree), nullptr);
  m_utilisations = 0;
  m_actif = false;

  for (int64_t sortie = kSortieA; sortie < kSortieA + kNbSorties; ++sortie) {
    // The two quantised outputs carry a value per voice; the others are common and are written
    // through voice 0 alone.
    format.Commun = sortie != kSortieQuantA && sortie != kSortieQuantB;
    if (Sortie(sortie).Init(format) != 0) {
      Fin();
      return 1;
    }
  }
  ChgtFreq(fs);
  m_pas.store(0);
  m_x = kGraineAleatoire;
  ReStart();
  return 0;
}

// Stops the sequencer and drops pending requests, but keeps the settings, the cables and the
// current step. With the remembered trigger levels back at 0, an input that is already high counts
// as a fresh rising edge on the next block.
void CSequenceur::ReStart() {
  m_enMarche = m_porte = m_demarreCeBloc = false;
  m_ecoule = 0.0;
  m_lampeHorloge.store(0);
  m_demandeMarcheArret = m_demandeReset = false;
  m_declenchePas = false;
  std::fill(std::begin(m_niveauxPrecedents), std::end(m_niveauxPrecedents), int64_t{0});
  m_autoReset = 0;
  std::fill(std::begin(m_clavier), std::end(m_clavier), 0.0f);
  std::fill(std::begin(m_clavierVerrouille), std::end(m_clavierVerrouille), 0.0f);
  m_ligneA = m_ligneB = m_cibleA = m_cibleB = 0.0f;
  for (CSortie& s : m_sorties) s.EffaceTout();
}

void CSequenceur::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  // The clock advances by this amount per block, so it must be recomputed with the rate: 64
  // samples at 48000 Hz make about 1.33 ms.
  m_msParBloc = static_cast<double>(m_tailleBloc) * 1000.0 / m_fs;
  m_coefLissage = OutilsModules::CoefficientMs(kLissageMs, m_fs);
}

void CSequenceur::Fin() {
  for (CSortie& s : m_sorties) s.Fin();
  m_utilisations = 0;
  m_actif = false;
}

int64_t CSequenceur::Parametrage(ParamSequenceur* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeBoutonPas:
      m_boutonPas = p->Etat;
      break;
    case kCodeReset:
      // Only noted here; GestionSequenceur carries it out at a fixed place in the next active
      // block, as it does the run/stop request.
      m_demandeReset = true;
      break;
    case kCodeMarcheArret:
      m_demandeMarcheArret = true;
      break;
    case kCodeNbVoix:
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      break;
    case kCodeArret:
      m_enMarche = false;
      m_ecoule = 0.0;
      // Starts the countdown to an automatic reset, as Arrete does. The gate is left open here,
      // and the next Horloge call closes it unless a step trigger is active.
      m_autoReset = 1;
      m_porte = true;
      break;
    case kCodeValeurPas:
      if (p->NumPas >= 0 && p->NumPas < kNbPas) {
        m_valeursPas[p->NumPas] = p->ValeurPas;
        // While stopped, editing a value can move the sequencer to that step so that the outputs
        // show it. With two rows, step 11 selects column 3.
        if (!m_enMarche && p->Etat == 0)
          m_pas.store(m_seizePas || p->NumPas < kNbPas / 2 ? p->NumPas : p->NumPas - kNbPas / 2);
      }
      break;
    case kCodeCommutateurPas:
      if (p->NumPas >= 0 && p->NumPas < kNbPas) m_commutateurs[p->NumPas] = p->EtatPas;
      break;
    case kCodeHorloge: {
      double vitesse;
      if (p->Synchro) {
        const double battements = static_cast<double>(p->Tempo) / 60.0;
        // At 120 beats per minute a value of 4 gives 8 steps per second, a period of 125 ms; a
        // value of -2 gives one step per second.
        if (p->ValeurSynchro > 0) vitesse = battements * static_cast<double>(p->ValeurSynchro);
        else if (p->ValeurSynchro < 0) vitesse = battements / -static_cast<double>(p->ValeurSynchro);
        else vitesse = 0.0;
        vitesse = std::max(vitesse, kVitesseMinSynchro);
      } else {
        vitesse = std::max(static_cast<double>(p->Vitesse), kVitesseMinLibre);
      }
      // std::max lets a NaN in its first argument through, and infinity too, so both are caught
      // here before the division.
      if (!std::isfinite(vitesse)) vitesse = kVitesseMinLibre;
      m_periode = 1000.0 / vitesse;
      m_largeur = p->Coefficient;
      m_quantiteFm = p->Niveau1;
      m_rapportFm = RapportAimante(p->Niveau1);
      m_quantitePwm = p->Niveau2;
      m_seizePas = p->Mode16Pas != 0;
      m_aleatoire = p->Commutateur2 != 0;
      m_modeSautReset = p->EtatPas;
      m_modeOnOff = p->Option;
      // Two rows only have columns 0..7: a step of the second row moves to its column.
      const int64_t pas = m_pas.load();
      if (pas > DernierPas()) m_pas.store(pas - kNbPas / 2);
      break;
    }
    default:
      break;
  }
  return 0;
}

BufferAudio* CSequenceur::GetAdrOutput(int64_t code, int64_t voix) {
  if (!EstSortie(code)) return nullptr;
  // EcritQuantifiee falls back on the row's own block, which is written only while that output is
  // in use. A quantised output therefore holds a use of its row too, and LibereAdrOutput must give
  // it back.
  if (code == kSortieQuantA) Sortie(kSortieA).Acquiert(0);
  if (code == kSortieQuantB) Sortie(kSortieB).Acquiert(0);
  BufferAudio* d = Sortie(code).Acquiert(voix);
  ++m_utilisations;
  m_actif = true;
  return d;
}

void CSequenceur::LibereAdrOutput(int64_t code, int64_t voix) {
  if (!EstSortie(code)) return;
  if (code == kSortieQuantA) Sortie(kSortieA).Libere(0);
  if (code == kSortieQuantB) Sortie(kSortieB).Libere(0);
  Sortie(code).Libere(voix);
  // Counts acquisitions across all outputs; processing stops when the last is returned, and the
  // test keeps surplus releases from taking the count below zero.
  if (m_utilisations > 0 && --m_utilisations == 0) m_actif = false;
}

void CSequenceur::SetAdrBufferInput(int64_t code, BufferAudio* buffer, int64_t voix) {
  if (EstEntree(code)) Entree(code)[OutilsModules::VoixValide(voix)] = buffer;
}

void CSequenceur::LibereAdrInput(int64_t code, int64_t voix) {
  if (EstEntree(code)) Entree(code)[OutilsModules::VoixValide(voix)] = nullptr;
}

// Control inputs are read once per block, from the first sample. A common cable is read from voice
// 0; otherwise the voices in service are summed, and a sum that is not finite counts as 0.
float CSequenceur::ValeurEntree(int64_t code) {
  BufferAudio** entree = Entree(code);
  if (entree[0] && entree[0]->Commun) return entree[0]->Donnees[0];
  float somme = 0.0f;
  for (int64_t v = 0; v < m_nbVoix; ++v)
    if (entree[v]) somme += entree[v]->Donnees[0];
  return std::isfinite(somme) ? somme : 0.0f;
}

// Reduces an input to 0 or 1: with separate voices, one above the threshold is enough.
int64_t CSequenceur::NiveauEntree(int64_t code) {
  BufferAudio** entree = Entree(code);
  if (entree[0] && entree[0]->Commun) return entree[0]->Donnees[0] > kSeuilDeclencheur ? 1 : 0;
  for (int64_t v = 0; v < m_nbVoix; ++v)
    if (entree[v] && entree[v]->Donnees[0] > kSeuilDeclencheur) return 1;
  return 0;
}

// With two rows either row's switch may match, so two different positions can hold at once: column
// 3 with switches 0 and 2 raises both bus 1 and bus 3.
bool CSequenceur::CommutateurCourantVaut(int64_t position) const {
  const int64_t pas = m_pas.load(std::memory_order_relaxed);
  if (m_commutateurs[pas] == position) return true;
  return !m_seizePas && m_commutateurs[pas + kNbPas / 2] == position;
}

// Steps are numbered from 1 here. When the current index is 3, step 4 is lit, and step 12 as well
// with two rows.
int64_t CSequenceur::GetEtat(int64_t pas) const {
  const int64_t courant = m_pas.load(std::memory_order_relaxed);
  if (courant == pas - 1) return 1;
  return !m_seizePas && courant + kNbPas / 2 == pas - 1 ? 1 : 0;
}

// Reading and clearing in one atomic operation means a pulse stored by the processing at the same
// moment is not lost.
int64_t CSequenceur::GetEtatClk() { return m_lampeHorloge.exchange(0); }

// Opens the gate on the current step without advancing, so that step is played first. Cancelling
// the countdown lets a quick stop and start resume where it was.
void CSequenceur::Demarre() {
  m_enMarche = true;
  m_porte = true;
  m_autoReset = 0;
  m_demarreCeBloc = true;
}

void CSequenceur::Arrete() {
  m_enMarche = false;
  m_ecoule = 0.0;
  m_porte = false;
  m_autoReset = 1;
}

// The outputs use this copy, refreshed only on a step change or a reset, so a new key does not
// alter the pitch of a step already playing.
void CSequenceur::VerrouilleClavier() {
  std::copy(std::begin(m_clavier), std::end(m_clavier), std::begin(m_clavierVerrouille));
}

void CSequenceur::Reinitialise() {
  m_pas.store(0);
  m_ecoule = 0.0;
  m_porte = true;
  VerrouilleClavier();
}

void CSequenceur::IncrementPas() {
  VerrouilleClavier();
  const int64_t dernier = DernierPas();
  int64_t pas;
  if (m_aleatoire) {
    // The logistic map supplies the random steps from a state between 0 and 1. Since 0 maps to
    // itself and 1 maps to 0, both are nudged away or the sequence would freeze. With 15 as the
    // last step, a state of 0.3 becomes 0.84 and selects step 13.
    m_x = 4.0 * m_x * (1.0 - m_x);
    if (m_x == 0.0) m_x = 1e-11;
    if (m_x == 1.0) m_x = 0.99999999999;
    pas = static_cast<int64_t>(static_cast<double>(dernier) * m_x + 0.5);
  } else {
    pas = m_pas.load(std::memory_order_relaxed) + 1;
  }
  m_pas.store(pas > dernier || pas < 0 ? 0 : pas);
}

void CSequenceur::LitClavier() {
  const bool quantifieesUtilisees = Sortie(kSortieQuantA).EnUsage() || Sortie(kSortieQuantB).EnUsage();
  if (!quantifieesUtilisees) {
    std::fill(std::begin(m_clavier), std::end(m_clavier), 0.0f);
    return;
  }
  BufferAudio** entree = Entree(kEntreeClavier);
  // Without a cable on voice 0 the last values read are kept, and likewise for a single voice that
  // has none.
  if (!entree[0]) return;
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    const BufferAudio* source = entree[0]->Commun ? entree[0] : entree[v];
    if (source) m_clavier[v] = source->Donnees[0];
  }
}

void CSequenceur::LitDeclencheurs() {
  // Each trigger input reacts only to a change of its level.
  const int64_t ordre[] = {kEntreePas, kEntreeReset, kEntreeOnOff, kEntreeOn, kEntreeOff};
  // The index also selects the remembered level, so the order of the list and that array go
  // together. Off comes last and wins over an On rising in the same block.
  for (int64_t i = 0; i < 5; ++i) {
    const int64_t code = ordre[i];
    if (!EstBranchee(code)) continue;
    const int64_t niveau = NiveauEntree(code);
    if (niveau == m_niveauxPrecedents[i]) continue;
    m_niveauxPrecedents[i] = niveau;
    switch (code) {
      case kEntreePas:
        m_declenchePas = niveau == 1;
        break;
      case kEntreeReset:
        if (niveau == 1) Reinitialise();
        break;
      case kEntreeOnOff:
        // In mode 1 the run state follows the level; in the other modes each change of level flips
        // it.
        if (m_modeOnOff == 1) {
          if (niveau == 1) Demarre();
          else Arrete();
        } else if (m_enMarche) {
          Arrete();
        } else {
          Demarre();
        }
        break;
      case kEntreeOn:
        if (niveau == 1) Demarre();
        break;
      case kEntreeOff:
        if (niveau == 1) Arrete();
        break;
      default:
        break;
    }
  }
}

void CSequenceur::Horloge() {
  if (!m_enMarche && !m_declenchePas && !m_porte) return;
  double periode = m_periode;
  if (EstBranchee(kEntreeFm) && m_quantiteFm != 0.0f) {
    const float e = ValeurEntree(kEntreeFm);
    if (e != 0.0f) {
      // The exponential law divides the period by 64 to the power of input times amount. An amount
      // of 0.17 with an input of 1 would turn 1000 ms into about 493 ms; the snapped ratio of 2
      // gives exactly 500. Inputs below 1 keep the continuous law.
      if (m_rapportFm == 1.0f || e < 1.0f)
        periode = m_periode / std::pow(64.0, static_cast<double>(e) * m_quantiteFm);
      else
        periode = m_periode / m_rapportFm;
    }
  }
  double largeur = m_largeur;
  if (EstBranchee(kEntreePwm)) {
    // The input shifts the set width by half its scaled value: 0.4 at full amount moves 0.5 to
    // 0.7.
    const float w = ValeurEntree(kEntreePwm) * m_quantitePwm * 0.5f + static_cast<float>(m_largeur);
    largeur = std::clamp(w, kLargeurMin, kLargeurMax);
  }
  // The gate lasts at least two blocks, however short the period or the width.
  const double dureeHaute = std::max(2.0 * m_msParBloc, periode * largeur);

  if (m_porte) {
    if (m_enMarche) {
      m_ecoule += m_msParBloc;
      if (m_ecoule >= dureeHaute) m_porte = false;
    } else if (!m_declenchePas) {
      m_porte = false;
    }
  } else if (m_declenchePas) {
    m_porte = true;
    m_ecoule = 0.0;
    IncrementPas();
  } else {
    // Reached only while running, with the gate closed and no step trigger, since the first test
    // returns in the other cases.
    m_ecoule += m_msParBloc;
    if (m_ecoule >= periode) {
      // Whole periods only: a huge elapsed time (after a jump to a faster clock) wraps at once.
      m_ecoule = std::fmod(m_ecoule - periode, periode);
      m_porte = true;
      if (!m_demarreCeBloc) IncrementPas();
    }
  }
}

// Mode 1 does nothing. Otherwise a step whose switch is at 2 sends the sequence back to the start
// or on to the next step. There is one move per call, so two such steps in a row take two blocks
// to pass.
void CSequenceur::SauteOuReinitialise() {
  if (m_modeSautReset == 1 || !(m_enMarche || m_declenchePas)) return;
  if (!CommutateurCourantVaut(2)) return;
  if (m_modeSautReset == 0) Reinitialise();
  else if (m_modeSautReset == 2) IncrementPas();
}

void CSequenceur::EcritConstante(int64_t code, float valeur) {
  CSortie& s = Sortie(code);
  if (!s.EnUsage()) return;
  s.AvanceHistorique(0);
  std::fill_n(s.Bloc(0), m_tailleBloc, valeur);
}

void CSequenceur::EcritLisse(int64_t code, float& lisse, float cible) {
  CSortie& s = Sortie(code);
  if (!s.EnUsage()) return;
  s.AvanceHistorique(0);
  float* bloc = s.Bloc(0);
  for (int64_t i = 0; i < m_tailleBloc; ++i) {
    // Glides towards the step value over a very short time, as an abrupt jump between steps would
    // click.
    lisse += (cible - lisse) * m_coefLissage + 1e-25f - 1e-25f;
    bloc[i] = lisse;
  }
}

void CSequenceur::EcritQuantifiee(int64_t code, int64_t entree, int64_t sourceLigne) {
  CSortie& s = Sortie(code);
  if (!s.EnUsage()) return;
  BufferAudio** in = Entree(entree);
  // Needs the row's block already written for this call, which is why EcritSorties handles the
  // rows first. A patched input replaces the row value and is quantised sample by sample; the
  // latched key is added after quantising, unrounded.
  const float ligne = Sortie(sourceLigne).Bloc(0)[0];
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    s.AvanceHistorique(v);
    float* bloc = s.Bloc(v);
    const BufferAudio* source = in[0] && in[0]->Commun ? in[0] : in[v];
    if (source) {
      for (int64_t i = 0; i < m_tailleBloc; ++i) bloc[i] = Quantifie(source->Donnees[i]) + m_clavierVerrouille[v];
    } else {
      std::fill_n(bloc, m_tailleBloc, Quantifie(ligne) + m_clavierVerrouille[v]);
    }
  }
}

void CSequenceur::EcritSorties() {
  EcritLisse(kSortieA, m_ligneA, m_cibleA);
  EcritLisse(kSortieB, m_ligneB, m_cibleB);
  EcritQuantifiee(kSortieQuantA, kEntreeA, kSortieA);
  EcritQuantifiee(kSortieQuantB, kEntreeB, kSortieB);
  EcritConstante(kSortieHorloge, m_porte ? 1.0f : 0.0f);
  EcritConstante(kSortieBus1, CommutateurCourantVaut(0) ? 1.0f : 0.0f);
  EcritConstante(kSortieBus2, CommutateurCourantVaut(1) ? 1.0f : 0.0f);
  EcritConstante(kSortieBus3, CommutateurCourantVaut(2) ? 1.0f : 0.0f);
  EcritConstante(kSortieHorlogeBus1, m_porte && CommutateurCourantVaut(0) ? 1.0f : 0.0f);
  EcritConstante(kSortiePosition1, m_pas.load(std::memory_order_relaxed) == 0 ? 1.0f : 0.0f);
}

void CSequenceur::GestionSequenceur() {
  if (!m_actif) return;  // outputs falling out of use were zeroed when released
  m_demarreCeBloc = false;
  // Zero means no countdown. It starts at 1 on a stop and asks for a reset after
  // kCompteurAutoReset blocks, unless a start clears it.
  if (m_autoReset > 0 && ++m_autoReset > kCompteurAutoReset) {
    m_autoReset = 0;
    m_demandeReset = true;
  }
  // Read before anything that can reset or advance, so that the latch takes this block's keys.
  LitClavier();
  if (m_demandeMarcheArret) {
    m_demandeMarcheArret = false;
    if (m_enMarche) Arrete();
    else Demarre();
  }
  if (m_demandeReset) {
    m_demandeReset = false;
    Reinitialise();
  }
  // Rebuilt from the button on each block, so a trigger from the step input does not carry over to
  // the next one.
  m_declenchePas = m_boutonPas != 0;
  LitDeclencheurs();
  Horloge();
  SauteOuReinitialise();

  // Read after all the moves of this block, so the outputs never show a step that was skipped.
  const int64_t pas = m_pas.load(std::memory_order_relaxed);
  m_cibleA = m_valeursPas[pas];
  m_cibleB = m_seizePas ? m_valeursPas[pas] : m_valeursPas[pas + kNbPas / 2];
  EcritSorties();
  // Stays set until GetEtatClk collects it, so a gate shorter than the display's polling interval
  // is still seen.
  if (m_porte) m_lampeHorloge.store(1);
}
