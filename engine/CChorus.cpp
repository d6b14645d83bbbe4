/*
 * Adds a stereo chorus of a mono input to what two output buffers already hold. Each sample enters
 * two delay lines read at separate delays; one oscillator supplies the sweep, and a second moves
 * the two base delays in opposite directions. Parametrage sets targets for mix, exponent and
 * depth, which Traitement approaches sample by sample. Init must succeed before processing, and
 * SauteAuxCibles belongs after Parametrage when no glide is wanted.
 */
#include "engine/CChorus.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kAntiDenormal = 1e-25f;
constexpr double kConstanteGlissementMs = 0.3;
constexpr float kVitesseInitialeHz = 0.015f;
constexpr float kExposantMax = 1.0f;
constexpr float kPartEcart = 0.25f;
// Base delays swing around 50 ms times the spread scale.
constexpr float kRetardBaseMs = 50.0f;

// Covers the share k of the distance to the target. Adding and then subtracting 1e-25 rounds
// denormal remainders to zero and leaves ordinary values alone, so the pair must not be simplified
// away.
float Glisse(float valeur, float cible, float k) {
  return valeur - (valeur - cible) * k + kAntiDenormal - kAntiDenormal;
}
}  // namespace

int64_t CChorus::Init(const ParamChorus* param) {
  Fin();
  const float fs = param->FreqEch;
  const ParamLfoSin oscillateur{kVitesseInitialeHz, fs, 1};
  const ParamGestionFifo lectureSpline{0, CGestionFifo::kSpline};
  if (m_ligneGauche.Init(fs, kCapaciteMs) != 0 || m_ligneDroite.Init(fs, kCapaciteMs) != 0 ||
      m_balayeur.Init(&oscillateur, 0) != 0 || m_ecarteur.Init(&oscillateur, 0) != 0) {
    Fin();
    return 1;
  }
  m_ligneGauche.Parametrage(&lectureSpline, CGestionFifo::kCodeModeLecture);
  m_ligneDroite.Parametrage(&lectureSpline, CGestionFifo::kCodeModeLecture);
  m_balayeur.Parametrage(&oscillateur, CLfoSin::kCodeVitesse);
  m_ecarteur.Parametrage(&oscillateur, CLfoSin::kCodeVitesse);
  ChgtFreq(fs);
  m_melangeCible = m_melange = 1.0f;
  m_exposantCible = 0.0f;
  m_exposant = 0.5f;
  m_profondeurCible = 0.0f;
  m_profondeur = 5.0f;
  m_balayage = 0.0f;
  m_echelleEcart = 0.1f;
  m_retardBaseGauche = m_retardBaseDroit = 0.0f;
  return 0;
}

int64_t CChorus::Reserve(float fs) {
  const int64_t gauche = m_ligneGauche.Reserve(fs);
  // The right line is reserved even when the left one failed, and either failure is reported.
  return m_ligneDroite.Reserve(fs) != 0 ? 1 : gauche;
}

void CChorus::ChgtFreq(float fs) {
  // For a 0.3 ms time constant, 48 kHz gives 14.4 samples and a step of about 0.067.
  m_k = static_cast<float>(1.0 - std::exp(-1.0 / (kConstanteGlissementMs * static_cast<double>(fs) * 0.001)));
  m_ligneGauche.ChgtFreq(fs);
  m_ligneDroite.ChgtFreq(fs);
  m_balayeur.ChgtFreq(fs);
  m_ecarteur.ChgtFreq(fs);
}

int64_t CChorus::Parametrage(const ParamChorus* param, int64_t code) {
  if (code != kCodeReglage) return 0;
  m_melangeCible = param->Melange;
  // The record's Modulation drives m_profondeur, while its Profondeur sets the sweep exponent,
  // capped at 1.
  m_profondeurCible = param->Modulation;
  m_exposantCible = std::min(param->Profondeur, kExposantMax);
  const ParamLfoSin balayage{.Vitesse = param->VitesseChorus};
  m_balayeur.Parametrage(&balayage, CLfoSin::kCodeVitesse);
  m_echelleEcart = kPartEcart * param->Ecart;
  const ParamLfoSin ecart{.Vitesse = param->VitesseEcart};
  m_ecarteur.Parametrage(&ecart, CLfoSin::kCodeVitesse);
  return 0;
}

void CChorus::Traitement(const float* in, float* outL, float* outR, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    m_melange = Glisse(m_melange, m_melangeCible, m_k);
    m_exposant = Glisse(m_exposant, m_exposantCible, m_k);
    m_profondeur = Glisse(m_profondeur, m_profondeurCible, m_k);
    m_ligneGauche.EntreeFifo(in[i]);
    m_ligneDroite.EntreeFifo(in[i]);
    const float gauche = m_ligneGauche.SortieFifo(RetardGauche());
    const float droite = m_ligneDroite.SortieFifo(RetardDroit());
    m_balayeur.GestionLfo();
    m_balayage = m_balayeur.SortieLfoPuissance(m_exposant);
    outL[i] += gauche * m_melange;
    outR[i] += droite * m_melange;
    const float ecart = m_ecarteur.GestionLfo();
    // An Ecart of 0.4 gives a scale of 0.1 and a base of 5 ms; an oscillator value of 0.5 then
    // yields 7.5 and 2.5 ms. Both are set after the reads, so they serve from the next sample.
    const float base = kRetardBaseMs * m_echelleEcart;
    m_retardBaseGauche = base * (1.0f + ecart);
    m_retardBaseDroit = base * (1.0f - ecart);
  }
}

void CChorus::ReStart() {
  m_ligneGauche.ReInitFifo();
  m_ligneDroite.ReInitFifo();
  m_balayeur.ReStart();
  m_ecarteur.ReStart();
  m_balayage = 0.0f;
  m_retardBaseGauche = m_retardBaseDroit = 0.0f;
}

void CChorus::SauteAuxCibles() {
  m_melange = m_melangeCible;
  m_exposant = m_exposantCible;
  m_profondeur = m_profondeurCible;
}

void CChorus::Fin() {
  m_ligneGauche.Fin();
  m_ligneDroite.Fin();
  m_balayeur.Fin();
  m_ecarteur.Fin();
}
