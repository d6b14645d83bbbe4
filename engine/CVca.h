#pragma once
// The voltage-controlled amplifier: per voice, two audio inputs mixed with their levels and
// multiplied by a gain built from two modulation inputs, each linear or exponential (in decades,
// smoothed over 1 ms). Without modulation the gain is 0 and the amplifier is closed.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamVca {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  float NiveauAudio1 = 0.0f;
  float NiveauAudio2 = 0.0f;
  float NiveauModulation1 = 0.0f;
  float NiveauModulation2 = 0.0f;
  int64_t ModeModulation1 = 0;  // 1 exponential, 0 linear
  int64_t ModeModulation2 = 0;
};

class CVca {
 public:
  static constexpr int64_t kModeInit = 100;
  static constexpr int64_t kCodeNbVoix = 100;
  static constexpr int64_t kCodeEtatVoix = 101;
  static constexpr int64_t kCodeReglages = 102;

  // Input types.
  static constexpr int64_t kEntreeAudio1 = 0;
  static constexpr int64_t kEntreeAudio2 = 1;
  static constexpr int64_t kEntreeModulation1 = 3;
  static constexpr int64_t kEntreeModulation2 = 4;

  static constexpr int64_t kModeLineaire = 0;
  static constexpr int64_t kModeExponentiel = 1;

  // Exponential mode: gain = 10^(kDecadesParUnite * depth * x - kDecadesParUnite), the exponent
  // held within [kExposantMin, kExposantMax] so the gain stays a normal, finite float.
  static constexpr float kDecadesParUnite = 8.0f;
  static constexpr float kExposantMin = -30.0f;
  static constexpr float kExposantMax = 8.0f;
  static constexpr float kLissageMs = 1.0f;

  CVca() = default;
  ~CVca();
  CVca(const CVca&) = delete;
  CVca& operator=(const CVca&) = delete;

  int64_t Init(ParamVca* param, int64_t mode, float fs);
  int64_t Parametrage(ParamVca* param, int64_t code);
  void ChgtFreq(float fs);
  void Fin();
  // Outputs silent and the gains back at rest, as after Init; settings and cables stay.
  void ReStart();
  int64_t OnOff() const { return m_actif ? 1 : 0; }

  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* source, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  void GestionVca();

  int64_t NbVoix() const { return m_nbVoix; }

 private:
  static constexpr int64_t kNbAudio = 2;
  static constexpr int64_t kNbModulations = 2;

  struct Voie {
    int64_t etat = Moteur::kVoixInactive;
    bool aTourne = false;
    BufferAudio* audio[kNbAudio] = {};
    BufferAudio* modulation[kNbModulations] = {};
    float gainExponentiel[kNbModulations] = {};
  };

  static BufferAudio** Attache(Voie& voie, int64_t type);
  void MajActivite();
  void EffaceSorties();
  // Voice v's active modulations, in order, as contributions to its gain; answers their count
  // (none: the voice is silent). The exponential ones still have to glide: each one's gain and
  // the targets it glides through (to be replaced by its values) are added to the lists.
  int64_t Contributions(int64_t v, float** gains, float** valeursGlissees, int64_t& nbGlissements);
  float* Contribution(int64_t v, int64_t rang);

  float m_fs = 0.0f;
  float m_c1 = 1.0f;
  int64_t m_nbVoix = 0;
  int64_t m_tailleBloc = 0;
  float m_niveauxAudio[kNbAudio] = {};
  float m_niveauxModulation[kNbModulations] = {};
  int64_t m_modes[kNbModulations] = {};
  float* m_contributions = nullptr;  // per voice, its modulations' contributions to the gain
  int64_t m_nbEntrees = 0;
  bool m_actif = false;
  bool m_aEffacer = false;
  CSortie m_sortie;
  Voie m_voies[Moteur::kNbVoixMax];
};
