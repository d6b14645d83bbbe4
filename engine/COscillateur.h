#pragma once
// The voltage-controlled oscillator: every voice of the instrument gets a saw, a square (pulse), a
// triangle, a sine and a sync signal.
//
// Saw and square are generated naively into per-voice lines a little ahead of the reader; at every
// discontinuity a band-limited step (CTablesEchelon) minus the ideal step is added around it, placed
// to one tick (1/512 .. 1/2048 sample). A crossing is only acted on a few samples after it happened
// (so the correction can still reach the samples before it); the oscillator then steps back and
// regenerates those samples with the new waveform. The triangle integrates the square (keyboard
// mode) or follows the tick count (low-frequency mode). Chaotic sequences give each note a random
// start phase, each edge a small jitter and the pitch a slow drift.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CPasFm.h"
#include "engine/CSortie.h"
#include "engine/CTablesEchelon.h"
#include "engine/TableExp.h"

struct ParamOscillateur {
  int64_t NbVoix = 0;
  int64_t NumVoix = 0;
  float Frequence = 0.0f;         // Hz before modulation
  float LargeurImpulsion = 0.0f;  // fraction 0..1 of the cycle during which the square is high
  int64_t EtatVoix = 0;           // 16 sounding, 18 idle
  int64_t SortiesLentes = 0;      // 1: the voice's audio outputs are flagged as control signals
  int64_t ModeSynchro = 0;        // 0 off, 1 hard sync, 2 sync only in the last quarter of the cycle
  int64_t BasseFrequence = 0;     // 1: free-running low-frequency mode
  float LissageDerive = 0.0f;
  float Derive = 0.0f;
  float Profondeur1 = 0.0f;       // FM depths; code 6 carries the PWM depth in Profondeur1
  float Profondeur2 = 0.0f;
  float Profondeur3 = 0.0f;
  float Profondeur4 = 0.0f;
  int64_t TailleSinus = 0;        // entries of TableSinus, one guard entry follows
  const float* TableSinus = nullptr;
  const float* TablePuissance10 = nullptr;
  int64_t TaillePuissance10 = 0;
  float MinPuissance10 = 0.0f;
  float MaxPuissance10 = 0.0f;
  const float* TablePuissance16 = nullptr;
  int64_t TaillePuissance16 = 0;
  float MinPuissance16 = 0.0f;
  float MaxPuissance16 = 0.0f;
};

class COscillateur {
 public:
  // Voices side by side in one vector, one per lane (a GCC and Clang vector extension).
  static constexpr int64_t kVoixParGroupe = 4;  // the width every x86-64 vector unit has
  typedef float VoixCoteACote __attribute__((vector_size(kVoixParGroupe * sizeof(float))));

  // Parametrage codes
  static constexpr int64_t kCodeNbVoix = 2;
  static constexpr int64_t kCodeNote = 3;
  static constexpr int64_t kCodeEtatVoix = 4;
  static constexpr int64_t kCodeProfondeursFm = 5;
  static constexpr int64_t kCodeProfondeurPwm = 6;
  static constexpr int64_t kCodeBasseFrequence = 8;
  static constexpr int64_t kCodeDerive = 9;
  // Output types
  static constexpr int64_t kSortieScie = 1;
  static constexpr int64_t kSortieCarre = 2;
  static constexpr int64_t kSortieTriangle = 3;
  static constexpr int64_t kSortieSinus = 4;
  static constexpr int64_t kSortieSynchro = 16;
  // Input types
  static constexpr int64_t kEntreeFm1 = 9;  // .. 12 for FM 4
  static constexpr int64_t kEntreePwm = 14;
  static constexpr int64_t kEntreeSynchro = 16;
  // A tick entry without data (sync output and tick line)
  static constexpr int64_t kTopsAbsents = -300000;

  COscillateur() = default;
  ~COscillateur() { Fin(); }
  COscillateur(const COscillateur&) = delete;
  COscillateur& operator=(const COscillateur&) = delete;

  int64_t Init(ParamOscillateur* p, int64_t mode, float fs, int64_t numeroGraine);
  void ChgtFreq(float fs);
  int64_t Parametrage(ParamOscillateur* p, int64_t code);
  void Fin();
  // Every voice as after Init (the next note draws its start phase again from the first), the
  // drift and the random sequences back at their seeds, the outputs silent; settings and cables
  // stay.
  void ReStart();
  // The lines of voices up to nbVoix made ready: silent, their tick marks absent. The lines of a
  // voice never in service are never touched: Init makes those of its voice count
  // ready, the voice-count code those of a larger one. Another thread may make voices ready while
  // this one renders, as long as no voice beyond those ready is in service meanwhile and one
  // thread at a time does it (CKorvana::ReserveNbVoix).
  void PrepareVoix(int64_t nbVoix);

  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  int64_t GetNbrEchSynthese() const { return Moteur::kTailleBloc; }
  int64_t GetNbrEchGarde() const { return m_historique; }
  int64_t OnOff() const { return m_actif ? 1 : 0; }

  void Synthese();

  float Puissance10(float x) const;
  float Puissance16(float x) const;

 private:
  enum Sortie { kScie, kCarre, kTriangle, kSinus, kSynchro, kNbSorties };
  enum Entree { kFm1, kFm2, kFm3, kFm4, kPwm, kSync, kNbEntrees };
  static constexpr int64_t kNbFm = 4;
  enum class TypeFront { Boucle, Largeur, Synchro };
  static constexpr float kLargeurInitiale = 0.1f;
  static constexpr float kCoefContinuInitial = 0.99f;

  // The keyboard-mode triangle's leak g, DC coefficient f and gain target, and the frequency and
  // pulse width they follow.
  struct ParametresTriangle {
    float frequence = 1.0f;
    float largeur = kLargeurInitiale;
    bool aJour = true;
    float fuite = 0.0f;
    float coefContinu = kCoefContinuInitial;
    float gainCible = 0.0f;
  };

  struct Voix {
    int64_t etat = Moteur::kVoixInactive;
    int64_t posEcriture = 0;
    float frequence = 1.0f;
    float periode = 1.0f;
    float largeur = kLargeurInitiale;
    float frequenceBase = 1.0f;
    float largeurCible = kLargeurInitiale;
    float largeurLissee = kLargeurInitiale;
    double phase = 0.0;
    int64_t tops = 0;
    double topsPeriode = 0.0;  // period in ticks
    double increment = 0.0;
    double phaseParTop = 0.0;
    int64_t topsLargeur = 0;
    double seuilBoucle = 0.0;
    double seuilLargeur = 0.0;
    bool carreHaut = false;
    float niveauCarre = -0.5f;
    int64_t etapeFront = 0;
    int64_t compteurFront = 0;
    double phaseSynchro = 0.0;
    int64_t topsSynchro = 0;    // ticks since the master's cycle start, while a sync edge is pending
    double decalageGigue = 0.0; // the last edge's jitter, carried by the saw phase
    bool largeurEnAttente = false;
    bool frequenceEnAttente = false;
    bool redemarrage = true;
    bool aTourne = false;
    bool memoireEcrite = false;  // its lines or outputs written since it was last cleared
    int64_t modeSynchroDemande = 0;
    int64_t modeSynchroActif = 0;
    int64_t marqueFront = -1;
    float phaseSinus = 0.0f;
    float incrementSinus = 0.0f;
    float valeurPente = 0.0f;
    float penteMontee = 0.0f;
    float penteDescente = 0.0f;
    float integrateur = 0.0f;
    float suiviContinu = 0.0f;
    ParametresTriangle triangle;
    float gain = 0.0f;
    const BufferAudio* entrees[kNbEntrees] = {};
    int64_t utilisations[kNbSorties] = {};
    int64_t nbConnexions = 0;
    float* scie = nullptr;
    float* carre = nullptr;
    float* pente = nullptr;
    float* sinus = nullptr;
    int64_t* ligneTops = nullptr;
    bool sinusRequis = false;
    bool triangleRequis = false;
    bool carreRequis = false;
    bool generationRequise = false;
  };

  // Under audio-rate FM, each chunk sample's pitch and what follows from it (index: Indice).
  static constexpr int64_t kHistoriqueMax = CPasFm::kHistoriqueMax;
  static constexpr int64_t kSansPasFm = -1;
  static constexpr int64_t Indice(int64_t s) { return CPasFm::Indice(s); }

  // A discontinuity about to be corrected.
  struct Front {
    TypeFront type = TypeFront::Boucle;
    double sautScie = 0.0;  // nominal jump of the saw phase
    int64_t centre = 0;     // table entry of the discontinuity
    int64_t tops = 0;       // ticks from the discontinuity to the current sample
  };

  void ChoisitTable(float fs);
  int64_t ConstruitTables(const ParamOscillateur& p);
  int64_t AlloueVoix();

  const BufferAudio* EntreeLue(int64_t voix, Entree e) const;
  void DefinitBesoins(Voix& v) const;
  void EffaceVoix(Voix& v, int64_t voix);
  void RemplitSynchro(int64_t voix);
  void EffaceSorties();

  void GenerationOscillateurs(Voix& v, int64_t voix);
  void GenereTroncon(Voix& v, int64_t voix);
  void AvanceDerive(Voix& v);
  void TraitBufferModulation(int64_t voix);
  void TraitBufferModulationRapide(const BufferAudio* const* fm);
  void TraitBufferModulationLente(const BufferAudio* const* fm);
  bool GestionNote(Voix& v, int64_t s);
  bool LisseLargeur(Voix& v, float cible) const;
  void LisseLargeur(Voix& v, float cible, int64_t n) const;
  void PrepareFmRapide(const Voix& v);
  void PrepareFmHistorique(const Voix& v, int64_t s);
  CPasFm::Reglages ReglagesPasFm(const Voix& v) const;
  void CalculParametres(Voix& v, int64_t pasFm = kSansPasFm);
  void AncrePente(Voix& v, double tops);
  double TopsDansLeCycle(const Voix& v) const;
  void Redemarre(Voix& v);

  int64_t LongueurSerie(const Voix& v, int64_t restants) const;
  void GenereSerie(Voix& v, int64_t n, int64_t& s);
  bool SerieFm(Voix& v, int64_t& s);
  void EcritOnde(Voix& v, const double* phases, int64_t n);
  void SinusFm(Voix& v, int64_t debut, int64_t n, int64_t premierPris);
  bool SerieFmSinus(Voix& v, int64_t& s);
  void GenereEchantillon(Voix& v, int64_t& s);
  void EtapeOnde(Voix& v, int64_t& s);
  // A sync master's tick line as a chunk reads it.
  struct Maitre {
    const int64_t* ticks = nullptr;
    int64_t plusAncien = 0;  // oldest readable entry
    int64_t quart = 0;       // a quarter of its period in ticks
  };
  Maitre LitMaitre(const BufferAudio& maitre) const;
  bool DebutMaitre(const Maitre& maitre, int64_t s) const;
  bool TestSynchro(Voix& v, int64_t s, Front& front);
  void TraiteFront(Voix& v, const Front& front, int64_t& s);
  double Test1(const Voix& v);
  void Corrige(float* scie, double sautScie, float* carre, double sautCarre, int64_t centre, int64_t tops);
  // f(d, k, m) for the line positions pos + k .. pos + k + m - 1 starting at index d, in the
  // stretches between the line's wraps, so that f's loops vectorise.
  template <class F>
  void ParTroncons(int64_t pos, int64_t n, F&& f) const {
    for (int64_t k = 0; k < n;) {
      const int64_t d = (pos + k) & m_masque;
      const int64_t m = std::min(n - k, m_tailleLigne - d);
      f(d, k, m);
      k += m;
    }
  }
  void AjouteEchelon(float* ligne, int64_t pos, const float* e, int64_t n, double saut, double retrait) const;
  void AvanceSinus(Voix& v, int64_t pos);
  // The sine table as a sample step reads it; a run holds a copy, which its line writes cannot
  // change, so the compiler keeps it in registers.
  struct LecteurSinus {
    const float* table;
    float taille;
    float Suivant(float& phaseSinus, float increment) const;  // Avance, then Valeur
    float Avance(float phaseSinus, float increment) const;     // the next phase
    float Valeur(float phaseSinus) const;                      // the value at a phase
    void Valeurs(const float* phases, int64_t n, float* sortie) const;
  };
  LecteurSinus Sinus() const { return {m_sinusTable, static_cast<float>(m_tailleSinus)}; }

  template <class T>
  void LitLigne(const T* ligne, int64_t debut, T* sortie) const;
  void EffaceLigne(float* ligne, int64_t debut) const;
  void SortieEch(Voix& v, int64_t voix);
  void SortieEchTriangle(Voix& v, int64_t voix);
  void SortieTriangles();
  void SortieSynchro(Voix& v, int64_t voix);
  void MiseAZeroFifoCarre(Voix& v);

  // Rate and step table
  float m_fs = 44100.0f;
  double m_topsParSeconde = 0.0;
  CTablesEchelon::Table m_table;
  int64_t m_phases = 0;
  int64_t m_centre = 0;
  int64_t m_attente = 0;  // samples between a crossing and the processing of its edge
  // Sizes fixed at Init
  int64_t m_historique = 0;
  int64_t m_avance = 0;
  int64_t m_tailleLigne = 0;
  int64_t m_masque = 0;
  int64_t m_posLecture = 0;
  int64_t m_c = 0;          // line position being generated
  int64_t m_precedente = 0; // the one before it
  int64_t m_nbVoix = 0;

  int64_t m_nbConnexions = 0;
  bool m_actif = false;
  bool m_effaceUneFois = false;

  float m_profondeursFm[kNbFm] = {};
  float m_profondeurPwm = 1.0f;
  bool m_fmActive[kNbFm] = {};
  bool m_fmRapide = false;
  bool m_fmLente = false;
  bool m_modulationRemplie = false;
  float* m_tamponModulation = nullptr;
  float* m_modulation = nullptr;  // index -history .. 43
  CPasFm m_pasFm;
  float m_valeurPwm = 0.0f;

  bool m_basseFrequence = false;
  int64_t m_graine = 1;  // which of the random sequences this oscillator draws from
  float m_lissageDerive = 0.0f;
  float m_derive = 0.0f;
  float m_bruitDerive = 0.0f;
  double m_chaosPhase = 0.0;
  double m_chaosGigue = 0.0;
  double m_chaosDerive = 0.0;
  float m_coefTriangle = 0.0f;
  float m_coefFondu = 0.0f;
  float m_coefLargeur = 0.0f;

  const float* m_sinusTable = nullptr;
  int64_t m_tailleSinus = 0;
  TableExp m_puissance10;
  TableExp m_puissance16;

  // Every voice's lines, left as they come until the voice is made ready, and how many are.
  float* m_lignes = nullptr;
  int64_t* m_lignesTops = nullptr;
  std::atomic<int64_t> m_voixPretes{0};
  CSortie m_sorties[kNbSorties];
  int64_t m_triangles[Moteur::kNbVoixMax] = {};  // the block's voices whose keyboard triangle is due
  int64_t m_nbTriangles = 0;
  Voix m_voix[Moteur::kNbVoixMax];
};
