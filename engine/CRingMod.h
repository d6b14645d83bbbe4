#pragma once
// The ring modulator: per voice, input 1 times input 2, with the amount of input 2 crossfading from
// input 1 alone to the full product. The high-quality mode forms the product at twice the sample
// rate and low-passes it before coming back down, so the sum frequency above half the sample rate
// is removed instead of folding back into the audible band.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CFiltreSurEchantillonnage.h"
#include "engine/CSortie.h"

struct ParamRingMod {
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NbVoix = 0;
  float NiveauEntree1 = 0.0f;  // level of input 1
  float NiveauEntree2 = 0.0f;  // amount of input 2: 0 input 1 alone, 1 the full product
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  int64_t HauteQualite = 0;    // 1 = product at the doubled rate
};

class CRingMod {
 public:
  static constexpr int64_t kModeInit = 35;        // Init takes voices and lengths from the record
  static constexpr int64_t kCodeNiveaux = 34;
  static constexpr int64_t kCodeNbVoix = 35;
  static constexpr int64_t kCodeEtatVoix = 36;
  static constexpr int64_t kEntree1 = 1;
  static constexpr int64_t kEntree2 = 2;

  CRingMod() = default;
  ~CRingMod() { Fin(); }
  CRingMod(const CRingMod&) = delete;
  CRingMod& operator=(const CRingMod&) = delete;

  int64_t Init(ParamRingMod* p, int64_t mode, float fs);
  // The filter is defined per sample, so nothing here depends on the rate.
  void ChgtFreq(float) {}
  int64_t Parametrage(ParamRingMod* p, int64_t code);
  void Fin();
  // Outputs and oversampling filters silent.
  void ReStart();

  int64_t OnOff() const { return m_sortie.EnUsage() ? 1 : 0; }
  BufferAudio* GetAdrOutput(int64_t voix) { return m_sortie.Acquiert(voix); }
  void LibereAdrOutput(int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  void GestionRingMod();

 private:
  static constexpr int64_t kHistoriqueDefaut = 12;

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    bool aTourne = true;  // its buffer may hold signal
    BufferAudio* entree1 = nullptr;
    BufferAudio* entree2 = nullptr;
    CFiltreSurEchantillonnage interpolateur1;
    CFiltreSurEchantillonnage interpolateur2;
    CFiltreSurEchantillonnage decimateur;
  };

  void Traitement(int64_t v);
  void HauteQualite(Voix& voix, const float* in1, const float* in2, float* sortie, int64_t n);
  void Eteint(int64_t v);

  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  float m_niveau1 = 0.0f;
  float m_niveau2 = 0.0f;
  bool m_hauteQualite = false;

  Voix m_voix[Moteur::kNbVoixMax];
  CSortie m_sortie;
};
