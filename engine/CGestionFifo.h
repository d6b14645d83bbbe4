#pragma once
// The engine's delay line of single-precision samples with fractional reads.
//
// Every sample is stored twice, L samples apart, so that a read never has to wrap: the samples
// from the newest one back to L samples old always lie at newest - m with 0 <= newest - m < 2L.

#include <cstdint>

struct ParamGestionFifo {
  int64_t Reserve = 0;
  int64_t ModeLecture = 4;  // see CGestionFifo::ModeLecture
};

class CGestionFifo {
 public:
  // Read modes; any other value reads with linear interpolation.
  enum ModeLecture : int64_t {
    kLineaire = 0,
    kPasseTout = 2,
    kSpline = 4,
    kTronque = 5,
  };
  static constexpr int64_t kCodeModeLecture = 2;
  // The capacity covers the longest delay at the highest sample rate a host may choose.
  static constexpr double kEchantillonsParMsMax = 192.0;

  CGestionFifo() = default;
  ~CGestionFifo() { Fin(); }
  CGestionFifo(const CGestionFifo&) = delete;
  CGestionFifo& operator=(const CGestionFifo&) = delete;

  // 0, or 1 with no buffer when the memory cannot be had.
  int64_t Init(float fs, float maximumMs);
  // Allocates the buffer again after LiberationFifo; 0, or 1 when the memory cannot be had.
  int64_t AllocationFifo();
  void ReInitFifo();
  void Fin();
  void LiberationFifo() { Fin(); }
  void ChgtFreq(float fs);
  int64_t Parametrage(const ParamGestionFifo* param, int64_t code);

  void EntreeFifo(float x);
  float SortieFifo(float delaiMs);

  int64_t Capacite() const { return m_capacite; }
  bool Alloue() const { return m_buffer != nullptr; }

 private:
  float Interpole(float d);

  float* m_buffer = nullptr;
  int64_t m_capacite = 0;  // L
  int64_t m_taille = 0;    // 2L
  int64_t m_plusRecent = 0;
  int64_t m_ecritureHaute = 0;
  int64_t m_ecritureBasse = 0;
  float m_echParMs = 44.1f;
  float m_etatPasseTout = 0.0f;
  int64_t m_mode = kSpline;
};
