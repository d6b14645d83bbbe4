#pragma once
// Signal buffers and the contract every engine module follows.
//
// Every signal of the engine lives in a per-voice sample buffer described by a BufferAudio. A
// cable binds one module output to one module input for all 32 voices at once: the input of voice
// v is handed the descriptor of the output of voice v and reads the samples that output wrote in
// this block (or in the previous block, when the output is computed later in the block order).
//
// Buffer layout: each buffer holds `TailleHistorique` samples of history followed by one block of
// `TailleBloc` samples. `Donnees` points at the first sample of the block, so Donnees[-1] ..
// Donnees[-TailleHistorique] are the most recent samples of earlier blocks. Before writing a block
// the owner moves the end of the previous block into the history (CSortie::AvanceHistorique).
//
// Module contract (no virtual functions: the container calls each module by its type):
//   int64_t Init(Param<Module>* record, int64_t mode, float fs)   0 = ok; 1 after freeing all
//   int64_t Parametrage(Param<Module>* record, int64_t code)      applies one code, ignores others
//   void    ChgtFreq(float fs)                                     new sample rate
//   void    Fin()                                                  frees everything; twice is harmless
//   void    ReStart()                                              clears delay lines (where it has any)
//   int64_t OnOff()                                                1 while an output is in use (and,
//                                                                  for modules with inputs, an input
//                                                                  is bound, as the module defines)
//   BufferAudio* GetAdrOutput(int64_t type, int64_t voix)          descriptor of an output; raises its
//                                                                  use counter
//   void    LibereAdrOutput(int64_t type, int64_t voix)            lowers it (never below 0); at 0 the
//                                                                  output is zeroed once
//   void    SetAdrBufferInput(int64_t type, BufferAudio*, int64_t voix) / LibereAdrInput(type, voix)
//   one processing call per block rendering every sounding voice (Synthese, Filtrage, ...)
//   a voice-count code and a voice-state code (EtatVoix 16 sounding, 18 idle, voice in NumVoix).
//
// Rendering allocates nothing, takes no lock and does no I/O. Everything is allocated in Init.
// A module reading a shared output (Commun = 1) uses the voice-0 binding's Donnees for every voice.

#include <cstdint>

struct BufferAudio {
  int64_t Controle = 0;          // 1 = control signal (block rate or slow), 0 = audio
  int64_t Commun = 0;            // 1 = one buffer shared by every voice
  float* Donnees = nullptr;      // first sample of the current block; history lies before it
  int64_t TailleHistorique = 0;  // samples of history in front of the block
  int64_t TailleBloc = 0;        // samples in the block
  int64_t* DonneesEntieres = nullptr;  // integer data of the block (oscillator sync ticks)
  int64_t TypeSignal = 0;        // see TypeSignal below
  float FrequenceSync = 0.0f;    // sync outputs: the voice's frequency in Hz
  float PeriodeSync = 0.0f;      // sync outputs: its period in seconds
};

namespace TypeSignal {
constexpr int64_t kEchantillons = 0;  // ordinary samples
constexpr int64_t kTopsSync = 1;      // oscillator sync tick counts in DonneesEntieres
constexpr int64_t kHorloge = 2;       // the sample and hold's clock output
}  // namespace TypeSignal

namespace Moteur {
constexpr int64_t kNbVoixMax = 32;
constexpr int64_t kTailleBloc = 44;
constexpr int64_t kVoixActive = 16;   // voice state: sounding
constexpr int64_t kVoixInactive = 18; // voice state: idle
}  // namespace Moteur
