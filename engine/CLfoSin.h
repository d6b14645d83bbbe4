#pragma once
// A sine table oscillator with an exponential output stage: the chorus's sweep and spread. Every
// instance reads the same two tables, built once per process.

#include <cstdint>

struct ParamLfoSin {
  float Vitesse = 0.0f;       // Hz
  float FreqEch = 44100.0f;   // Hz
  int64_t NbEchParAppel = 1;  // samples the oscillator advances per call
};

class CLfoSin {
 public:
  static constexpr int64_t kCodeVitesse = 113;
  static constexpr int64_t kTailleSinus = 8192;
  static constexpr int64_t kTailleExp = 8192;
  static constexpr float kVitesseMin = 1e-6f;
  static constexpr float kVitesseMax = 20000.0f;  // no sweep beyond the audio band

  CLfoSin() = default;
  ~CLfoSin() { Fin(); }
  CLfoSin(const CLfoSin&) = delete;
  CLfoSin& operator=(const CLfoSin&) = delete;

  // Takes the rate and the samples per call from the record (not the speed); 0.
  int64_t Init(const ParamLfoSin* param, int64_t code);
  int64_t Parametrage(const ParamLfoSin* param, int64_t code);
  void ChgtFreq(float fs);
  void Fin();
  // Back to the start of the cycle, as after Init.
  void ReStart();

  // The next sine value.
  float GestionLfo();
  // 4 raised to p times the last sine value.
  float SortieLfoPuissance(float p) const;

  float Vitesse() const { return m_vitesse; }

 private:
  int64_t m_echParAppel = 1;
  float m_secondesParAppel = 1.0f / 44100.0f;
  const float* m_sinus = nullptr;  // kTailleSinus entries and a guard entry equal to the first
  const float* m_exp = nullptr;    // entry i = 4^((2i - 8190)/8190)
  float m_phase = 0.0f;      // in table entries
  float m_vitesse = 0.1f;
  float m_derniereSortie = 0.0f;
};
