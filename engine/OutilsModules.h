#pragma once
// Small rules shared by the engine modules: smoothing coefficients and voice addressing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "engine/BufferAudio.h"
#include "engine/CMemoireMoteur.h"
#include "engine/CSortie.h"

namespace OutilsModules {

// One-pole coefficient for a time constant in milliseconds: 1 - exp(-1/(t*fs/1000)).
// A time of 0 or below (or not finite) means no smoothing: the coefficient is 1.
inline float CoefficientMs(float tempsMs, float fs) {
  const double echantillons = static_cast<double>(tempsMs) * static_cast<double>(fs) / 1000.0;
  if (!(echantillons > 0.0) || !std::isfinite(echantillons)) return 1.0f;
  return static_cast<float>(1.0 - std::exp(-1.0 / echantillons));
}

// The same for the modules whose times count in units of 10 ms.
inline float CoefficientDizainesMs(float tempsDizainesMs, float fs) {
  return CoefficientMs(tempsDizainesMs * 10.0f, fs);
}

// A voice number from a message, kept inside the voice arrays.
inline int64_t VoixValide(int64_t voix) { return std::clamp<int64_t>(voix, 0, Moteur::kNbVoixMax - 1); }

// A requested voice count, kept inside 0..32 (negative counts mean none).
inline int64_t NbVoixValide(int64_t nbVoix) { return std::clamp<int64_t>(nbVoix, 0, Moteur::kNbVoixMax); }

// The voice a voice-state message addresses: below 0 is voice 0, at or beyond the count the last
// voice in service (voice 0 when none is).
inline int64_t VoixEnService(int64_t voix, int64_t nbVoix) {
  return std::clamp<int64_t>(voix, 0, std::max<int64_t>(nbVoix - 1, 0));
}

// The voice count and output sizes a module takes at Init: from its record when Init is called
// with the module's sizing mode, else `nbVoixDefaut` voices, the engine block and
// `historiqueDefaut` samples of history. Returns the voice count and fills the format's sizes.
template <class Record>
int64_t DimensionsInit(const Record* p, bool depuisRecord, int64_t nbVoixDefaut, int64_t historiqueDefaut,
                       CSortie::Format& format) {
  if (depuisRecord && p) {
    format.TailleBloc = p->TailleBloc;
    format.TailleHistorique = p->TailleHistorique;
    return NbVoixValide(p->NbVoix);
  }
  format.TailleBloc = Moteur::kTailleBloc;
  format.TailleHistorique = historiqueDefaut;
  return nbVoixDefaut;
}

// A rate in Hz from a message, kept between low and high (not a number: low), so that the phase
// step made from it stays finite whatever the message held.
inline double VitesseBornee(double hz, double low, double high) { return hz >= low ? std::min(hz, high) : low; }

// A table phase brought back to at most taille - 1 as repeated subtraction of taille would, but in
// one step: a phase grown huge would outlast a loop (subtracting taille from 1e18 changes
// nothing), and one that is not finite restarts at 0.
inline float RamenePhase(float phase, float taille) {
  // Nearly every phase is finite and already in the table: two comparisons.
  if (phase <= taille - 1.0f && phase > -std::numeric_limits<float>::infinity()) return phase;
  if (!std::isfinite(phase)) return 0.0f;
  // From taille to twice taille the remainder is one subtraction, exact (the operands lie within a
  // factor of two of each other): fmod's own result, without the call.
  phase = phase >= taille && phase < 2.0f * taille ? phase - taille : std::fmod(phase, taille);
  return phase > taille - 1.0f ? phase - taille : phase;
}

// A time in ms as a whole number of samples at echParMs samples a millisecond, rounded, inside
// a line of tailleLigne samples whatever the rate (0 when the time is not a number or negative).
inline int64_t Echantillons(float tempsMs, float echParMs, int64_t tailleLigne) {
  const double echantillons = std::floor(static_cast<double>(tempsMs) * echParMs + 0.5);
  if (!(echantillons >= 0.0)) return 0;
  return static_cast<int64_t>(std::min(echantillons, static_cast<double>(tailleLigne - 1)));
}

// A sample rate from a message: anything not strictly positive and finite is taken as 44100 Hz.
inline float FrequenceValide(float fs) { return (fs > 0.0f && std::isfinite(fs)) ? fs : 44100.0f; }

// Test hook on the modules' own sample memory: when set and it answers true, the allocation fails,
// so a test can make each allocation of an Init fail in turn. The product never sets it.
inline bool (*RefusAllocation)() = nullptr;

// n floats from the engine's memory (CMemoireMoteur) left as they come, or none when the memory
// cannot be had (Init then frees what it has and fails): for memory made ready part by part before
// it is read, off the audio thread (an oscillator's voices). LibereFlottants gives them back.
template <class T>
inline T* AlloueMoteur(int64_t n) {
  if (n <= 0 || (RefusAllocation && RefusAllocation())) return nullptr;
  return static_cast<T*>(CMemoireMoteur::Alloue(static_cast<size_t>(n) * sizeof(T)));
}
inline float* AlloueFlottantsAPreparer(int64_t n) { return AlloueMoteur<float>(n); }
inline int64_t* AlloueEntiersAPreparer(int64_t n) { return AlloueMoteur<int64_t>(n); }

// n zeroed floats from the engine's memory. Zeroed here, so that every page is touched off the
// audio thread: a module may write any part of its buffers from its first block.
inline float* AlloueFlottants(int64_t n) {
  float* flottants = AlloueMoteur<float>(n);
  if (flottants) std::fill_n(flottants, n, 0.0f);
  return flottants;
}
inline void LibereFlottants(float* flottants) { CMemoireMoteur::Libere(flottants); }

// The same for integers.
inline int64_t* AlloueEntiers(int64_t n) {
  int64_t* entiers = AlloueMoteur<int64_t>(n);
  if (entiers) std::fill_n(entiers, n, int64_t{0});
  return entiers;
}
inline void LibereEntiers(int64_t* entiers) { CMemoireMoteur::Libere(entiers); }

// n floats from the heap left as they come, for a line that never reads what it has not written
// and fills as it is played: its pages cost nothing until the owner first writes them.
inline float* AlloueFlottantsNonInitialises(int64_t n) {
  if (n <= 0 || (RefusAllocation && RefusAllocation())) return nullptr;
  return new (std::nothrow) float[static_cast<size_t>(n)];
}

// Runs etape(v, j) for samples j = 0..n-1 of voices v = 0..nbVoix-1, sample by sample across a
// group of voices: each voice's recursion is serial, but those of different voices are
// independent, so the processor overlaps them instead of waiting on one voice's chain.
template <class Etape>
inline void VoixDeFront(int64_t nbVoix, int64_t n, Etape&& etape) {
  constexpr int64_t kGroupe = 8;
  int64_t premiere = 0;
  for (; premiere + kGroupe <= nbVoix; premiere += kGroupe)
    for (int64_t j = 0; j < n; ++j) {
#pragma GCC unroll 8
      for (int64_t k = 0; k < kGroupe; ++k) etape(premiere + k, j);
    }
  for (int64_t j = 0; j < n; ++j)
    for (int64_t v = premiere; v < nbVoix; ++v) etape(v, j);
}

// The one-value recursions of several voices (a glide, a smoothing) over n samples, side by side
// in vector registers: four voices to a vector, four vectors whose chains overlap. Per voice: its
// state, its inputs (one per sample, or one for the whole block, read once, when `pasEntree` is 0)
// and its n outputs. etape(etat, entree) advances a state by one input and returns the output;
// written once for float and vector alike, it does the same operations for every voice as one
// voice at a time would. Lanes without a voice repeat the group's first voice: same values, same
// outputs written again.
template <class Etape>
inline void EtatsDeFront(int64_t nbVoix, int64_t n, float* const* etats, const float* const* entrees,
                         int64_t pasEntree, float* const* sorties, Etape&& etape) {
  typedef float Quatre __attribute__((vector_size(4 * sizeof(float))));
  constexpr int64_t kLargeur = 4;  // lanes of a Quatre
  constexpr int64_t kVecteurs = 4;
  constexpr int64_t kGroupe = kLargeur * kVecteurs;
  for (int64_t premiere = 0; premiere < nbVoix; premiere += kGroupe) {
    int64_t voix[kGroupe];
    for (int64_t l = 0; l < kGroupe; ++l) voix[l] = premiere + l < nbVoix ? premiere + l : premiere;
    // Lane l of vector g is voice voix[g * kLargeur + l].
    const auto lit = [&](const float* const* valeurs, int64_t g, int64_t j) {
      const int64_t* v = voix + g * kLargeur;
      return Quatre{valeurs[v[0]][j], valeurs[v[1]][j], valeurs[v[2]][j], valeurs[v[3]][j]};
    };
    Quatre etat[kVecteurs], entree[kVecteurs];
    for (int64_t g = 0; g < kVecteurs; ++g) etat[g] = lit(etats, g, 0);
    for (int64_t g = 0; g < kVecteurs; ++g) entree[g] = lit(entrees, g, 0);
    for (int64_t j = 0; j < n; ++j) {
      // Every input of the sample read before any output is written: an output may take the place
      // of its input, and a repeated voice must read what its first lane read.
      if (pasEntree != 0 && j > 0)
        for (int64_t g = 0; g < kVecteurs; ++g) entree[g] = lit(entrees, g, j * pasEntree);
#pragma GCC unroll 4
      for (int64_t g = 0; g < kVecteurs; ++g) {
        const Quatre sortie = etape(etat[g], entree[g]);
        for (int64_t l = 0; l < kLargeur; ++l) sorties[voix[g * kLargeur + l]][j] = sortie[l];
      }
    }
    for (int64_t l = 0; l < kGroupe; ++l) *etats[voix[l]] = etat[l / kLargeur][l % kLargeur];
  }
}

}  // namespace OutilsModules
