/*
 * Runs two independent feedback delay lines, one per channel. Parametrage only stores targets; the
 * per-sample loop moves the current gains and times toward them, reads each line, writes the input
 * plus its scaled echo back, and adds the echo to the output. Init must succeed before any
 * processing, and ChgtFreq must follow each rate change because the gain glide coefficient depends
 * on the rate.
 */
#include "engine/CDelai.h"

#include <cmath>

namespace {
// Adding then subtracting this rounds values far below it to zero, so decaying feedback never
// lingers in slow denormals. It relies on strict left-to-right float evaluation.
constexpr float kAntiDenormal = 1e-25f;
// The gains glide with a 3 us time constant, so a step lands within a couple of samples.
constexpr double kConstanteGainsS = 0.03 * 0.0001;
// The times glide by a fixed fraction per sample whatever the rate, so time changes bend the
// pitch of the echoes.
constexpr double kGlissementTemps = 0.0001;
constexpr float kEcartGains = 1e-4f;
constexpr float kMsParMinute = 60000.0f;

float Glisse(float valeur, float cible, float k) {
  return valeur - (valeur - cible) * k + kAntiDenormal - kAntiDenormal;
}
}  // namespace

// The current values start equal to their targets, so nothing glides until Parametrage sets
// others.
int64_t CDelai::Init(float fs) {
  ChgtFreq(fs);
  const ParamGestionFifo lectureTronquee{0, CGestionFifo::kTronque};
  if (m_ligneGauche.Init(fs, kCapaciteMs) != 0 || m_ligneDroite.Init(fs, kCapaciteMs) != 0) {
    Fin();
    return 1;
  }
  m_ligneGauche.Parametrage(&lectureTronquee, CGestionFifo::kCodeModeLecture);
  m_ligneDroite.Parametrage(&lectureTronquee, CGestionFifo::kCodeModeLecture);
  m_melangeCible = m_melange = 1.0f;
  m_retourGaucheCible = m_retourGauche = 1.0f;
  m_retourDroitCible = m_retourDroit = 1.0f;
  m_tempsGaucheCible = m_tempsGauche = 1000.0;
  m_tempsDroitCible = m_tempsDroit = 1000.0;
  return 0;
}

int64_t CDelai::Reserve(float fs) {
  // The right line is reserved even when the left fails, and either failure is reported.
  const int64_t gauche = m_ligneGauche.Reserve(fs);
  return m_ligneDroite.Reserve(fs) != 0 ? 1 : gauche;
}

void CDelai::ChgtFreq(float fs) {
  // At 44100 Hz this gives about 0.9995, so nearly the whole gap closes in one sample.
  m_k = static_cast<float>(1.0 - std::exp(-1.0 / (static_cast<double>(fs) * kConstanteGainsS)));
  m_ligneGauche.ChgtFreq(fs);
  m_ligneDroite.ChgtFreq(fs);
}

// At 120 bpm a beat is 500 ms: ratio 3 gives 1500 ms, -4 gives 125 ms, and 8 gives 4000 ms, cut to
// 3000. A zero tempo falls back to the time in ms.
float CDelai::TempsCible(float tempsMs, int64_t synchro, int64_t valeurSynchro, float tempo) {
  float temps = tempsMs;
  if (synchro != 0 && tempo != 0.0f) {
    const float battement = kMsParMinute / tempo;
    if (valeurSynchro > 0)
      temps = battement * static_cast<float>(valeurSynchro);
    else if (valeurSynchro < 0)
      temps = battement / -static_cast<float>(valeurSynchro);
    else
      temps = 0.0f;
  }
  if (temps > kTempsMaxMs) temps = kTempsMaxMs;
  // An undefined time would stay in the glide for good; below 0 the echo is the newest sample.
  if (!(temps >= 0.0f)) temps = 0.0f;
  return temps;
}

int64_t CDelai::Parametrage(const ParamDelaiSte* param, int64_t code) {
  if (code != kCodeReglage) return 0;
  m_melangeCible = param->Melange;
  // At a feedback of 1 or more the repeats would never fade.
  m_retourGaucheCible = param->ValeurDelai1 > kRetourMax ? kRetourMax : param->ValeurDelai1;
  m_retourDroitCible = param->ValeurDelai2 > kRetourMax ? kRetourMax : param->ValeurDelai2;
  m_tempsGaucheCible = TempsCible(param->TempsGauche, param->Synchro, param->ValeurSynchro, param->Tempo);
  m_tempsDroitCible = TempsCible(param->TempsDroit, param->Synchro, param->ValeurSynchro2, param->Tempo);
  return 0;
}

void CDelai::TraitementMono(const float* in, float* outL, float* outR, int64_t n) {
  TraitementStereo(in, in, outL, outR, n);
}

void CDelai::TraitementStereo(const float* inL, const float* inR, float* outL, float* outR, int64_t n) {
  // Decided once per block: gains all within the threshold snap to their exact targets, sparing
  // the loop the glide.
  const bool glisse = std::fabs(m_retourGauche - m_retourGaucheCible) > kEcartGains ||
                      std::fabs(m_retourDroit - m_retourDroitCible) > kEcartGains ||
                      std::fabs(m_melange - m_melangeCible) > kEcartGains;
  if (!glisse) {
    m_retourGauche = m_retourGaucheCible;
    m_retourDroit = m_retourDroitCible;
    m_melange = m_melangeCible;
  }
  for (int64_t i = 0; i < n; ++i) {
    if (glisse) {
      m_retourGauche = Glisse(m_retourGauche, m_retourGaucheCible, m_k);
      m_retourDroit = Glisse(m_retourDroit, m_retourDroitCible, m_k);
      m_melange = Glisse(m_melange, m_melangeCible, m_k);
    }
    m_tempsGauche += (m_tempsGaucheCible - m_tempsGauche) * kGlissementTemps;
    m_tempsDroit += (m_tempsDroitCible - m_tempsDroit) * kGlissementTemps;
    // Read before write: the shortest echo is one sample.
    const float echoGauche = m_ligneGauche.SortieFifo(static_cast<float>(m_tempsGauche));
    const float echoDroit = m_ligneDroite.SortieFifo(static_cast<float>(m_tempsDroit));
    // Both inputs are read before either output is written, so processing in place works.
    const float entreeGauche = inL[i];
    const float entreeDroite = inR[i];
    m_ligneGauche.EntreeFifo(entreeGauche + echoGauche * m_retourGauche + kAntiDenormal - kAntiDenormal);
    m_ligneDroite.EntreeFifo(entreeDroite + echoDroit * m_retourDroit + kAntiDenormal - kAntiDenormal);
    // The wet level stays outside the feedback loop, so echoes keep circulating even at level
    // zero.
    outL[i] += echoGauche * m_melange;
    outR[i] += echoDroit * m_melange;
  }
}

// Gains, times and their targets are left as they are.
void CDelai::ReStart() {
  m_ligneGauche.ReInitFifo();
  m_ligneDroite.ReInitFifo();
}

// Call after Parametrage, which sets the targets copied here.
void CDelai::SauteAuxCibles() {
  m_melange = m_melangeCible;
  m_retourGauche = m_retourGaucheCible;
  m_retourDroit = m_retourDroitCible;
  m_tempsGauche = m_tempsGaucheCible;
  m_tempsDroit = m_tempsDroitCible;
}

void CDelai::Fin() {
  m_ligneGauche.Fin();
  m_ligneDroite.Fin();
}
