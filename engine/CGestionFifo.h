#pragma once
// The engine's delay line of single-precision samples with fractional reads.
//
// A circular line of L samples; the last kGarde of them are also kept just before the first, so a
// read that starts inside the line takes its older neighbours without a wrap test of its own.
//
// L holds the longest delay at the session's rate. A higher rate needs a longer line: Reserve
// makes it ready off the audio thread, and the rate change (ChgtFreq, possibly on the audio
// thread) takes it over without allocating; the line it replaces is freed by the next Reserve or
// by Fin. A lower rate keeps the line it has.
//
// The line never reads a sample it has not written since it was last silent: older ones read as
// silence. So its memory is neither cleared when it is made nor when it is silenced (ReInitFifo
// forgets what was written, at once), and the pages of a line that is never heard, or not yet
// heard in full, are never touched: a new instance costs no time clearing seconds of silence, a
// restart on the audio thread clears nothing. The audio thread takes the first write of each page
// (a few a block at most, and only while the line first fills after it was made).

#include <cstdint>

#include "engine/PassageMemoire.h"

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
  // Lines are sized for rates up to this many samples per millisecond, the highest rate the engine
  // takes; above, reads are kept to what the line holds.
  static constexpr double kEchantillonsParMsMax = 1536.0;

  CGestionFifo() = default;
  ~CGestionFifo() { Fin(); }
  CGestionFifo(const CGestionFifo&) = delete;
  CGestionFifo& operator=(const CGestionFifo&) = delete;

  // A line that holds maximumMs at fs; 0, or 1 with no buffer when the memory cannot be had.
  int64_t Init(float fs, float maximumMs);
  // Off the audio thread, one caller at a time, before the rate change to fs: a longer line made
  // ready when fs needs more room than the line has. 0, or 1 when the memory cannot be had (the
  // line then keeps its length).
  int64_t Reserve(float fs);
  // Allocates the buffer again after LiberationFifo; 0, or 1 when the memory cannot be had.
  int64_t AllocationFifo();
  void ReInitFifo();
  void Fin();
  void LiberationFifo() { Fin(); }
  // The rate; a line made ready by Reserve for it takes over (silent), without allocating.
  void ChgtFreq(float fs);
  int64_t Parametrage(const ParamGestionFifo* param, int64_t code);

  void EntreeFifo(float x);
  float SortieFifo(float delaiMs);

  int64_t Capacite() const { return m_capacite; }  // in samples
  bool Alloue() const { return m_buffer != nullptr; }

 private:
  static constexpr int64_t kGarde = 2;  // the spline's two older samples

  // A line's samples (guard and capacity) and its capacity, handed between Reserve and ChgtFreq.
  struct Ligne {
    float* donnees = nullptr;
    int64_t capacite = 0;
    ~Ligne() { delete[] donnees; }
  };

  float Interpole(float d);
  float Lit(float x0, float x1, float x2, float f);
  float Echantillon(int64_t retard) const;
  int64_t CapacitePour(float fs) const;
  void Adopte(Ligne& ligne);
  void Depart();

  float* m_buffer = nullptr;  // kGarde guard samples, then the line
  int64_t m_capacite = 0;     // L
  int64_t m_plusRecent = 0;   // in the line, 0..L-1
  int64_t m_ecriture = 0;
  int64_t m_ecritesDepuisSilence = 0;  // samples written since the line was last silent, at most L
  float m_echParMs = 44.1f;
  float m_etatPasseTout = 0.0f;
  int64_t m_mode = kSpline;
  float m_maximumMs = 0.0f;
  int64_t m_capaciteReservee = 0;  // the longest line allocated so far (Reserve's side only)
  PassageMemoire<Ligne> m_passage;  // made ready by Reserve, taken by ChgtFreq
};
