#pragma once
// The engine's reverb: a mono input passes a short pre-diffusion line (a recursive three-tap comb
// and a resonant colour filter), then feeds two tanks, left and right, each a long circular line
// with all-pass sections embedded in it and a damped feedback loop. Each output is the sum of two
// taps on its tank plus the pre-diffused signal.
//
// Since the tanks were last silent, the write position has run from each tank's start, and every
// tap reads what was written there, or behind the start, in the tank's end: only that end, as far
// back as the room reaches, must hold silence. So a tank is neither cleared when it is made, but
// for its end, nor, beyond what was written, when it is silenced, and its pages are touched only
// at its start and its end, when it is made, off the audio thread; the others as the write
// position first reaches them, one page a tank at most in a host block of 512 frames. A higher
// rate reaches further back: Reserve makes tanks ready for it off the audio thread, and the next
// silence takes them over.

#include <cstdint>

#include "engine/BufferAudio.h"
#include "engine/CSortie.h"
#include "engine/PassageMemoire.h"

struct ParamDiffusion {
  int64_t NbVoix = 0;
  int64_t TailleBloc = 0;
  int64_t TailleHistorique = 0;
  int64_t Etat = 0;  // reverb type
};

class CDiffusion {
 public:
  static constexpr int64_t kCodeTailles = 1;  // Init: block and history lengths from the record
  static constexpr int64_t kCodeType = 2;
  static constexpr int64_t kTypeStandard = 6;
  static constexpr int64_t kSortieGauche = 1;
  static constexpr int64_t kSortieDroite = 2;
  static constexpr int64_t kTailleReservoir = 65536;
  static constexpr int64_t kTaillePre = 4096;
  static constexpr int64_t kNbReservoirs = 2;
  static constexpr int64_t kSectionsMax = 128;
  static constexpr int64_t kSortiesMax = 16;
  static constexpr int64_t kPrisesPre = 3;

  struct FiltreCouleur {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, a0 = 1.0f;
  };
  struct Section {
    int64_t Court = 0;  // samples back to the near end
    int64_t Long = 0;   // samples back to the far end
    float Gain = 0.0f;
  };
  struct Prise {
    int64_t Longueur = 0;
    float Gain = 0.0f;
  };

  CDiffusion() = default;
  ~CDiffusion() { Fin(); }
  CDiffusion(const CDiffusion&) = delete;
  CDiffusion& operator=(const CDiffusion&) = delete;

  // 0, or 1 after freeing everything.
  int64_t Init(const ParamDiffusion* param, int64_t code, float fs);
  int64_t Parametrage(const ParamDiffusion* param, int64_t code);
  void ChgtFreq(float fs);
  // Off the audio thread, one caller at a time, before the rate change to fs: tanks whose touched
  // end reaches as far back as the room does at fs, when the current ones do not. 0, or 1 when the
  // memory cannot be had (the first blocks at fs then touch the rest of the end themselves).
  int64_t Reserve(float fs);
  void Fin();
  // Empties the lines and the filters: no tail of what was played before.
  void ReStart() { Efface(); }

  // Computes the built-in configuration for the current rate when the type asks for it.
  void InitDefautDiffusion();
  void InitPrePasseTout(int64_t i, float gain, float tempsCourtMs, float tempsMs);
  void InitPreSortie(int64_t i, float gain, float tempsMs);
  void InitPasseTout(int64_t reservoir, int64_t i, float gain, float tempsCourtMs, float tempsLongMs);
  void InitSortie(int64_t reservoir, int64_t i, float gain, float tempsMs);
  void CalculFiltreRetour(float a, float b);

  // One block from the mono input into both outputs.
  void GestionDiffusion(const float* in);

  BufferAudio* GetAdrOutput(int64_t code, int64_t voix);
  void LibereAdrOutput(int64_t code, int64_t voix);
  int64_t OnOff() const { return m_actif ? 1 : 0; }

  // Read-outs of the configuration.
  bool Configure() const { return m_configure; }
  const FiltreCouleur& Couleur() const { return m_couleur; }
  const Section& SectionReservoir(int64_t reservoir, int64_t i) const { return m_reservoirs[reservoir].Sections[i]; }
  const Prise& SortieReservoir(int64_t reservoir, int64_t i) const { return m_reservoirs[reservoir].Sorties[i]; }
  int64_t LongueurRetour(int64_t reservoir) const { return m_reservoirs[reservoir].LongueurRetour; }
  const Prise& PrisePre(int64_t i) const { return m_prisesPre[i]; }
  int64_t LongueurSortiePre() const { return m_longueurSortiePre; }
  float GainBoucle() const { return m_g; }
  // How far back the configured room reaches, in samples.
  int64_t Portee() const { return m_portee; }

 private:
  // Both tanks, one after the other, and how far back from each tank's end they hold silence or
  // what was written since they were last silent.
  struct MemoireReservoirs {
    float* Lignes = nullptr;
    int64_t Portee = 0;
    ~MemoireReservoirs() { delete[] Lignes; }
  };

  struct Reservoir {
    float* Ligne = nullptr;
    Section Sections[kSectionsMax];
    int64_t NbSections = 0;
    Prise Sorties[kSortiesMax];
    int64_t NbSorties = 0;
    int64_t LongueurRetour = 0;
    float f1 = 0.0f;  // damping filter's previous outputs
    float f2 = 0.0f;
  };

  void CalculConfiguration();
  void CalculFiltreCouleur();
  int64_t Longueur(float tempsMs, int64_t tailleLigne) const;
  static int64_t PorteePour(float fs);
  static bool Alloue(MemoireReservoirs& memoire, float fs);
  void Adopte(MemoireReservoirs& memoire);
  void Efface();
  void EffaceReservoirs();
  void EtendFinSilencieuse();
  float TraiteReservoir(Reservoir& r, float entree);

  int64_t m_tailleBloc = Moteur::kTailleBloc;
  float m_fs = 44100.0f;
  float m_echParMs = 44.1f;
  CSortie m_sortieGauche;
  CSortie m_sortieDroite;
  bool m_actif = false;
  bool m_aEffacer = false;
  int64_t m_utilisations = 0;

  MemoireReservoirs m_memoire;
  PassageMemoire<MemoireReservoirs> m_passage;  // made ready by Reserve, taken at a silence
  int64_t m_porteeReservee = 0;  // the furthest reach made ready so far (Reserve's side only)
  int64_t m_portee = 0;          // of the configured room
  // Since the tanks were last silent: how far the write position moved (at most a tank), and the
  // furthest reach they were run with, so a silence clears what was written and no more.
  int64_t m_ecritesDepuisSilence = 0;
  int64_t m_porteeEcrite = 0;
  Reservoir m_reservoirs[kNbReservoirs];
  int64_t m_ecriture = 0;
  float* m_pre = nullptr;
  int64_t m_ecriturePre = 0;
  Prise m_prisesPre[kPrisesPre];
  int64_t m_longueurSortiePre = 0;

  float m_deuxA = 0.0f;  // damping: 2a, a^2 and the loop gain g
  float m_aCarre = 0.0f;
  float m_g = 0.0f;

  FiltreCouleur m_couleur;
  float m_s1 = 0.0f, m_s2 = 0.0f, m_y1 = 0.0f, m_y2 = 0.0f;

  int64_t m_type = 0;
  bool m_configure = false;
};
