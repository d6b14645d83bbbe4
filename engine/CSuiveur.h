#pragma once
// The envelope follower: per voice it rectifies a patched signal and smooths it with one one-pole
// low-pass (the same time for rise and fall), giving a control voltage that follows the level.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamSuiveur {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  float Temps = 0.0f;   // smoothing time in units of 10 ms
  float Seuil = 0.0f;   // dB; carried along for a gate output the instrument does not use
};

class CSuiveur {
 public:
  static constexpr int64_t kModeInit = 36;  // Init takes voices and lengths from the record
  static constexpr int64_t kCodeNbVoix = 36;
  static constexpr int64_t kCodeEtatVoix = 38;
  static constexpr int64_t kCodeReglages = 39;

  static constexpr int64_t kEntree = 1;
  static constexpr int64_t kSortieEnveloppe = 3;

  CSuiveur() = default;
  ~CSuiveur() { Fin(); }
  CSuiveur(const CSuiveur&) = delete;
  CSuiveur& operator=(const CSuiveur&) = delete;

  int64_t Init(ParamSuiveur* p, int64_t mode, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamSuiveur* p, int64_t code);
  void Fin();
  // Every envelope back at 0, the output silent.
  void ReStart();

  int64_t OnOff() const { return m_sortie.EnUsage() ? 1 : 0; }
  // The gate lamp: there is no gate output, so it never lights.
  int64_t GetEtat() const { return 0; }
  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  void GestionSuiveur();

 private:
  static constexpr int64_t kHistoriqueDefaut = 12;
  static constexpr float kTempsDefaut = 20.0f;
  static constexpr float kTempsRapide = 10.0f;  // below it the envelope is an audio-rate signal

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    BufferAudio* entree = nullptr;
    float enveloppe = 0.0f;
    bool contientDonnees = true;
  };

  const float* PrepareVoix(int64_t v);
  void Eteint(int64_t v);

  float m_fs = 44100.0f;
  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  float m_temps = kTempsDefaut;
  float m_coef = 1.0f;
  bool m_rapide = false;

  Voix m_voix[Moteur::kNbVoixMax];
  CSortie m_sortie;
};
