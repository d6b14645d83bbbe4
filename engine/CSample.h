#pragma once
// The sample and hold: per voice it samples a patched signal on both edges of a clock, holds the
// value, smooths it with a very short lag and scales it by a level. The clock is a patched input or
// the module's own 0/1 square (free or locked to the host tempo), which is also an output.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamSample {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  float Lissage = 0.0f;        // lag time in units of 10 ms
  float Vitesse = 0.0f;        // free-running clock rate in Hz
  float Niveau1 = 0.0f;        // output level
  int64_t Synchro = 0;         // 1 = clock from the host tempo
  float Tempo = 0.0f;          // beats per minute
  int64_t ValeurSynchro = 0;   // n >= 0: n samples per beat; n < 0: one sample per |n| beats
};

class CSample {
 public:
  static constexpr int64_t kModeInit = 52;  // Init takes voices and lengths from the record
  static constexpr int64_t kCodeNbVoix = 52;
  static constexpr int64_t kCodeEtatVoix = 54;
  static constexpr int64_t kCodeReglages = 55;

  static constexpr int64_t kEntreeSignal = 1;
  static constexpr int64_t kEntreeHorloge = 2;
  static constexpr int64_t kSortieValeur = 4;
  static constexpr int64_t kSortieHorloge = 5;

  CSample() = default;
  ~CSample() { Fin(); }
  CSample(const CSample&) = delete;
  CSample& operator=(const CSample&) = delete;

  int64_t Init(ParamSample* p, int64_t mode, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamSample* p, int64_t code);
  void Fin();
  // Every voice's clock and held value as after Init, the outputs silent.
  void ReStart();
  // The voices' clocks start at their places within the period the settings give.
  void SauteAuxCibles();

  int64_t OnOff() const { return (m_valeur.EnUsage() || m_horloge.EnUsage()) ? 1 : 0; }
  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  void GestionSample();

 private:
  static constexpr int64_t kHistoriqueDefaut = 12;
  static constexpr float kLissageDefaut = 0.01f;
  static constexpr double kBasculesDefaut = 10.0;
  static constexpr double kDecalageParVoix = 100.0;  // samples between the voices' clocks at start
  static constexpr float kSeuilHaut = 0.5f;
  static constexpr float kSeuilBas = 0.4f;

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    BufferAudio* signal = nullptr;
    BufferAudio* horloge = nullptr;
    float niveauHorloge = 0.0f;  // 0 or 1
    double phase = 0.0;          // samples into the current half period
    bool arme = false;
    float tenue = 0.0f;
    float lisse = 0.0f;
    bool contientDonnees = false;
  };

  CSortie* Sortie(int64_t type);
  double Periode() const;
  double PhaseDepart(int64_t v) const;
  void AvanceHorloge(int64_t v, double periode);
  float* Echantillonne(int64_t v);
  void Eteint(int64_t v);

  float m_fs = 44100.0f;
  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  double m_bascules = kBasculesDefaut;  // clock toggles per second
  float m_lissage = kLissageDefaut;
  float m_coefLissage = 1.0f;
  float m_niveau = 0.0f;

  Voix m_voix[Moteur::kNbVoixMax];
  CSortie m_valeur;
  CSortie m_horloge;
};
