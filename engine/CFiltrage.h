#pragma once
// The voltage-controlled filter, one per engine, serving every voice. Per voice it mixes five
// audio inputs, sums three FM inputs into an exponential cutoff modulation, adds a slow drift
// shared by all voices and filters with either the ladder low-pass (type 12) or a second-order
// section from an analog prototype (high-pass 5, low-pass 6, band-pass 7, notch 10). Any other
// type passes its input through. The output lags the mixed input by kAvance samples.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CPasseBasEchelle.h"
#include "engine/CSortie.h"
#include "engine/CTableInterpolee.h"
#include "engine/ContexteFiltre.h"

struct ParamFiltrage {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumVoix = 0;
  int64_t EtatVoix = 0;
  float Frequence = 0.0f;     // cutoff in Hz
  float Resonance = 0.0f;     // 0..20
  float Gain = 0.0f;          // dB, read by no type in use
  float RapportNotch = 0.0f;  // notch zero as a ratio of the cutoff, 0.25..4
  int64_t TypeFiltre = 0;
  float Niveau1 = 0.0f;
  float Niveau2 = 0.0f;
  float Niveau3 = 0.0f;
  float Niveau4 = 0.0f;
  float Niveau5 = 0.0f;
  float LissageDerive = 0.0f;
  float Derive = 0.0f;
  GroupeTable TablePuissance512;  // 512^x over [-3, 3]
  GroupeTable TablePuissance8;    // read by no type in use
  GroupeTable TablePuissance10;   // read by no type in use
  GroupeTable TableTan;           // tan x over [0, pi/2]
  GroupeTable TableSinus;         // read by no type in use
};

class CFiltrage {
 public:
  // Codes of Parametrage.
  static constexpr int64_t kCodeVoix = 0;
  static constexpr int64_t kCodeNiveauxAudio = 1;
  static constexpr int64_t kCodeNiveauxFm = 2;
  static constexpr int64_t kCodeEtatVoix = 4;
  static constexpr int64_t kCodeNbVoix = 6;
  static constexpr int64_t kCodeDerive = 11;

  // Filter types.
  static constexpr int64_t kPasseHaut = 5;
  static constexpr int64_t kPasseBas = 6;
  static constexpr int64_t kPasseBande = 7;
  static constexpr int64_t kNotch = 10;
  static constexpr int64_t kEchelle = 12;

  // Input slots: FM 1..3, then audio 1..5.
  static constexpr int64_t kNbEntreesFm = 3;
  static constexpr int64_t kNbEntreesAudio = 5;
  static constexpr int64_t kNbEntrees = kNbEntreesFm + kNbEntreesAudio;

  static constexpr int64_t kAvance = 10;       // samples of input lookahead (output lag)
  static constexpr float kEntreeMax = 5.0f;    // mixed input clamp

  CFiltrage() = default;
  ~CFiltrage();
  CFiltrage(const CFiltrage&) = delete;
  CFiltrage& operator=(const CFiltrage&) = delete;

  int64_t Init(ParamFiltrage* param, int64_t mode, float fs);
  int64_t Parametrage(ParamFiltrage* param, int64_t code);
  void ChgtFreq(float fs);
  void Fin();
  // Every voice's filter as after Init (it restarts from its settings the next time it runs), the
  // drift back at its start, the output silent; settings and cables stay.
  void ReStart();
  int64_t OnOff() const { return m_sortie.EnUsage() ? 1 : 0; }

  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* source, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  void Filtrage();

  // Read-outs (tests).
  int64_t NbVoix() const { return m_nbVoix; }
  float CoupureBase(int64_t voix) const;
  const CPasseBasEchelle& Echelle(int64_t voix) const;

 private:
  enum class Famille { kSecondOrdre, kEchelle, kPassage };

  struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  };

  struct Voie {
    int64_t etat = Moteur::kVoixInactive;
    int64_t etatPrecedent = Moteur::kVoixInactive;
    int64_t type = kPasseBas;
    int64_t typePrecedent = kPasseBas;
    Famille famillePrecedente = Famille::kSecondOrdre;
    float coupureParametre = 0.0f;
    float coupureBase = 0.0f;
    float coupureCourante = 0.0f;
    float resonanceCible = 0.0f;  // the ladder's k or the section's Q
    float rapportNotch = 0.0f;
    float gain = 0.0f;
    // Values the section's target coefficients were computed for.
    float coupureUtilisee = 0.0f;
    float qUtilise = 0.0f;
    float notchUtilise = 0.0f;
    float gainUtilise = 0.0f;
    int64_t typeUtilise = 0;
    Biquad courant;
    Biquad cible;
    bool enGlissement = false;  // current coefficients still gliding toward the target
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    CPasseBasEchelle echelle;
    float* entree = nullptr;  // kAvance kept samples, then the block's new ones
    BufferAudio* sources[kNbEntrees] = {};
  };

  static Famille FamilleDuType(int64_t type);
  void InitVoie(Voie& voie);
  void FiltrageVoie(int64_t v);
  void MelangeEntree(int64_t v);
  bool TraitBufferModulationFm(int64_t v);
  void AvanceDerive(Voie& voie);
  float CoupureAvecFm(float base) const;
  Biquad CalculCoefficient(float coupure, float q, float rapportNotch, int64_t type) const;
  void RedemarreSecondOrdre(Voie& voie);
  void FiltreSecondOrdre(Voie& voie, const float* entree, bool fmLente, float* sortie);
  void RetientValeursUtilisees(Voie& voie, float coupure);
  struct Memoire;
  static double EchantillonSecondOrdre(Memoire& m, const Biquad& k, double x);
  const BufferAudio* Source(int64_t v, int64_t slot) const;

  ContexteFiltre m_contexte;
  int64_t m_nbVoix = 0;
  int64_t m_tailleBloc = 0;
  float m_niveauxAudio[kNbEntreesAudio] = {};
  float m_niveauxFm[kNbEntreesFm] = {};
  float* m_fm = nullptr;
  bool m_fmNonNul = false;
  float m_derive = 0.0f;
  float m_lissageDerive = 0.0f;
  float m_profondeurDerive = 0.0f;
  float* m_entrees = nullptr;  // every voice's mixed input, one after another
  float* m_tangentes = nullptr;  // every voice's ladder cutoffs of the block, one after another
  // The ladder voices of the block, prepared one by one and filtered together after them.
  CPasseBasEchelle::BlocVoix m_echelles[Moteur::kNbVoixMax] = {};
  int64_t m_nbEchelles = 0;
  CSortie m_sortie;
  Voie m_voies[Moteur::kNbVoixMax];
};
