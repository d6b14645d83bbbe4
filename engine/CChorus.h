#pragma once
// The engine's stereo chorus: the mono mix goes into two delay lines read back at delays that a
// sine sweeps through an exponential curve, while a very slow sine spreads the two base delays in
// opposite directions. The wet signals are added to the left and right channels.

#include <cstdint>

#include "engine/CGestionFifo.h"
#include "engine/CLfoSin.h"

struct ParamChorus {
  float FreqEch = 44100.0f;
  int64_t TailleBloc = 0;       // the chorus works on blocks of any length
  int64_t OptionChorus = 0;     // one kind of chorus only
  float VitesseChorus = 0.0f;  // sweep rate in Hz
  float Profondeur = 0.0f;     // exponent of the sweep curve, at most 1
  float VitesseEcart = 0.0f;   // spread rate in Hz
  float Ecart = 0.0f;          // spread amount
  float Modulation = 0.0f;     // sweep depth in ms
  float Melange = 0.0f;        // wet level
};

class CChorus {
 public:
  static constexpr int64_t kCodeReglage = 25;
  static constexpr float kCapaciteMs = 1000.0f;

  // 0, or 1 after freeing the lines.
  int64_t Init(const ParamChorus* param);
  // Off the audio thread, before ChgtFreq(fs): lines long enough for fs (CGestionFifo::Reserve).
  int64_t Reserve(float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(const ParamChorus* param, int64_t code);
  void Traitement(const float* in, float* outL, float* outR, int64_t n);
  // Silences the lines and starts both sweeps over.
  void ReStart();
  // Wet level, depth and sweep curve take their targets at once (a preset load is no glide).
  void SauteAuxCibles();
  void Fin();
  void AllocationFifo() {}
  void LiberationFifo() {}

  // The delays, in ms, at which the next sample will be read.
  float RetardGauche() const { return m_profondeur * m_balayage + m_retardBaseGauche; }
  float RetardDroit() const { return m_profondeur * m_balayage + m_retardBaseDroit; }

 private:
  float m_k = 1.0f;
  float m_melangeCible = 1.0f;
  float m_melange = 1.0f;
  CGestionFifo m_ligneGauche;
  CGestionFifo m_ligneDroite;
  CLfoSin m_balayeur;
  CLfoSin m_ecarteur;
  float m_exposantCible = 0.0f;
  float m_exposant = 0.5f;
  float m_profondeurCible = 0.0f;
  float m_profondeur = 5.0f;  // ms
  float m_balayage = 0.0f;    // sweep factor of the previous sample
  float m_echelleEcart = 0.1f;
  float m_retardBaseGauche = 0.0f;
  float m_retardBaseDroit = 0.0f;
};
