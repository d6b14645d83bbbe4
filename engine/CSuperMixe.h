#pragma once
// The bank of eight voltage processors. Each scales its input by a smoothed gain (level, optional
// inversion, optional amplitude modulation); a linked processor adds its result into the output of
// the chain before it; the sum passes through a lag. The plug-in drives them in pairs: an even
// processor and the odd one linked to it form a two-input mixer with one output.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamSuperMixe {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t Indice = 0;
  int64_t EtatVoix = 0;
  float Valeur = 0.0f;
  int64_t Option = 0;
  int64_t Gamme = 0;
  int64_t Etat = 0;
  float Attaque = 0.0f;
};

class CSuperMixe {
 public:
  static constexpr int64_t kCodeNbVoix = 116;
  static constexpr int64_t kCodeEtatVoix = 118;
  static constexpr int64_t kCodeNiveau = 119;
  static constexpr int64_t kCodeModulation = 120;
  static constexpr int64_t kCodeLien = 121;
  static constexpr int64_t kCodeRetard = 128;
  static constexpr int64_t kNbProcesseurs = 8;

  CSuperMixe() = default;
  ~CSuperMixe() { Fin(); }

  int64_t Init(ParamSuperMixe* p, int64_t code, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamSuperMixe* p, int64_t code);
  void Fin();
  // Outputs silent, gains and lags at rest, as after Init; the settings and cables stay.
  void ReStart();
  // Gains and modulation depths take the values the settings ask for at once.
  void SauteAuxCibles();

  void GestionSuperMixe();

  BufferAudio* GetAdrOutput(int64_t j, int64_t voix);
  void LibereAdrOutput(int64_t j, int64_t voix);
  void SetAdrBufferInput(int64_t j, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t j, int64_t voix);
  void SetAdrBufferModulation(int64_t j, BufferAudio* buffer, int64_t voix);
  void LibereAdrMod(int64_t j, int64_t voix);

 private:
  struct Processeur {
    float Signe = 1.0f;
    float Niveau = 1.0f;
    float CibleModulation = 1.0f;
    float Modulation = 1.0f;
    float TempsRetard = 0.0f;
    float CoefRetard = 1.0f;
    bool Lie = false;
    int64_t Utilisations = 0;
    bool AEteUtilise = true;
    int64_t EtatVoix[Moteur::kNbVoixMax];
    float Gain[Moteur::kNbVoixMax];
    float Retard[Moteur::kNbVoixMax];
    BufferAudio* Entree[Moteur::kNbVoixMax];
    BufferAudio* Modulateur[Moteur::kNbVoixMax];
    CSortie Sortie;
  };

  static int64_t IndiceValide(int64_t j);
  void CalculeCoefficients();
  void EtapeGain(Processeur& p, int64_t v, const float* entree, const BufferAudio* modulation, float* sortie);
  void EffaceVoix(int64_t v);

  Processeur m_proc[kNbProcesseurs];
  bool m_calcule[kNbProcesseurs] = {};
  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  float m_fs = 44100.0f;
  float m_coefGain = 1.0f;       // per sample, 0.3 ms
  float m_coefGainBloc = 1.0f;   // per block, 0.3 ms
};
