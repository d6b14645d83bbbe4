#pragma once
// One module output: a sample buffer per voice (or one shared by all voices) with its history,
// its descriptors, its use counter and the "zeroed once when it falls out of use" rule, so every
// module manages its outputs the same way.

#include <algorithm>
#include <cstdint>

#include "engine/BufferAudio.h"

class CSortie {
 public:
  struct Format {
    int64_t TailleBloc = Moteur::kTailleBloc;
    int64_t TailleHistorique = 0;
    bool Controle = false;
    bool Commun = false;          // one buffer shared by every voice
    bool AvecEntiers = false;     // also an integer buffer (sync ticks)
    int64_t TypeSignal = TypeSignal::kEchantillons;
  };

  CSortie() = default;
  ~CSortie();
  CSortie(const CSortie&) = delete;
  CSortie& operator=(const CSortie&) = delete;

  // Allocates kNbVoixMax buffers (one when shared), zeroed; returns 0, or 1 after freeing all.
  int64_t Init(const Format& format);
  void Fin();

  // The descriptor handed to a reader; raises the use counter.
  BufferAudio* Acquiert(int64_t voix);
  // Lowers the use counter (never below 0); at 0 every buffer is zeroed once.
  void Libere(int64_t voix);
  bool EnUsage() const { return m_utilisations > 0; }
  int64_t Utilisations() const { return m_utilisations; }

  // Descriptor and block of a voice, for the owner (no counting).
  BufferAudio& Descripteur(int64_t voix) { return m_descripteurs[Index(voix)]; }
  float* Bloc(int64_t voix) { return m_descripteurs[Index(voix)].Donnees; }
  int64_t* BlocEntier(int64_t voix) { return m_descripteurs[Index(voix)].DonneesEntieres; }

  // Moves the end of the previous block into the history before the owner writes a new block.
  void AvanceHistorique(int64_t voix);
  // Zeroes the block and history of one voice, or of every voice.
  void Efface(int64_t voix);
  void EffaceTout();

  int64_t TailleBloc() const { return m_format.TailleBloc; }
  int64_t TailleHistorique() const { return m_format.TailleHistorique; }
  bool Commun() const { return m_format.Commun; }

 private:
  // Inline: every module asks it for every voice of every block.
  int64_t Index(int64_t voix) const {
    return m_format.Commun ? 0 : std::clamp<int64_t>(voix, 0, Moteur::kNbVoixMax - 1);
  }
  int64_t NbBuffers() const { return m_format.Commun ? 1 : Moteur::kNbVoixMax; }
  int64_t Longueur() const { return m_format.TailleHistorique + m_format.TailleBloc; }

  Format m_format;
  float* m_echantillons = nullptr;  // every voice's history + block, one after another
  int64_t* m_entiers = nullptr;
  BufferAudio m_descripteurs[Moteur::kNbVoixMax];
  int64_t m_utilisations = 0;
};
