// Setting messages: every code is applied at once; values the engine keeps for itself are used by
// the blocks rendered afterwards.
#include <algorithm>
#include <cmath>

#include "engine/CKorvana.h"

namespace {

constexpr float kLargeurMax = 0.99f;
constexpr float kFacteurLibreMin = 1e-4f;
constexpr float kDoReference = 261.62f;
constexpr float kRapportsGamme[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
constexpr int64_t kGammeLibre = 0;
constexpr int64_t kGammeMax = 5;
constexpr float kPasAccordGrossier = 48.0f;
constexpr float kPortamentoNumerateur = 127.0f;
constexpr float kPortamentoDiviseur = 10.0f;
constexpr float kPlageBendMax = 47.0f;
constexpr float kDecibelsVersLineaire = 0.05f;
constexpr float kGainEntreeMax = 2.0f;

}  // namespace

int64_t CKorvana::Parametrage(ParamKorvana* m, int64_t code) {
  // Nothing to address before a successful Init (or after a failed one).
  if (!m || !m_pret) return 0;
  switch (code) {
    case kCodeNote:
      if (m->Etat == kEtatNoteOn)
        EnfileNote(std::clamp(m->Note, kToucheMin, kToucheMax), std::clamp<int64_t>(m->Velocite, 0, kVelociteMax));
      else
        EnfileNote(m->Note == -1 ? -1 : -std::clamp(m->Note, kToucheMin, kToucheMax), m->Velocite);
      break;
    case kCodeOscillateur: {
      const int64_t n = IndexOscillateur(m->NumOscillateur);
      ReglageOscillateur& osc = m_oscillateurs[n];
      // The clamped value is written back into the caller's message as well as into the
      // oscillator, so the caller can read the value in force.
      m->Coefficient = std::clamp(m->Coefficient, 0.0f, kLargeurMax);
      osc.Coefficient = m->Coefficient;
      // Gamme 0 stores the message frequency itself as the factor, with a floor of 1e-4, while 1
      // to 5 build the factor from the tuning tables. A value outside 0 to 5 leaves Libre and
      // Facteur as they were, yet Coefficient and ModeSynchro still change.
      if (m->Gamme == kGammeLibre) {
        osc.Libre = 1;
        osc.Facteur = std::max(m->Frequence, kFacteurLibreMin);
      } else if (m->Gamme > kGammeLibre && m->Gamme <= kGammeMax) {
        osc.Libre = 0;
        // The product is truncated to a table index, so 0.5 gives entry 24. The clamp keeps the
        // index inside the table when Frequence is negative or too large.
        const int64_t entree = std::clamp<int64_t>(static_cast<int64_t>(kPasAccordGrossier * m->Frequence), 0,
                                                   static_cast<int64_t>(m_accordGrossier.size()) - 1);
        // Gamme starts at 1 here, hence the - 1. With Accord and the table entry both at 1, Gamme
        // 3 gives 261.62 and Gamme 4 twice that.
        osc.Facteur = kDoReference * m->Accord * kRapportsGamme[m->Gamme - 1] * m_accordGrossier[entree];
      }
      osc.ModeSynchro = m->ModeSynchro;
      // The call receives only the index, so the fields of osc have to be stored before it.
      ParametrageOscillateurLibre(n);
      break;
    }
    case kCodeFiltre:
      m_modeFiltre = m->ModeFiltre;
      m_filtre1 = m->Filtre1;
      m_filtre2 = m->Filtre2;
      m_filtre3 = m->Filtre3;
      m_filtre4 = m->Filtre4;
      break;
    case kCodeModeVoix:
      RelacheTout();
      ChangeModeVoix(m->ModeVoix);
      break;
    case kCodeFreqEch:
      ChgtFreqEch(m->FreqEch);
      break;
    case kCodePortamento:
      m_legato = m->Commutateur1;
      m_portamentoPermanent = m->Commutateur3;
      // A zero time would divide by zero and takes a step of 1 instead. A time of 127 gives 127 /
      // 1270 = 0.1.
      m_pasPortamento = m->TempsPortamento == 0.0f ? 1.0f
                                                  : kPortamentoNumerateur / (kPortamentoDiviseur * m->TempsPortamento);
      break;
    case kCodePlageBend:
      // The range is a whole number that starts at 1: 0 gives 1, 0.5 gives 24 (24.5 truncated) and
      // 1 gives 48.
      m_plageBend = std::trunc(kPlageBendMax * m->PlageBend + 1.0f);
      break;
    case kCodeBend:
      m_cibleBend = m->Bend;
      break;
    case kCodeMolette:
      m_cibleMolette = m->Molette;
      break;
    case kCodePression:
      for (int64_t v = 0; v < kNbVoix; ++v) {
        if (m_etatVoix[v] != Moteur::kVoixActive) continue;
        // A negative note addresses every active voice, any other only the active voices playing
        // that key.
        if (m->Note < 0 || m_toucheVoix[v] == m->Note) m_pressionCible[v] = m->Pression;
      }
      break;
    case kCodeNbVoix:
      RelacheTout();
      ChangeNbVoix(m->NbVoix, m->Etat);
      break;
    case kCodeTonReference:
      m_tonReference = m->Etat == 1 ? 1 : 0;
      break;
    case kCodePedale:
      m_pedale = m->Etat;
      break;
    case kCodeVariationAnalogique:
      VariationAnalogique(m->Accord);
      break;
    case kCodeAccordGeneral:
      m_accordGeneral = m->Accord;
      // Decibels become a linear factor: 0 gives 1 and -20 gives 0.1. Only the target moves here;
      // GainGeneral brings the gain to it.
      m_cibleGainGeneral = std::pow(10.0f, kDecibelsVersLineaire * m->Valeur);
      break;
    case kCodeMixeur:
      m_niveauMixer1 = m->Niveau1;
      m_niveauMixer2 = m->Niveau2;
      m_pan = m->Niveau3;
      break;
    case kCodePorteOuverte:
    case kCodePorteFermee:
      for (int64_t v = 0; v < m_nbVoix; ++v) m_etatGate[v] = code == kCodePorteOuverte ? 1 : 0;
      break;
    case kCodeVibrato:
      m_profondeurVibrato = m->Niveau1;
      break;
    case kCodeGainEntree:
      // A level of 0.5 is unity gain. SignalExterne applies the gain when it reads the queue, so
      // samples already waiting are affected too.
      m_gainEntree = kGainEntreeMax * m->Niveau1;
      break;
    case kCodeInterrupteurPortamento:
      m_interrupteurPortamento = m->Etat;
      break;
    default:
      ParametrageModules(m, code);
      break;
  }
  return 0;
}
