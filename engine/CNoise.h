#pragma once
// The noise source: per voice a chaotic sequence (the logistic map just below its fully chaotic
// setting) coloured by a two-pole low-pass whose darkening also raises the level, so darker noise
// keeps a usable loudness. Every voice has its own seed and map parameter, so voices are independent.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamNoise {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  float NiveauSortie = 0.0f;
  float Couleur = 0.0f;  // filter pole: 0 white, up to 0.99999 darkest
};

class CNoise {
 public:
  static constexpr int64_t kModeInit = 36;  // Init takes voices and lengths from the record
  static constexpr int64_t kCodeNbVoix = 36;
  static constexpr int64_t kCodeEtatVoix = 38;
  static constexpr int64_t kCodeReglages = 39;

  CNoise() = default;
  ~CNoise() { Fin(); }
  CNoise(const CNoise&) = delete;
  CNoise& operator=(const CNoise&) = delete;

  int64_t Init(ParamNoise* p, int64_t mode, float fs);
  // The filter is defined per sample: its cut-off in hertz follows the rate.
  void ChgtFreq(float) {}
  int64_t Parametrage(ParamNoise* p, int64_t code);
  void Fin() { m_sortie.Fin(); }
  // Every voice's sequence starts over from its seed, the outputs silent.
  void ReStart();

  int64_t OnOff() const { return m_sortie.EnUsage() ? 1 : 0; }
  BufferAudio* GetAdrOutput(int64_t voix) { return m_sortie.Acquiert(voix); }
  void LibereAdrOutput(int64_t voix) { m_sortie.Libere(voix); }

  void GestionNoise();

 private:
  static constexpr int64_t kHistoriqueDefaut = 12;
  static constexpr float kCouleurStable = 0.9999f;    // beyond it the pole is held at
  static constexpr float kCouleurMax = 0.99999f;

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    double x = 0.0;  // the map's value, always inside (0, 1)
    double r = 0.0;  // the map's parameter, just below 1
    double y1 = 0.0;
    double y2 = 0.0;
  };

  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  float m_gain = 1.0f;
  double m_a0 = 1.0;
  double m_b1 = 0.0;
  double m_b2 = 0.0;

  Voix m_voix[Moteur::kNbVoixMax];
  CSortie m_sortie;
};
