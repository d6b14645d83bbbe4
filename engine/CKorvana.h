#pragma once
// The synthesis engine: owns every module of the instrument, the voices, the patch routing, the
// engine's own keyboard and output-stage signals and the stereo output buffer, and renders one
// block of kTailleBloc samples at a time. It knows nothing of hosts, files or the editor, has no
// locks and assumes it is the only caller at any time (callers serialise, see CFileCommandes).

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CAdsr.h"
#include "engine/CChorus.h"
#include "engine/CDelai.h"
#include "engine/CDiffusion.h"
#include "engine/CFiltrage.h"
#include "engine/CLfo.h"
#include "engine/COscillateur.h"
#include "engine/CNoise.h"
#include "engine/CRingMod.h"
#include "engine/CSample.h"
#include "engine/CSequenceur.h"
#include "engine/CSortie.h"
#include "engine/CSuiveur.h"
#include "engine/CSuperMixe.h"
#include "engine/CSwitch.h"
#include "engine/CTablesPartagees.h"
#include "engine/CTracking.h"
#include "engine/CVca.h"
#include "engine/ParamKorvana.h"

class CKorvana {
 public:
  static constexpr int64_t kNbVoix = Moteur::kNbVoixMax;
  static constexpr int64_t kTailleBloc = Moteur::kTailleBloc;
  static constexpr int64_t kNbSorties = 63;   // patchable output ids 0..62
  static constexpr int64_t kNbEntrees = 77;   // patchable input ids 0..76
  static constexpr int64_t kTailleAnneauNotes = 64;
  static constexpr int64_t kNbTrackers = 4;
  static constexpr int64_t kToucheMin = 21;  // keys and velocities of note messages are clamped
  static constexpr int64_t kToucheMax = 127;
  static constexpr int64_t kVelociteMax = 126;
  static constexpr int64_t kCapaciteEntree = 8192;
  // How late the external input comes out, in samples, whatever the rate and the host's block:
  // a block is rendered as soon as the host asks for its first sample, so its input must already
  // be in the FIFO however the host's blocks fall against the engine's.
  static constexpr int64_t kLatenceEntree = kTailleBloc;
  // Largest host block to hand to EntreeEchantillons at once: the input FIFO must also hold the
  // latency and what is still unread, so bigger host blocks are fed in pieces, each piece's output
  // being pulled before the next piece goes in.
  static constexpr int64_t kMorceauEntreeMax = 4096;
  static constexpr float kFreqEchDefaut = 44100.0f;
  // The sample rates the engine renders at: below the lowest its modules leave the ranges they
  // are built for; the highest is twice the highest rate audio interfaces offer, and the delay
  // lines hold their longest delays up to it.
  static constexpr float kFreqEchMin = 8000.0f;
  static constexpr float kFreqEchMax = 1536000.0f;
  static_assert(kFreqEchMax <= CGestionFifo::kEchantillonsParMsMax * 1000.0);
  // Length of the fade a restart makes when it would cut a sounding output (out, then in).
  static constexpr float kDureeFonduMs = 5.0f;
  // A block whose every sample stays below this (-80 dBFS) is silent: cutting it is no audible
  // click, so a restart after it needs no fade.
  static constexpr float kSeuilSilence = 1e-4f;

  // The engine's own output types (GetAdrOutput).
  enum TypeSortieMoteur : int64_t {
    kSortieTrigger = 0,
    kSortieGate = 1,
    kSortieClavier1 = 2,
    kSortieClavier4 = 3,
    kSortieMolette = 4,
    kSortieVelocite = 5,
    kSortiePression = 6,
    kSortieBend = 7,
    kSortieExterne = 16,
    kSortieGauche = 17,
    kSortieDroite = 18,
    kSortieMixerGauche = 19,
    kSortieMixerDroite = 20,
    kSortiePedale = 22,
  };

  // The engine's own input types (SetAdrBufferInput).
  enum TypeEntreeMoteur : int64_t {
    kEntreePan = 0,
    kEntreeMixer1 = 1,
    kEntreeMixer2 = 2,
    kEntreeVibrato = 3,
    kEntreeHorlogeRepetition = 4,
    kEntreeGauche = 5,
    kEntreeDroite = 6,
    kEntreeReverb = 7,
    kEntreePortamento = 8,
    kEntreeVerrou = 9,
    kNbEntreesMoteur = 10,
  };

  CKorvana();
  ~CKorvana();
  CKorvana(const CKorvana&) = delete;
  CKorvana& operator=(const CKorvana&) = delete;

  // Life cycle (CKorvana.cpp).
  int64_t Init(ParamKorvana* message);
  void Fin();
  void ChgtFreqEch(float fs);
  // Before the rate message for fs, off the audio thread: the delay's and the chorus's lines made
  // long enough for fs, and the reverb's tanks touched as far back as the room reaches at fs, to be
  // taken over by the message without allocating. Also frees the memory that an earlier rate
  // message replaced: called again once the message has been applied, it frees what that message
  // replaced. Safe while another thread renders; one caller at a time. 0, or 1 when the memory
  // cannot be had (the lines then keep their length and longer delays are cut short; the reverb's
  // first blocks touch the pages themselves).
  int64_t ReserveFreqEch(float fs);
  // Before a voice-count message for nbVoix, off the audio thread: the memory of every voice up to
  // nbVoix made ready, so that the message, whichever thread applies it, touches no new page. The
  // memory of a voice never in service is never touched. Safe while another thread renders; waits
  // for another thread doing the same.
  void ReserveNbVoix(int64_t nbVoix);
  void Synthese(float* gauche, float* droite);
  void ReStart();
  void PanicReStart();
  // Whether a restart now cuts no sound: true when the last block was silent or the output has
  // faded out; otherwise the output starts fading out (kDureeFonduMs) and the answer is false
  // until it is silent. After a fade-out the restart fades the output in again.
  bool PretPourRedemarrage();

  // Messages (CKorvanaParametrage.cpp).
  int64_t Parametrage(ParamKorvana* message, int64_t code);

  // Host audio (CKorvanaSortie.cpp).
  int64_t SortieEchantillons(float* gauche, float* droite, int64_t* nombre, int64_t* encore);
  int64_t SortieEchantillonsAdd(float* gauche, float* droite, int64_t* nombre, int64_t* encore);
  int64_t EntreeEchantillons(const float* echantillons, int64_t nombre);

  // Patching (CKorvanaConnexions.cpp).
  int64_t ValideConnection(int64_t sortie, int64_t entree);
  void LibereConnectionEntree(int64_t entree);
  int64_t RetourneConnectionEntree(int64_t entree) const;
  BufferAudio* RechercheAdresseSortie(int64_t sortie, int64_t voix);
  void LibereAdresseSortie(int64_t sortie, int64_t voix);
  void InitAdresseEntree(int64_t entree, BufferAudio* buffer, int64_t voix);
  void LibereAdresseEntree(int64_t entree, int64_t voix);
  BufferAudio* GetAdrOutput(int64_t type, int64_t voix);
  void LibereAdrOutput(int64_t type, int64_t voix);
  void SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereAdrInput(int64_t type, int64_t voix);

  // Notes and voices (CKorvanaNotes.cpp). NoteOff, NoteReplace and InitSuiviClavier belong to the
  // engine's interface for its callers; the plug-in does not use them.
  void GestionNoteOn(int64_t touche, int64_t velocite);
  void GestionNoteOff(int64_t touche, int64_t velocite);
  void NoteOnPolyphonique(int64_t touche, int64_t velocite, int64_t mode, int64_t& derniereVoix,
                          int64_t& nbTenues, int64_t& nbSonnantes, int64_t* tenues, int64_t toucheGlissement);
  void NoteOffPolyphonique(int64_t touche, int64_t velocite, int64_t mode, int64_t& derniereVoix,
                           int64_t& nbTenues, int64_t& nbSonnantes, int64_t* tenues);
  void NoteOn(int64_t touche, int64_t voix, int64_t fraiche);
  void NoteOff(int64_t voix);
  void NoteReplace(int64_t touche, int64_t voix);
  void ProgPolyphonique(int64_t nbVoix);
  void MajSuiviClavier(float touche, int64_t voix);
  void TriggOnOff(int64_t voix);
  void InitSuiviClavier(int64_t voix);

  // Read-outs for the editor: single values, callable from any thread.
  bool GetToucheEnfoncee(int64_t voix) const;
  int64_t GetEtatExterne();
  int64_t GetClkSequenceur();
  int64_t GetPasSequenceur(int64_t pas);
  int64_t GetActifTracking(int64_t tracker);
  float GetPositionTracking(int64_t tracker, int64_t& inutilise);
  void SetCourbeTracking(int64_t tracker, const float* points, int64_t nombre);
  // Offered like the others, though the editor shows neither lamp; TestFifoSortie is NbEnAttente.
  int64_t GetEtatLfo();
  int64_t GetEtatSuiveur();
  int64_t TestFifoSortie() const { return m_nbEnAttente; }
  void IdleFonction() {}

  // State a caller or a test may inspect.
  bool Pret() const { return m_pret != 0; }
  float FreqEch() const { return m_fs; }
  int64_t NbVoix() const { return m_nbVoix; }
  int64_t NbVoixDemande() const { return m_nbVoixDemande; }
  int64_t EtatVoix(int64_t voix) const { return m_etatVoix[IndexVoix(voix)]; }
  int64_t ToucheVoix(int64_t voix) const { return m_toucheVoix[IndexVoix(voix)]; }
  int64_t EtatGate(int64_t voix) const { return m_etatGate[IndexVoix(voix)]; }
  float ToucheGlissee(int64_t voix) const { return m_toucheGlissee[IndexVoix(voix)]; }
  float ValeurVelocite(int64_t voix) const { return m_velociteVoix[IndexVoix(voix)]; }
  float PressionCible(int64_t voix) const { return m_pressionCible[IndexVoix(voix)]; }
  float Desaccord(int64_t voix) const { return m_desaccord[IndexVoix(voix)]; }
  int64_t ModeAllocation() const { return m_modeAllocation; }
  int64_t ModeRepetition() const { return m_modeRepetition; }
  float PasPortamento() const { return m_pasPortamento; }
  float PlageBend() const { return m_plageBend; }
  float CibleGainGeneral() const { return m_cibleGainGeneral; }
  float AccordGeneral() const { return m_accordGeneral; }
  float GainEntree() const { return m_gainEntree; }
  float FacteurFrequenceOscillateur(int64_t osc) const { return m_oscillateurs[IndexOscillateur(osc)].Facteur; }
  float LargeurOscillateur(int64_t osc) const { return m_oscillateurs[IndexOscillateur(osc)].Coefficient; }
  int64_t LibreOscillateur(int64_t osc) const { return m_oscillateurs[IndexOscillateur(osc)].Libre; }
  int64_t SynchroOscillateur(int64_t osc) const { return m_oscillateurs[IndexOscillateur(osc)].ModeSynchro; }
  int64_t UtilisationsSortieMoteur(int64_t type);
  int64_t NbEnAttente() const { return m_nbEnAttente; }
  int64_t NbCanaux() const { return m_nbCanaux; }

 private:
  // Settings of one oscillator as received (code 3), applied to the voices each block.
  struct ReglageOscillateur {
    float Coefficient = 0.0f;
    int64_t ModeSynchro = 0;
    float Facteur = 0.0f;
    int64_t Libre = 0;
  };

  static int64_t IndexVoix(int64_t voix);
  static int64_t IndexOscillateur(int64_t osc);

  // CKorvana.cpp
  void InitVoix();
  void InitNotes();
  // Keys, gates, velocities and pressures of every voice; held keys and allocation (the keyboard
  // latch is InitNotes's: a restart keeps it).
  void InitTouchesVoix();
  void InitAllocation();
  // The memory of voices up to nbVoix ready; false, with nothing done, while another thread is
  // making voices ready.
  bool PrepareVoix(int64_t nbVoix);
  void VariationAnalogique(float quantite);
  void CoefficientsLissage();
  void DrainNotes();
  void SignauxPartages();
  void EtatsVoix();
  void ReglagesVoix(int64_t voix);
  void GlissePressions(const int64_t* voix, int64_t nb);
  // The end of a restart, at the start of the next block: the releases a panic restart queues are
  // due then, and the whole programme that follows a restart has arrived.
  void FinRedemarrage();
  void RedemarreVoix();
  void SauteAuxCibles();

  // CKorvanaModules.cpp: every call into the instrument's modules.
  int64_t InitModules();
  void FinModules();
  void ChgtFreqModules();
  // Every module but the sequencer, whose clock runs on across a new sample rate.
  void RedemarreModules();
  void SauteAuxCiblesModules();
  void ArreteEnveloppes(int64_t voix);
  void NbVoixModules(int64_t nbVoix);
  void InformeModulesVoix(int64_t voix, int64_t etat, bool tous);
  void ReglagesModulesVoix(int64_t voix);
  int64_t EtapeEnveloppe(bool adsr, int64_t voix);
  void TraitementModulesControle();
  void TraitementModules();
  void ParametrageModules(ParamKorvana* message, int64_t code);
  void ParametrageOscillateurLibre(int64_t osc);
  void ArretSequenceur();
  void RedemarreVibrato(int64_t voix);
  void Reverberation();
  void RetoursReverberation(float* gauche, float* droite);
  void EffetsStereo(float* gauche, float* droite);
  const float* TableSinusReference() const;
  int64_t TailleSinusReference() const;
  BufferAudio* SortieModule(int64_t proprietaire, int64_t type, int64_t voix);
  void LibereSortieModule(int64_t proprietaire, int64_t type, int64_t voix);
  void EntreeModule(int64_t proprietaire, int64_t type, BufferAudio* buffer, int64_t voix);
  void LibereEntreeModule(int64_t proprietaire, int64_t type, int64_t voix);

  // CKorvanaNotes.cpp
  void EnfileNote(int64_t touche, int64_t velocite);
  void AppliqueRelachementsEnAttente();
  void RelacheTout();
  void ChangeModeVoix(int64_t mode);
  void ChangeNbVoix(int64_t nbVoix, int64_t modeRepetition);
  void Portamento(int64_t voix);
  float PremiereValeurEntree(int64_t type, int64_t voix) const;
  bool EntreeBranchee(int64_t type, int64_t voix) const { return m_entrees[type][IndexVoix(voix)] != nullptr; }
  void EcritImpulsion(int64_t voix, bool haute);
  void EcritGate(int64_t voix, float* gate);

  // CKorvanaConnexions.cpp
  CSortie* SortieMoteur(int64_t type);
  int64_t InitSortiesMoteur();

  // CKorvanaSortie.cpp
  void SignalExterne();
  void EtageSortie(float* gauche, float* droite);
  void SortiesMixer();
  void MixeMono();
  void TonReference();
  void MixeVoix(int64_t voix);
  void BloqueurContinu();
  void PanEtNiveaux(float* gauche, float* droite);
  void CiblesPanoramique(float& gauche, float& droite) const;
  void RemplaceSortie(int64_t type, float* sortie);
  void GainGeneral(float* gauche, float* droite);
  void Fondu(float* gauche, float* droite);
  int64_t Sortie(float* gauche, float* droite, int64_t* nombre, int64_t* encore, bool ajoute);

  // Header
  int64_t m_pret = 0;
  int64_t m_nbEnAttente = 0;
  float m_fsMs = 0.0f;
  float m_fs = 0.0f;
  float m_inverseFs = 0.0f;
  int64_t m_tailleHistorique = 0;
  int64_t m_nbCanaux = 0;
  int64_t m_pedale = 0;
  float m_accordGeneral = 0.0f;
  float m_cibleGainGeneral = 0.0f;
  float m_gainGeneral = 0.0f;

  // Note ring and allocation
  std::array<int64_t, kTailleAnneauNotes> m_anneauTouches{};
  std::array<int64_t, kTailleAnneauNotes> m_anneauVelocites{};
  int64_t m_ecritureNotes = 0;
  int64_t m_lectureNotes = 0;
  // Releases refused while the ring was full, applied right after the next drain.
  bool m_toutRelacherEnAttente = false;
  std::array<bool, 128> m_relachementsEnAttente{};
  int64_t m_seuilVerrou = 0;
  int64_t m_blocsDepuisVerrou = 0;
  int64_t m_toucheVerrouillee = 0;
  // Whether a key has been played since Init: until then the latched key is one nobody played.
  bool m_toucheJouee = false;
  int64_t m_modeAllocation = 0;
  int64_t m_derniereVoix = 0;
  std::array<int64_t, 128> m_tenues{};
  int64_t m_nbTenues = 0;
  int64_t m_nbSonnantes = 0;

  const CTablesPartagees* m_tables = nullptr;

  // Modules
  std::array<COscillateur, 3> m_osc;
  ParamOscillateur m_paramOscillateur;
  CFiltrage m_filtre;
  ParamFiltrage m_paramFiltre;
  ParamAdsr m_paramEnveloppes;
  CAdsr m_adsr;
  CAdsr m_ar;
  ParamVca m_paramVca;
  CVca m_vca;
  CSuperMixe m_processeurs;
  ParamSuperMixe m_paramProcesseurs;
  CNoise m_bruit;
  ParamNoise m_paramBruit;
  CLfo m_lfo;
  ParamLfo m_paramLfo;
  CRingMod m_ringMod;
  ParamRingMod m_paramRingMod;
  CSuiveur m_suiveur;
  ParamSuiveur m_paramSuiveur;
  CSample m_echantillonneur;
  ParamSample m_paramEchantillonneur;
  CSwitch m_commutateur;
  ParamSwitch m_paramCommutateur;
  std::array<CTracking, kNbTrackers> m_tracking;
  ParamTracking m_paramTracking;
  ParamDelaiSte m_paramDelai;
  CDelai m_delai;
  ParamChorus m_paramChorus;
  CChorus m_chorus;
  CDiffusion m_diffusion;
  ParamDiffusion m_paramDiffusion;
  ParamSequenceur m_paramSequenceur;
  CSequenceur m_sequenceur;

  // Voices
  int64_t m_nbVoixDemande = 0;
  int64_t m_nbVoix = 0;
  // The count m_nbVoix was last set to; it is less only while another thread makes the voices
  // between ready (ReserveNbVoix), and catches up at a block's start.
  int64_t m_nbVoixVoulu = 0;
  std::atomic<int64_t> m_voixPretes{0};  // voices whose memory is ready
  std::atomic<bool> m_preparationVoix{false};  // a thread is making voices ready
  std::array<float, kNbVoix> m_velociteVoix{};
  std::array<int64_t, kNbVoix> m_etatVoix{};
  std::array<int64_t, kNbVoix> m_toucheVoix{};
  std::array<int64_t, kNbVoix> m_etatGate{};
  std::array<float, kNbVoix> m_toucheGlissee{};
  int64_t m_polyphonique = 0;
  int64_t m_unisson = 0;
  int64_t m_legato = 0;
  int64_t m_modeRepetition = 0;
  float m_profondeurVibrato = 0.0f;

  // Engine inputs and outputs
  BufferAudio* m_entrees[kNbEntreesMoteur][kNbVoix] = {};
  CSortie m_sortieTrigger, m_sortieGate, m_sortieClavier1, m_sortieClavier4, m_sortieVelocite,
      m_sortiePression, m_sortieMixerGauche, m_sortieMixerDroite;
  CSortie m_sortieMolette, m_sortieBend, m_sortieExterne, m_sortieGauche, m_sortieDroite, m_sortiePedale;
  bool m_mixerGaucheEcrit = false;
  bool m_mixerDroiteEcrit = false;

  // Oscillator, filter and mixer settings as received
  std::array<ReglageOscillateur, 3> m_oscillateurs{};
  int64_t m_modeFiltre = 0;
  float m_filtre1 = 0.0f, m_filtre2 = 0.0f, m_filtre3 = 0.0f, m_filtre4 = 0.0f;
  float m_niveauMixer1 = 0.0f, m_niveauMixer2 = 0.0f, m_pan = 0.0f;
  std::array<float, kNbVoix> m_gainMixer1{};
  std::array<float, kNbVoix> m_gainMixer2{};
  float m_gainGauche = 0.0f, m_gainDroite = 0.0f;

  // DC blocker
  float m_etatContinu = 0.0f;
  float m_coefContinu = 0.0f;
  float m_unMoinsCoefContinu = 0.0f;

  std::array<float, 127> m_tableVelocite{};

  // Bend, wheel, pressure
  float m_cibleBend = 0.0f, m_bend = 0.0f, m_molette = 0.0f, m_cibleMolette = 0.0f;
  float m_plageBend = 0.0f;
  float m_coefBend = 0.0f, m_coefMolette = 0.0f, m_coefPression = 0.0f, m_coefGains = 0.0f;
  double m_rapportDemiTon = 0.0;
  std::array<float, kNbVoix> m_pression{};
  std::array<float, kNbVoix> m_pressionCible{};

  // Portamento
  float m_pasPortamento = 0.0f;
  int64_t m_portamentoPermanent = 0;
  int64_t m_interrupteurPortamento = 0;

  std::array<float, 49> m_accordGrossier{};

  // Analog variation
  double m_variationX = 0.0;
  double m_variationR = 0.0;
  std::array<float, kNbVoix> m_desaccord{};

  std::array<int64_t, kNbEntrees> m_patch{};

  // Effects and output stage
  int64_t m_delaiActif = 0;
  float m_delaiSec = 0.0f;
  int64_t m_chorusActif = 0;
  float m_chorusSec = 0.0f;
  int64_t m_tonReference = 0;
  float m_phaseTon = 0.0f;

  // External input
  std::array<float, kCapaciteEntree> m_fifoEntree{};
  int64_t m_lectureEntree = 0;
  int64_t m_ecritureEntree = 0;
  int64_t m_entreeAvecDonnees = 0;
  float m_gainEntree = 0.0f;
  // Read by the editor from another thread.
  std::atomic<int64_t> m_activiteExterne{0};
  std::array<std::atomic<bool>, kNbVoix> m_toucheEnfoncee{};
  float m_retourReverbGauche = 0.0f, m_retourReverbDroite = 0.0f;
  BufferAudio* m_sortieReverbGauche = nullptr;
  BufferAudio* m_sortieReverbDroite = nullptr;

  int64_t m_redemarrage = 0;
  // Set by a restart: the next block starts with every voice as after Init and every smoothed
  // value at its target, so that a preset load (a restart followed by the whole programme) is
  // heard as a jump, not a glide.
  bool m_finRedemarrage = false;
  // Fade of the whole output around a restart: gain, its step per sample, its direction (-1 out,
  // +1 in, 0 none), and the loudest sample of the last block.
  float m_gainFondu = 1.0f;
  float m_pasFondu = 0.0f;
  int m_sensFondu = 0;
  float m_creteSortie = 0.0f;

  std::array<float, 2 * kTailleBloc> m_tamponGauche{};
  std::array<float, 2 * kTailleBloc> m_tamponDroite{};
  std::array<float, kTailleBloc> m_mixMono{};
  std::array<float, kTailleBloc> m_entreeReverb{};
};
