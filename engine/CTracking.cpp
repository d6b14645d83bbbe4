/*
 * Sweeps a read position over a stored curve and outputs, per voice, the smoothed curve value
 * found there. Parametrage and SetCourbe only store settings; GestionTracking, run once per block,
 * advances the common phase, shifts it by each active voice's input, looks the curve up and lets
 * the outputs glide to the values. Taking and releasing outputs decides whether that work is done
 * at all. Init must come first, because it reserves the curve's storage and the output buffers.
 */
#include "engine/CTracking.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "engine/OutilsModules.h"

namespace {
constexpr int64_t kHistoriqueDefaut = 12;
constexpr float kVitesseSansDirection = 7.0f;  // Hz: faster sweeps report no direction
constexpr float kDecalageDirection = 100.0f;
}  // namespace

int64_t CTracking::Init(ParamTracking* p, int64_t code, float fs) {
  Fin();
  CSortie::Format format;
  format.Controle = true;
  m_nbVoix = OutilsModules::DimensionsInit(p, code == kCodeNbVoix, 1, kHistoriqueDefaut, format);
  m_tailleBloc = format.TailleBloc;
  m_courbe = OutilsModules::AlloueFlottants(kPointsMax);
  if (!m_courbe || m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  m_nbPoints = 0;
  // Until a curve arrives this stands in as the length, so that Enroule never divides by zero;
  // ValeurCourbe returns 0 meanwhile.
  m_n = 100;
  m_vitesse = 0.1f;
  m_quantite = 1.0f;
  // A negative time means no setting has been received. CalculeCoefLissage then leaves the
  // coefficient at 0, and the outputs hold their value instead of gliding.
  m_tempsLissage = -1.0f;
  m_coefLissage = 0.0f;
  m_phase = 0.0;
  m_position.store(0.0f);
  std::fill(std::begin(m_etatVoix), std::end(m_etatVoix), Moteur::kVoixInactive);
  // Marked as written so that the first active block clears the output of each inactive voice
  // once.
  std::fill(std::begin(m_ecrite), std::end(m_ecrite), true);
  std::fill(std::begin(m_entree), std::end(m_entree), nullptr);
  std::fill(std::begin(m_positionPrecedente), std::end(m_positionPrecedente), 0.0);
  std::fill(std::begin(m_lisse), std::end(m_lisse), 0.0f);
  m_utilisations = 0;
  m_actif.store(false);
  m_aEffacer = false;
  ChgtFreq(fs);
  return 0;
}

void CTracking::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  m_tempsParBloc = static_cast<double>(m_tailleBloc) / m_fs;
  // The smoothing keeps its time, so its coefficient follows the rate.
  CalculeCoefLissage();
}

void CTracking::CalculeCoefLissage() {
  if (m_tempsLissage < 0.0f) return;
  m_coefLissage = OutilsModules::CoefficientDizainesMs(m_tempsLissage, m_fs);
}

void CTracking::Fin() {
  OutilsModules::LibereFlottants(m_courbe);
  m_courbe = nullptr;
  m_nbPoints = 0;
  m_sortie.Fin();
  m_utilisations = 0;
  m_actif.store(false);
}

int64_t CTracking::Parametrage(ParamTracking* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      // GestionTracking no longer visits the voices beyond the new count, so their last block has
      // to be silenced here.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_etatVoix[v] = Moteur::kVoixInactive;
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeEtatVoix:
      m_etatVoix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)] = p->EtatVoix;
      break;
    case kCodeReglage: {
      float vitesse = p->Vitesse;
      // At tempo 120 there are 2 beats per second: a ValeurSynchro of 4 gives 8 Hz, -4 gives 0.5
      // Hz, and 0 keeps the free rate.
      if (p->Synchro) {
        const float battements = p->Tempo / 60.0f;
        if (p->ValeurSynchro > 0) vitesse = battements * static_cast<float>(p->ValeurSynchro);
        else if (p->ValeurSynchro < 0) vitesse = battements / -static_cast<float>(p->ValeurSynchro);
      }
      m_vitesse = std::isfinite(vitesse) ? vitesse : 0.0f;
      // Negative and NaN times become 0, so the "no setting yet" mark cannot come back from here.
      m_tempsLissage = std::max(0.0f, p->Attaque);
      CalculeCoefLissage();
      m_quantite = std::isfinite(p->Niveau1) ? p->Niveau1 : 0.0f;
      break;
    }
    default:
      break;
  }
  return 0;
}

void CTracking::SetCourbe(const float* points, int64_t nbPoints) {
  if (!m_courbe || !points || nbPoints < 2) return;
  const int64_t n = std::min(nbPoints, kPointsMax);
  for (int64_t i = 0; i < n; ++i) m_courbe[i] = std::isfinite(points[i]) ? points[i] : 0.0f;
  m_nbPoints = n;
  // The phase is not reset. If it lies beyond a shorter curve's end, Enroule brings it back into
  // range in the next block.
  m_n = n - 1;
}

BufferAudio* CTracking::GetAdrOutput(int64_t code, int64_t voix) {
  if (code != kSortie) return nullptr;
  // Uses are counted over all voices together, so each call needs its own LibereAdrOutput.
  ++m_utilisations;
  m_actif.store(true);
  // Armed while in use, so that the first block after the last release clears the outputs once.
  m_aEffacer = true;
  return &m_sortie.Descripteur(voix);
}

void CTracking::LibereAdrOutput(int64_t code, int64_t voix) {
  if (code != kSortie || m_utilisations <= 0) return;
  if (--m_utilisations == 0) m_actif.store(false);
}

void CTracking::SetAdrBufferInput(int64_t code, BufferAudio* buffer, int64_t voix) {
  if (code == kEntree) m_entree[OutilsModules::VoixValide(voix)] = buffer;
}

void CTracking::LibereAdrInput(int64_t code, int64_t voix) {
  if (code == kEntree) m_entree[OutilsModules::VoixValide(voix)] = nullptr;
}

// Brings a position into [0, n). fmod keeps the sign of its argument, hence the added n: with n =
// 100, -30 becomes 70 and 230 becomes 30.
double CTracking::Enroule(double d) const {
  const double n = static_cast<double>(m_n);
  d = std::fmod(d, n);
  if (d < 0.0) d += n;
  return d < n ? d : 0.0;  // a tiny negative remainder can round up to n
}

// Needs a position already passed through Enroule: i is then at most m_n - 1 and i + 1 is still a
// stored point. Position 2.25 gives 0.75 of point 2 plus 0.25 of point 3.
float CTracking::ValeurCourbe(double d) const {
  if (!ACourbe()) return 0.0f;
  const int64_t i = static_cast<int64_t>(d);
  const float f = static_cast<float>(d - static_cast<double>(i));
  if (f == 0.0f) return m_courbe[i];
  return (1.0f - f) * m_courbe[i] + f * m_courbe[i + 1];
}

// Curve, settings, bindings and voice states are kept; only the motion and the outputs start
// afresh.
void CTracking::ReStart() {
  m_phase = 0.0;
  m_position.store(0.0f);
  std::fill(std::begin(m_ecrite), std::end(m_ecrite), true);
  std::fill(std::begin(m_positionPrecedente), std::end(m_positionPrecedente), 0.0);
  std::fill(std::begin(m_lisse), std::end(m_lisse), 0.0f);
  m_sortie.EffaceTout();
}

void CTracking::GestionTracking() {
  if (!m_actif.load(std::memory_order_relaxed)) {
    if (m_aEffacer) {
      m_aEffacer = false;
      for (int64_t v = 0; v < m_nbVoix; ++v) {
        m_sortie.Efface(v);
        m_lisse[v] = 0.0f;
      }
    }
    return;
  }
  const double n = static_cast<double>(m_n);
  if (m_vitesse == 0.0f) {
    // A stopped sweep rests in the middle, from where an input of -1 to 1 at quantity 1 reaches
    // both ends of the curve.
    m_phase = static_cast<double>(m_n / 2);
  } else {
    // The rate counts whole curves per second: at 2 Hz, n = 100 and 1 ms blocks, the phase moves
    // 0.2 points per block.
    m_phase = Enroule(m_phase + static_cast<double>(m_vitesse) * n * m_tempsParBloc);
  }
  const double quart = static_cast<double>(m_n / 4);
  const double troisQuarts = static_cast<double>(3 * m_n / 4);

  float* lisses[Moteur::kNbVoixMax];
  const float* valeurs[Moteur::kNbVoixMax];
  float* blocs[Moteur::kNbVoixMax];
  float valeursVoix[Moteur::kNbVoixMax];
  int64_t nbGlissantes = 0;
  int direction = 0;  // kept from voice to voice when a position does not move
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    if (m_etatVoix[v] != Moteur::kVoixActive) {
      if (m_ecrite[v]) {
        m_sortie.Efface(v);
        m_ecrite[v] = false;
        m_lisse[v] = 0.0f;
      }
      continue;
    }
    m_ecrite[v] = true;
    m_sortie.AvanceHistorique(v);

    double d;
    const BufferAudio* entree = m_entree[v];
    // A shared source is read through voice 0's binding. If voice 0 has none, the voice follows
    // the phase alone.
    if (entree && entree->Commun) entree = m_entree[0];
    if (entree) {
      // Only the first sample of the block counts; the position is worked out once per block.
      float x = entree->Donnees[0];
      if (!std::isfinite(x)) x = 0.0f;
      d = static_cast<double>(x) * m_quantite * (n / 2.0) + m_phase;
      const double precedente = m_positionPrecedente[v];
      // A jump between the outer quarters is taken for a wrap, not a reversal: with n = 100, going
      // from 98 to 2 counts as forward.
      if (d < quart && precedente > troisQuarts) direction = 1;
      else if (d > troisQuarts && precedente < quart) direction = -1;
      else if (d > precedente) direction = 1;
      else if (d < precedente) direction = -1;
    } else {
      d = m_phase;
      direction = std::fabs(m_vitesse) <= kVitesseSansDirection ? 1 : 0;
    }
    m_positionPrecedente[v] = d;
    d = Enroule(d);

    // One number carries both position and direction: d = 75 with n = 100, moving forward, gives
    // 0.5 + 100 = 100.5. Each active voice overwrites it, so the last one's value remains.
    m_position.store(static_cast<float>(2.0 * d / n - 1.0) + kDecalageDirection * static_cast<float>(direction),
                     std::memory_order_relaxed);
    const float valeur = ValeurCourbe(d);
    if (m_sauteLissage) m_lisse[v] = valeur;
    valeursVoix[v] = valeur;
    // Active voices are packed without gaps. The pointers refer to arrays of this call and are
    // used before it returns.
    lisses[nbGlissantes] = &m_lisse[v];
    valeurs[nbGlissantes] = &valeursVoix[v];
    blocs[nbGlissantes] = m_sortie.Bloc(v);
    ++nbGlissantes;
  }
  // Every voice's glide towards its value over the block, the voices side by side.
  const float coef = m_coefLissage;
  OutilsModules::EtatsDeFront(nbGlissantes, m_tailleBloc, lisses, valeurs, 0, blocs, [coef](auto& y, auto valeur) {
    // Adding and then subtracting 1e-25 rounds a vanishing value to exactly 0, which keeps slow
    // denormal numbers out of the glide.
    y = y + (valeur - y) * coef + 1e-25f - 1e-25f;
    return y;
  });
  m_sauteLissage = false;
}
