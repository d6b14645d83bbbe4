#pragma once
// The engine's stereo echo: a left and a right delay line, each with its own time and feedback,
// a common wet level, and times that may follow the host tempo. It adds its wet signal to the
// channels it is given, after the voices have been summed.

#include <cstdint>

#include "engine/CGestionFifo.h"

struct ParamDelaiSte {
  float TempsGauche = 0.0f;     // ms
  int64_t ValeurSynchro = 0;    // left tempo ratio: > 0 multiplies the beat, < 0 divides it
  float ValeurDelai1 = 0.0f;    // left feedback
  int64_t ValeurSynchro2 = 0;   // right tempo ratio
  float TempsDroit = 0.0f;      // ms
  float ValeurDelai2 = 0.0f;    // right feedback
  int64_t Synchro = 0;          // 1 = times follow the tempo
  float Tempo = 0.0f;           // beats per minute
  float Melange = 0.0f;         // wet level
};

class CDelai {
 public:
  static constexpr int64_t kCodeReglage = 22;
  static constexpr float kTempsMaxMs = 3000.0f;
  static constexpr float kCapaciteMs = 3010.0f;
  static constexpr float kRetourMax = 0.99f;

  // 0, or 1 with both lines freed.
  int64_t Init(float fs);
  // Off the audio thread, before ChgtFreq(fs): lines long enough for fs (CGestionFifo::Reserve).
  int64_t Reserve(float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(const ParamDelaiSte* param, int64_t code);
  void TraitementMono(const float* in, float* outL, float* outR, int64_t n);
  void TraitementStereo(const float* inL, const float* inR, float* outL, float* outR, int64_t n);
  void ReStart();
  // Gains and times take their targets at once: after a preset load the echoes are in tune.
  void SauteAuxCibles();
  void Fin();
  void AllocationFifo() {}
  void LiberationFifo() {}

  // The times the echoes are read at now, in ms.
  double TempsGaucheActuel() const { return m_tempsGauche; }
  double TempsDroitActuel() const { return m_tempsDroit; }

 private:
  // A time target in ms from a setting, following the tempo when asked.
  static float TempsCible(float tempsMs, int64_t synchro, int64_t valeurSynchro, float tempo);

  float m_k = 1.0f;
  float m_melangeCible = 1.0f;
  float m_melange = 1.0f;
  CGestionFifo m_ligneGauche;
  CGestionFifo m_ligneDroite;
  float m_retourGaucheCible = 1.0f;
  float m_retourGauche = 1.0f;
  float m_retourDroitCible = 1.0f;
  float m_retourDroit = 1.0f;
  // Double precision: in float a glide toward a long time stalls up to a millisecond short.
  double m_tempsGaucheCible = 1000.0;
  double m_tempsGauche = 1000.0;
  double m_tempsDroitCible = 1000.0;
  double m_tempsDroit = 1000.0;
};
