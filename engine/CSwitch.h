#pragma once
// The electronic switch: per voice it passes input A while a patched clock is high and input B
// while it is low, with a threshold that adapts to the clock's range, a hysteresis band around it
// and a short output smoothing. With only A or only B patched it gates that input.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamSwitch {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
};

class CSwitch {
 public:
  static constexpr int64_t kModeInit = 52;  // Init takes voices and lengths from the record
  static constexpr int64_t kCodeNbVoix = 52;
  static constexpr int64_t kCodeEtatVoix = 54;

  static constexpr int64_t kEntreeA = 1;
  static constexpr int64_t kEntreeB = 2;
  static constexpr int64_t kEntreeHorloge = 3;
  static constexpr int64_t kSortie = 4;

  CSwitch() = default;
  ~CSwitch() { Fin(); }
  CSwitch(const CSwitch&) = delete;
  CSwitch& operator=(const CSwitch&) = delete;

  int64_t Init(ParamSwitch* p, int64_t mode, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamSwitch* p, int64_t code);
  void Fin();
  // Every voice as after Init, the output silent.
  void ReStart();

  int64_t OnOff() const { return m_sortie.EnUsage() ? 1 : 0; }
  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  void GestionSwitch();

 private:
  static constexpr int64_t kHistoriqueDefaut = 12;
  static constexpr float kLissage = 0.01f;      // units of 10 ms
  static constexpr float kHysteresis = 0.05f;   // either side of the middle of the clock's range
  static constexpr float kPlusBasDepart = 1.0f;
  static constexpr float kPlusHautDepart = -1.0f;

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    BufferAudio* a = nullptr;
    BufferAudio* b = nullptr;
    BufferAudio* horloge = nullptr;
    float plusBas = kPlusBasDepart;    // the clock's range seen so far
    float plusHaut = kPlusHautDepart;
    float cible = 0.0f;
    float sortie = 0.0f;
    bool contientDonnees = true;
  };

  // The buffer a voice reads: voice 0's binding when the source is shared by every voice.
  const BufferAudio* Source(BufferAudio* Voix::*entree, int64_t v) const;
  void Commute(int64_t v);
  void Eteint(int64_t v);

  float m_fs = 44100.0f;
  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  float m_coefLissage = 1.0f;

  Voix m_voix[Moteur::kNbVoixMax];
  CSortie m_sortie;
};
