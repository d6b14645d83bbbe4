#pragma once
// Envelope generator, used twice by the engine (ADSR and AR). Per voice it renders a control
// signal that rises when the voice's gate goes high and falls when it goes low, through attack,
// an optional second attack stage, decay, sustain and release. Each stage is an exponential
// approach to a target placed beyond the level at which the stage ends, so every stage ends in
// finite time. The engine reads the stages (SortieEtat) to decide which voices still sound.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamAdsr {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  float Attaque = 0.0f;        // ms
  float TempsSlop = 0.0f;      // ms, second attack stage
  float Decroissance = 0.0f;   // ms
  float Relachement = 0.0f;    // ms
  float NiveauAttaque = 0.0f;  // level where the second attack stage ends; 1.0 skips it
  float Maintien = 0.0f;       // sustain level
  int64_t NumVoix = 0;
};

class CAdsr {
 public:
  static constexpr int64_t kModeInit = 52;
  static constexpr int64_t kCodeNbVoix = 52;
  static constexpr int64_t kCodeArretVoix = 53;
  static constexpr int64_t kCodeReglages = 54;
  static constexpr int64_t kTypeSortie = 80;
  static constexpr int64_t kTypeSortieBis = 81;

  // Stages, as SortieEtat reports them.
  static constexpr int64_t kAttaque = 66;
  static constexpr int64_t kDecroissance = 67;
  static constexpr int64_t kMaintien = 68;
  static constexpr int64_t kRelachement = 70;
  static constexpr int64_t kRepos = 72;
  static constexpr int64_t kSecondeAttaque = 74;

  // Lower bounds of the time constants, in ms, and the factors applied to the times.
  static constexpr float kFacteurAttaque = 1.5f;
  static constexpr float kConstanteAttaqueMin = 0.3f;
  static constexpr float kConstanteSlopMin = 1.0f;
  static constexpr float kFacteurDecroissance = 1.1f;
  static constexpr float kConstanteDecroissanceMin = 1.0f;
  static constexpr float kConstanteRelachementMin = 10.0f;
  static constexpr float kTempsMaintienMs = 2.0f;   // glide of a sustain change
  static constexpr float kTempsRetombeeMs = 0.2f;   // fall of a restarted attack

  CAdsr() = default;
  CAdsr(const CAdsr&) = delete;
  CAdsr& operator=(const CAdsr&) = delete;

  int64_t Init(ParamAdsr* param, int64_t mode, float fs);
  int64_t Parametrage(ParamAdsr* param, int64_t code);
  void ChgtFreq(float fs);
  void Fin();
  // Every voice idle and silent, as after Init; the settings and the gate inputs stay.
  void ReStart();
  int64_t OnOff() const { return m_sortie.EnUsage() ? 1 : 0; }

  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(BufferAudio* source, int64_t voix);
  void LibereAdrInput(int64_t voix);

  int64_t SortieEtat(int64_t voix) const;
  float SortieNiveauAdsr(int64_t voix) const;
  void NoteOn(int64_t voix);
  void NoteOff(int64_t voix);
  // One block of an attack that starts at the peak, as if the attack had just completed.
  void MajBufferSortieAttaqueCourte(int64_t voix);
  // One block falling quickly to the floor, after which the voice attacks.
  void MajBufferSortieDebutAttaque(int64_t voix);

  void GestionAdsr();

  int64_t NbVoix() const { return m_nbVoix; }

 private:
  struct Voie {
    int64_t etape = kRepos;
    bool porte = false;        // gate memory
    bool note = false;         // set at a gate, cleared when the voice is found idle
    double crete = 1.0;        // peak level L
    double valeur = 0.0;       // last output value
    BufferAudio* entreePorte = nullptr;
  };

  void CalculCoefficients();
  void LitPorte(int64_t v);
  void MetAuRepos(int64_t v);
  void RendVoie(int64_t v);
  // Runs the stage machine over samples [debut, block end) of the voice's block.
  void RendEchantillons(Voie& voie, float* sortie, int64_t debut);

  float m_fs = 0.0f;
  int64_t m_nbVoix = 0;
  int64_t m_tailleBloc = 0;
  // Settings as received, in ms, so that a rate change recomputes every coefficient.
  bool m_regle = false;
  float m_attaqueMs = 0.0f;
  float m_slopMs = 0.0f;
  float m_decroissanceMs = 0.0f;
  float m_relachementMs = 0.0f;
  double m_niveauAttaque = 1.0;
  double m_maintien = 1.0;
  double m_cAttaque = 1.0;
  double m_cSlop = 1.0;
  double m_cDecroissance = 1.0;
  double m_cRelachement = 1.0;
  double m_cMaintien = 1.0;
  double m_cRetombee = 1.0;
  bool m_aEffacer = false;
  CSortie m_sortie;
  Voie m_voies[Moteur::kNbVoixMax];
};
