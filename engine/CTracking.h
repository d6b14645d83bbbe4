#pragma once
// A curve tracker: a read position sweeps a user-drawn curve at a rate (free or tempo-synchronised)
// and is shifted per voice by an input voltage; the curve value there, smoothed, is the output.
// The curve's storage is reserved at Init for the largest curve, so handing a new curve over from
// the audio thread never allocates.

#include <atomic>
#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamTracking {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  float Niveau1 = 0.0f;   // how far the input moves the read position
  float Attaque = 0.0f;   // smoothing time in units of 10 ms
  float Vitesse = 0.0f;   // sweep rate in Hz
  int64_t Synchro = 0;
  float Tempo = 0.0f;
  int64_t ValeurSynchro = 0;
};

class CTracking {
 public:
  static constexpr int64_t kCodeNbVoix = 36;
  static constexpr int64_t kCodeEtatVoix = 38;
  static constexpr int64_t kCodeReglage = 39;
  static constexpr int64_t kEntree = 1;
  static constexpr int64_t kSortie = 3;
  static constexpr int64_t kPointsMax = 255;

  CTracking() = default;
  ~CTracking() { Fin(); }

  int64_t Init(ParamTracking* p, int64_t code, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamTracking* p, int64_t code);
  void Fin();
  // Back to the start of the curve, the output silent.
  void ReStart();
  // The next block's output starts at the curve's value instead of gliding to it (a tracker not
  // in use has nothing to glide).
  void SauteAuxCibles() { m_sauteLissage = OnOff() != 0; }

  // Takes a whole curve; fewer than two points are refused, more than kPointsMax are cut.
  void SetCourbe(const float* points, int64_t nbPoints);
  bool ACourbe() const { return m_nbPoints >= 2; }

  void GestionTracking();

  float GetPosition() const { return m_position.load(std::memory_order_relaxed); }
  int64_t OnOff() const { return m_actif.load(std::memory_order_relaxed) ? 1 : 0; }

  BufferAudio* GetAdrOutput(int64_t code, int64_t voix);
  void LibereAdrOutput(int64_t code, int64_t voix);
  void SetAdrBufferInput(int64_t code, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t code, int64_t voix);

 private:
  void CalculeCoefLissage();
  float ValeurCourbe(double d) const;
  double Enroule(double d) const;

  float m_fs = 44100.0f;
  double m_tempsParBloc = 0.0;
  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;

  float* m_courbe = nullptr;  // kPointsMax floats
  int64_t m_nbPoints = 0;
  int64_t m_n = 100;          // last index of the curve
  float m_vitesse = 0.1f;
  float m_quantite = 1.0f;
  float m_tempsLissage = -1.0f;  // none until the first setting
  float m_coefLissage = 0.0f;
  double m_phase = 0.0;
  std::atomic<float> m_position{0.0f};

  int64_t m_etatVoix[Moteur::kNbVoixMax] = {};
  bool m_ecrite[Moteur::kNbVoixMax] = {};
  BufferAudio* m_entree[Moteur::kNbVoixMax] = {};
  double m_positionPrecedente[Moteur::kNbVoixMax] = {};
  float m_lisse[Moteur::kNbVoixMax] = {};

  CSortie m_sortie;
  int64_t m_utilisations = 0;
  std::atomic<bool> m_actif{false};
  bool m_aEffacer = false;
  bool m_sauteLissage = false;
};
