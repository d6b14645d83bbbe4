/*
 * Renders the envelopes block by block as one stage machine per voice, whose level carries over
 * from each block to the next. GestionAdsr first samples a voice's gate, which may change the
 * stage, then fills the voice's block from that stage. NoteOn, NoteOff and the gate act on the
 * same per-voice state and move the stage without resetting the level. Init must succeed first,
 * and the stage times count only once kCodeReglages has been applied.
 */
#include "engine/CAdsr.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "engine/OutilsModules.h"

namespace {

constexpr int64_t kVoixModeSimple = 1;
constexpr int64_t kBlocModeSimple = 44;
constexpr int64_t kHistoriqueModeSimple = 12;

constexpr double kPlancher = 0.0;
constexpr double kMargeFin = 0.001;           // attack, second stage and decay end this close
constexpr double kMargeRelachement = 0.0001;  // release ends this close to the floor
constexpr double kFacteurCibleAttaque = 1.5;  // attack aims this far above the peak
constexpr double kDepassement = 0.1;          // other stages aim this far below their end
constexpr double kSeuilPorteHaute = 0.4;
constexpr double kSeuilPorteBasse = 0.1;
// A sustain glide this close to its level is done: the float output cannot show the rest, and
// ending it keeps a sustain of 0 from decaying into denormals.
constexpr double kEcartMaintienAtteint = 1e-9;
constexpr double kValeurInfime = 1e-20;

}  // namespace

// Any mode other than kModeInit takes the fixed one-voice layout and does not read the record.
// Starting with Fin drops the gate bindings, and clearing m_regle puts earlier times out of force,
// so inputs and settings must be given again afterwards.
int64_t CAdsr::Init(ParamAdsr* param, int64_t mode, float fs) {
  Fin();
  const bool depuisRecord = mode == kModeInit;
  m_nbVoix = depuisRecord ? OutilsModules::NbVoixValide(param->NbVoix) : kVoixModeSimple;
  m_tailleBloc = depuisRecord ? param->TailleBloc : kBlocModeSimple;
  CSortie::Format format;
  format.TailleBloc = m_tailleBloc;
  format.TailleHistorique = depuisRecord ? param->TailleHistorique : kHistoriqueModeSimple;
  format.Controle = true;
  if (m_tailleBloc <= 0 || m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  for (Voie& voie : m_voies) voie = Voie{};
  m_regle = false;
  m_niveauAttaque = 1.0;
  m_maintien = 1.0;
  m_aEffacer = false;
  ChgtFreq(fs);
  return 0;
}

void CAdsr::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  CalculCoefficients();
}

void CAdsr::CalculCoefficients() {
  m_cMaintien = OutilsModules::CoefficientMs(kTempsMaintienMs, m_fs);
  m_cRetombee = OutilsModules::CoefficientMs(kTempsRetombeeMs, m_fs);
  // Until settings arrive the four stage coefficients are 1, so a stage lands on its target in one
  // sample.
  if (!m_regle) {
    m_cAttaque = m_cSlop = m_cDecroissance = m_cRelachement = 1.0;
    return;
  }
  // The lower bound applies after the factor: an attack of 0.1 ms gives 0.15, which is raised to
  // 0.3 ms.
  m_cAttaque = OutilsModules::CoefficientMs(std::max(kConstanteAttaqueMin, kFacteurAttaque * m_attaqueMs), m_fs);
  m_cSlop = OutilsModules::CoefficientMs(std::max(kConstanteSlopMin, m_slopMs), m_fs);
  m_cDecroissance = OutilsModules::CoefficientMs(
      std::max(kConstanteDecroissanceMin, kFacteurDecroissance * m_decroissanceMs), m_fs);
  m_cRelachement = OutilsModules::CoefficientMs(std::max(kConstanteRelachementMin, m_relachementMs), m_fs);
}

void CAdsr::Fin() {
  m_sortie.Fin();
  for (Voie& voie : m_voies) voie = Voie{};
  m_aEffacer = false;
}

// The gate memory is cleared too, so a gate that is still high counts as a rising edge at the next
// rendered block and starts a new attack.
void CAdsr::ReStart() {
  for (Voie& voie : m_voies) {
    BufferAudio* porte = voie.entreePorte;
    voie = Voie{};
    voie.entreePorte = porte;
  }
  m_sortie.EffaceTout();
}

int64_t CAdsr::Parametrage(ParamAdsr* param, int64_t code) {
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(param->NbVoix);
      // Voices leaving service are no longer rendered, so their last block would otherwise stay in
      // the buffer. Going from 8 to 5 clears voices 5, 6 and 7.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        MetAuRepos(v);
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeArretVoix:
      // Only the stage changes here. If a note was started, its flag makes the next RendVoie write
      // one silent block and reset the level.
      m_voies[OutilsModules::VoixEnService(param->NumVoix, m_nbVoix)].etape = kRepos;
      break;
    case kCodeReglages:
      m_attaqueMs = param->Attaque;
      m_slopMs = param->TempsSlop;
      m_decroissanceMs = param->Decroissance;
      m_relachementMs = param->Relachement;
      m_niveauAttaque = param->NiveauAttaque;
      m_maintien = param->Maintien;
      m_regle = true;
      CalculCoefficients();
      break;
    default:
      break;
  }
  return 0;
}

void CAdsr::MetAuRepos(int64_t v) {
  Voie& voie = m_voies[v];
  voie.etape = kRepos;
  voie.porte = false;
  voie.note = false;
  voie.valeur = kPlancher;
}

BufferAudio* CAdsr::GetAdrOutput(int64_t type, int64_t voix) {
  BufferAudio* descripteur = m_sortie.Acquiert(voix);
  // Arms the single clearing that GestionAdsr does once the output is out of use again.
  m_aEffacer = true;
  return (type == kTypeSortie || type == kTypeSortieBis) ? descripteur : nullptr;
}

void CAdsr::LibereAdrOutput(int64_t /*type*/, int64_t voix) { m_sortie.Libere(voix); }

void CAdsr::SetAdrBufferInput(BufferAudio* source, int64_t voix) {
  m_voies[OutilsModules::VoixValide(voix)].entreePorte = source;
}

void CAdsr::LibereAdrInput(int64_t voix) { SetAdrBufferInput(nullptr, voix); }

int64_t CAdsr::SortieEtat(int64_t voix) const {
  // An output nobody uses reports idle whatever the stage, so its voices do not count as sounding.
  return m_sortie.EnUsage() ? m_voies[OutilsModules::VoixValide(voix)].etape : kRepos;
}

float CAdsr::SortieNiveauAdsr(int64_t voix) const {
  return static_cast<float>(m_voies[OutilsModules::VoixValide(voix)].valeur);
}

void CAdsr::NoteOn(int64_t voix) {
  Voie& voie = m_voies[OutilsModules::VoixValide(voix)];
  voie.etape = kAttaque;
  voie.crete = 1.0;
  voie.note = true;
}

void CAdsr::NoteOff(int64_t voix) { m_voies[OutilsModules::VoixEnService(voix, m_nbVoix)].etape = kRelachement; }

void CAdsr::GestionAdsr() {
  if (!m_sortie.EnUsage()) {
    if (m_aEffacer) {
      // Out of use: the next cable starts from silence, and so does the stage machine.
      m_aEffacer = false;
      for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) MetAuRepos(v);
      m_sortie.EffaceTout();
    }
    return;
  }
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    LitPorte(v);
    RendVoie(v);
  }
}

// Only the block's first sample is read, so gate changes take effect at block boundaries. Between
// 0.1 and 0.4 the earlier state holds: a gate falling from 1 to 0.25 still counts as high and goes
// low only below 0.1.
void CAdsr::LitPorte(int64_t v) {
  Voie& voie = m_voies[v];
  const BufferAudio* source = voie.entreePorte;
  if (!source) return;
  if (source->Commun && m_voies[0].entreePorte) source = m_voies[0].entreePorte;
  if (!source->Donnees) return;
  const double porte = source->Donnees[0];
  bool haute = voie.porte;
  if (porte > kSeuilPorteHaute) haute = true;
  if (porte < kSeuilPorteBasse) haute = false;
  // Acting on changes alone keeps a held gate from restarting the attack at each block.
  if (haute == voie.porte) return;
  voie.porte = haute;
  if (haute)
    NoteOn(v);
  else
    voie.etape = kRelachement;
}

void CAdsr::RendVoie(int64_t v) {
  Voie& voie = m_voies[v];
  switch (voie.etape) {
    case kAttaque:
    case kSecondeAttaque:
    case kDecroissance:
    case kMaintien:
    case kRelachement:
      break;
    default:
      // The first block found idle after a note is filled with silence; later idle blocks return
      // early, since the block already holds zeros.
      if (voie.note) {
        voie.note = false;
        voie.etape = kRepos;
        m_sortie.AvanceHistorique(v);
        std::fill_n(m_sortie.Bloc(v), m_tailleBloc, static_cast<float>(kPlancher));
        voie.valeur = kPlancher;
      }
      return;
  }
  m_sortie.AvanceHistorique(v);
  float* sortie = m_sortie.Bloc(v);
  // The exact comparison can succeed because the sustain stage snaps the level onto m_maintien. A
  // new sustain setting breaks the equality and the glide runs again.
  if (voie.etape == kMaintien && voie.valeur == m_maintien) {
    std::fill_n(sortie, m_tailleBloc, static_cast<float>(m_maintien));
    return;
  }
  RendEchantillons(voie, sortie, 0);
}

void CAdsr::RendEchantillons(Voie& voie, float* sortie, int64_t debut) {
  const double crete = voie.crete;
  const double depassement = kDepassement * crete;
  double y = voie.valeur;
  for (int64_t j = debut; j < m_tailleBloc; ++j) {
    switch (voie.etape) {
      case kAttaque:
        // With a peak of 1 the target is 1.5, and the stage ends above 0.999, where the level is
        // set to exactly 1.
        y += m_cAttaque * (kFacteurCibleAttaque * crete - y);
        if (y > crete - kMargeFin) {
          y = crete;
          voie.etape = m_niveauAttaque != 1.0 ? kSecondeAttaque : kDecroissance;
        }
        break;
      case kSecondeAttaque:
        // With a peak of 1, a level of 0.7 aims at 0.6 and ends below 0.701. A level above the
        // peak ends the stage after one sample.
        y += m_cSlop * (m_niveauAttaque - depassement - y);
        if (y < m_niveauAttaque + kMargeFin) voie.etape = kDecroissance;
        break;
      case kDecroissance:
        // Tested before the step, so a level already at or under the sustain moves on at once, and
        // the same sample still gets a sustain step, which can glide upward as well.
        if (y >= m_maintien + kMargeFin) {
          y += m_cDecroissance * (m_maintien - depassement - y);
          break;
        }
        voie.etape = kMaintien;
        [[fallthrough]];
      case kMaintien:
        y += m_cMaintien * (m_maintien - y);
        if (std::fabs(y - m_maintien) < kEcartMaintienAtteint) y = m_maintien;
        break;
      case kRelachement:
        y += m_cRelachement * (kPlancher - depassement - y);
        if (y < kPlancher + kMargeRelachement) {
          y = kPlancher;
          // Idle is entered only from a block's first sample, so the stage reads as release until
          // a whole block of silence is written. Reaching the floor at sample 20 of 44 holds
          // samples 20 to 43 at 0, and the next block, all zeros, ends the stage.
          if (j == 0) voie.etape = kRepos;
        }
        break;
      default:
        break;
    }
    sortie[j] = static_cast<float>(y);
  }
  voie.valeur = y;
}

// Fills the voice's block itself, history included, so it takes the place of RendVoie for that
// block. Sample 0 is the peak, and the stage machine continues from sample 1.
void CAdsr::MajBufferSortieAttaqueCourte(int64_t voix) {
  const int64_t v = OutilsModules::VoixValide(voix);
  Voie& voie = m_voies[v];
  m_sortie.AvanceHistorique(v);
  float* sortie = m_sortie.Bloc(v);
  voie.valeur = voie.crete;
  voie.etape = m_niveauAttaque != 1.0 ? kSecondeAttaque : kDecroissance;
  sortie[0] = static_cast<float>(voie.crete);
  RendEchantillons(voie, sortie, 1);
}

void CAdsr::MajBufferSortieDebutAttaque(int64_t voix) {
  const int64_t v = OutilsModules::VoixValide(voix);
  Voie& voie = m_voies[v];
  m_sortie.AvanceHistorique(v);
  float* sortie = m_sortie.Bloc(v);
  // Starting from the last level written avoids a step in the signal; whatever remains after the
  // block is where the attack begins.
  double y = voie.valeur;
  for (int64_t j = 0; j < m_tailleBloc; ++j) {
    y += m_cRetombee * (kPlancher - y);
    if (std::fabs(y) < kValeurInfime) y = kPlancher;
    sortie[j] = static_cast<float>(y);
  }
  voie.valeur = y;
  voie.etape = kAttaque;
}
