#pragma once
// The low-frequency oscillator: one oscillator for the whole engine, free-running or locked to the
// host tempo, computed once per block. Per voice it offers sine, saw, square and triangle, each
// scaled by that voice's vibrato fade-in and by an amplitude-modulation input; a mono square, one
// buffer for every voice, carries the raw 0/1 state. A lamp flag, read by the editor from another
// thread, blinks once per cycle.

#include <atomic>
#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamLfo {
  int64_t Entete = 0;          // carried along, not used
  float Vitesse = 0.0f;        // free-running rate in Hz
  float Forme = 0.0f;          // rise fraction of the triangle, inside (0, 1)
  float Reserve = 0.0f;
  float TempsFondu = 0.0f;     // fade-in time in ms, applied once per block
  float DelaiVibrato = 0.0f;   // ms before the fade-in starts
  float Niveau3 = 0.0f;        // depth of the AM input
  float Niveau1 = 0.0f;        // carried along, not used
  float Niveau2 = 0.0f;        // carried along, not used
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t EtatVoix = 0;
  int64_t NbVoix = 0;
  int64_t NumVoix = 0;
  int64_t Synchro = 0;         // 1 = rate from the host tempo
  float Tempo = 0.0f;          // beats per minute
  int64_t ValeurSynchro = 0;   // n >= 0: n cycles per beat; n < 0: one cycle per |n| beats
  int64_t TailleSinus = 0;     // entries of one period; the table holds one more (equal to the first)
  const float* TableSinus = nullptr;
};

class CLfo {
 public:
  static constexpr int64_t kModeInit = 5;  // Init takes voices and lengths from the record
  static constexpr int64_t kCodeReglages = 1;
  static constexpr int64_t kCodeEtatVoix = 3;
  static constexpr int64_t kCodeNbVoix = 5;
  static constexpr int64_t kCodeNoteOn = 6;

  // Output kinds; kMonoCarre is one buffer shared by every voice. kEntreeAm is the only input.
  static constexpr int64_t kSinus = 65;
  static constexpr int64_t kCarre = 66;
  static constexpr int64_t kScie = 67;
  static constexpr int64_t kTriangle = 69;
  static constexpr int64_t kMonoCarre = 70;
  static constexpr int64_t kEntreeAm = 70;

  CLfo() = default;
  ~CLfo() { Fin(); }
  CLfo(const CLfo&) = delete;
  CLfo& operator=(const CLfo&) = delete;

  int64_t Init(ParamLfo* p, int64_t mode, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamLfo* p, int64_t code);
  void Fin();
  // Back to the start of the cycle, every vibrato to fade in anew, the outputs silent.
  void ReStart();

  int64_t OnOff() const;
  // The lamp flag, cleared by the read; safe from any thread.
  int64_t GetEtat() { return m_lampe.exchange(0, std::memory_order_relaxed); }

  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  const float* GetAdrTableSinus() const { return m_table; }
  int64_t GetTailleTableSinus() const { return m_tailleTable; }

  void GestionLfo();

 private:
  static constexpr int64_t kHistoriqueDefaut = 12;
  static constexpr double kFrequenceMin = 1e-5;
  static constexpr double kFrequenceMax = 20000.0;  // no rate beyond the audio band
  static constexpr float kFormeMin = 1e-6f;
  static constexpr float kFormeMax = 1.0f - 1e-6f;

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    int64_t blocs = 0;     // blocks since the voice started
    float niveau = 0.0f;   // fade-in level, 0..1
    BufferAudio* am = nullptr;
  };

  CSortie* Sortie(int64_t type);
  bool GenerateurUtilise() const;
  void RecalculeTemps();
  float FacteurAm() const;
  float AvanceSinus(double duree);
  void AvanceGenerateur(double duree);
  void EcritParVoix(CSortie& sortie, float valeur);
  void AvanceFondus();

  float m_fs = 44100.0f;
  int64_t m_tailleBloc = Moteur::kTailleBloc;
  int64_t m_nbVoix = Moteur::kNbVoixMax;
  double m_blocsParMs = 0.0;

  const float* m_table = nullptr;
  int64_t m_tailleTable = 0;

  double m_frequence = 1.0;
  double m_penteDescente = 0.0;
  double m_penteMontee = 0.0;
  float m_seuil = -1.0f;       // where the ramp ends the rising segment
  float m_phase = 0.0f;        // in table entries
  double m_rampe = 0.0;        // the saw
  double m_triangle = 0.0;
  bool m_montee = false;
  std::atomic<int64_t> m_lampe{0};

  float m_delaiMs = 0.0f;      // kept to follow rate changes
  float m_tempsFondu = 0.0f;
  int64_t m_delaiBlocs = 0;
  float m_coefFondu = 1.0f;
  float m_profondeurAm = 0.0f;

  Voix m_voix[Moteur::kNbVoixMax];
  CSortie m_sinus, m_carre, m_scie, m_triangleSortie, m_carreMono;
};
