#pragma once
// The step sequencer: sixteen step voltages and three-position step switches, played as one row of
// 16 or two rows of 8, advanced by its own clock (free rate or host tempo), by trigger inputs or by
// hand. Everything runs once per block, so its timing has a resolution of one block.

#include <atomic>
#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"

struct ParamSequenceur {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t NumPas = 0;
  int64_t Etat = 0;
  float ValeurPas = 0.0f;
  float Vitesse = 0.0f;
  float Niveau1 = 0.0f;      // clock FM amount
  float Niveau2 = 0.0f;      // clock PWM amount
  float Coefficient = 0.0f;  // pulse width
  int64_t Mode16Pas = 0;
  int64_t Commutateur2 = 0;  // random order
  int64_t Option = 0;        // IN_TRIGG_ON_OFF mode: 1 level, 0 toggle
  int64_t EtatPas = 0;
  int64_t Synchro = 0;
  float Tempo = 0.0f;
  int64_t ValeurSynchro = 0;
};

class CSequenceur {
 public:
  // Module codes.
  static constexpr int64_t kCodeBoutonPas = 16;
  static constexpr int64_t kCodeReset = 17;
  static constexpr int64_t kCodeMarcheArret = 18;
  static constexpr int64_t kCodeNbVoix = 19;
  static constexpr int64_t kCodeArret = 20;
  static constexpr int64_t kCodeValeurPas = 21;
  static constexpr int64_t kCodeCommutateurPas = 22;
  static constexpr int64_t kCodeHorloge = 23;

  // Output codes (48..57) and input codes (32..41).
  static constexpr int64_t kSortieA = 48, kSortieB = 49, kSortieQuantA = 50, kSortieQuantB = 51,
                           kSortieHorloge = 52, kSortieBus1 = 53, kSortieBus2 = 54, kSortieBus3 = 55,
                           kSortieHorlogeBus1 = 56, kSortiePosition1 = 57;
  static constexpr int64_t kEntreeOnOff = 32, kEntreeOff = 33, kEntreeOn = 34, kEntreePwm = 35,
                           kEntreeFm = 36, kEntreeA = 37, kEntreeB = 38, kEntreeClavier = 39,
                           kEntreePas = 40, kEntreeReset = 41;

  static constexpr int64_t kNbPas = 16;

  CSequenceur() = default;
  ~CSequenceur() { Fin(); }

  int64_t Init(ParamSequenceur* p, int64_t code, float fs);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamSequenceur* p, int64_t code);
  void Fin();
  // Stopped with every line at 0 and nothing of its inputs remembered, as after Init; the settings,
  // the current step and the random order stay (only Init starts those over).
  void ReStart();

  void GestionSequenceur();

  // Lamps read by the editor from another thread.
  int64_t GetEtat(int64_t pas) const;  // step 1..16
  int64_t GetEtatClk();                // read and cleared in one exchange

  int64_t OnOff() const { return m_actif ? 1 : 0; }
  BufferAudio* GetAdrOutput(int64_t code, int64_t voix);
  void LibereAdrOutput(int64_t code, int64_t voix);
  void SetAdrBufferInput(int64_t code, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t code, int64_t voix);

  int64_t PasCourant() const { return m_pas.load(std::memory_order_relaxed); }

 private:
  static constexpr int64_t kNbSorties = 10;
  static constexpr int64_t kNbEntrees = 10;
  static constexpr int64_t kCompteurAutoReset = 2000;
  static constexpr double kGraineAleatoire = 1e-4;

  static bool EstSortie(int64_t code) { return code >= kSortieA && code < kSortieA + kNbSorties; }
  static bool EstEntree(int64_t code) { return code >= kEntreeOnOff && code < kEntreeOnOff + kNbEntrees; }
  CSortie& Sortie(int64_t code) { return m_sorties[code - kSortieA]; }
  BufferAudio** Entree(int64_t code) { return m_entrees[code - kEntreeOnOff]; }
  bool EstBranchee(int64_t code) { return Entree(code)[0] != nullptr; }

  float ValeurEntree(int64_t code);
  int64_t NiveauEntree(int64_t code);
  int64_t DernierPas() const { return m_seizePas ? kNbPas - 1 : kNbPas / 2 - 1; }
  bool CommutateurCourantVaut(int64_t position) const;

  void Demarre();
  void Arrete();
  void Reinitialise();
  void VerrouilleClavier();
  void IncrementPas();
  void LitClavier();
  void LitDeclencheurs();
  void Horloge();
  void SauteOuReinitialise();
  void EcritSorties();
  void EcritConstante(int64_t code, float valeur);
  void EcritLisse(int64_t code, float& lisse, float cible);
  void EcritQuantifiee(int64_t code, int64_t entree, int64_t sourceLigne);

  float m_fs = 44100.0f;
  double m_msParBloc = 0.0;
  int64_t m_nbVoix = 1;
  int64_t m_tailleBloc = Moteur::kTailleBloc;

  float m_valeursPas[kNbPas] = {};
  int64_t m_commutateurs[kNbPas] = {};
  int64_t m_modeSautReset = 1;

  std::atomic<int64_t> m_pas{0};
  bool m_enMarche = false;
  bool m_porte = false;
  bool m_demarreCeBloc = false;
  double m_ecoule = 0.0;
  std::atomic<int64_t> m_lampeHorloge{0};

  double m_periode = 1000.0;
  double m_largeur = 0.5;
  float m_quantiteFm = 0.0f;
  float m_rapportFm = 1.0f;
  float m_quantitePwm = 1.0f;
  std::atomic<bool> m_seizePas{true};  // also read by the editor's lamps
  bool m_aleatoire = false;
  double m_x = kGraineAleatoire;

  bool m_demandeMarcheArret = false;
  bool m_demandeReset = false;
  int64_t m_boutonPas = 0;
  bool m_declenchePas = false;
  int64_t m_modeOnOff = 1;
  int64_t m_niveauxPrecedents[5] = {};
  int32_t m_autoReset = 0;

  float m_clavier[Moteur::kNbVoixMax] = {};
  float m_clavierVerrouille[Moteur::kNbVoixMax] = {};
  float m_ligneA = 0.0f, m_ligneB = 0.0f;
  float m_cibleA = 0.0f, m_cibleB = 0.0f;
  float m_coefLissage = 1.0f;

  CSortie m_sorties[kNbSorties];
  BufferAudio* m_entrees[kNbEntrees][Moteur::kNbVoixMax] = {};
  int64_t m_utilisations = 0;
  bool m_actif = false;
};
