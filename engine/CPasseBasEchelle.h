#pragma once
// One voice of the four-pole transistor-ladder low-pass: four bilinear one-pole stages closed by a
// global feedback k (0..4), run as one fourth-order recursion in double precision. Around it: the
// resonance glide, a limiter driven by a peak follower of the output, a cutoff ceiling that falls
// as k rises, the tolerance bands that choose between block-rate and per-sample cutoff updates,
// and the noise kick that starts self-oscillation at the top of the resonance range.

#include <cstdint>

#include "engine/ContexteFiltre.h"

class CPasseBasEchelle {
 public:
  static constexpr float kFacteurResonance = 0.2f;   // k per unit of the resonance setting
  static constexpr float kResonanceMax = 4.0f;
  static constexpr float kSeuilKick = 3.99f;          // k above which the ladder is kicked
  static constexpr float kSeuilSilenceKick = 0.001f;  // peak follower below which a rise kicks
  static constexpr float kPeriodeKickSansFrequence = 100.0f;
  static constexpr float kPeriodesKick = 3.0f;        // periods of the cutoff filled with noise
  static constexpr float kArrondiKick = 0.1f;
  static constexpr float kGainSortie = 2.0f;

  // k target from the resonance setting (0..20).
  static float ResonanceCible(float resonance);

  // A k target rising to the top of the range: remembers the period of the cutoff and, when the
  // voice is quiet, arms the kick for the next blocks.
  void ArmeKick(float frequence, const ContexteFiltre& contexte, int64_t tailleBloc);

  // A fresh start of the voice at `coupure` (base cutoff with its FM applied).
  void Redemarre(float coupure, float kCible, const ContexteFiltre& contexte, int64_t tailleBloc);

  // The recursion's values of a voice, copied out of the object for a block so that they stay in
  // registers.
  struct Etat {
    double k;
    double x0, x1, x2, x3;
    double y0, y1, y2, y3;
    float crete, correction, limiteur;
  };

  // One voice's block as FiltreVoix takes it.
  struct BlocVoix {
    CPasseBasEchelle* echelle;
    const float* entree;
    float* tangentes;  // each sample's cutoff tangent, or while `glisse` the modulation's exponentials
    float kCible;
    float* sortie;
    float base;   // base cutoff
    bool glisse;  // the cutoff glides sample by sample towards base times the exponentials
  };

  // What a voice does on its own ahead of the recursion of a block: the kick noise into `entree`
  // (n samples), and either the tangent of the block's cutoff or the exponentials of the
  // modulation into `tangentes` (n values). `fm` is the filter's FM buffer, read at element 0
  // only when `fmLente`; `base` is the voice's base cutoff.
  BlocVoix PrepareBloc(float* entree, float* fm, bool fmLente, float base, float kCible, float* tangentes,
                       float* sortie, int64_t n, ContexteFiltre& contexte);

  // The cutoff glides and recursions of every given voice over n samples, several voices at a time
  // side by side (the voices are independent; each one's values are what it would compute alone).
  static void FiltreVoix(const BlocVoix* voix, int64_t nbVoix, int64_t n, const ContexteFiltre& contexte);

  // One voice alone: PrepareBloc then FiltreVoix. `tangentes` holds n values of work space.
  void FiltreBloc(float* entree, float* fm, bool fmLente, float base, float kCible, float* tangentes, float* sortie,
                  int64_t n, ContexteFiltre& contexte);

  // Clears recursion values too small to matter before they turn denormal.
  void EffaceEtatsInfimes();

  // Read-outs for tests and the filter shell.
  float Crete() const { return m_crete; }
  float Kick() const { return m_kick; }
  double Resonance() const { return m_k; }
  double Coupure() const { return m_coupure; }

 private:
  static constexpr int kOrdre = 4;

  float Plafond(const ContexteFiltre& contexte) const;
  static float Borne(float coupure, float plafond);
  void AjouteKick(float* entree, int64_t n, ContexteFiltre& contexte);
  Etat Charge() const;
  void Range(const Etat& e);
  static void GlisseCoupures(const BlocVoix* voix, int64_t nbVoix, int64_t n, const ContexteFiltre& contexte);

  double m_k = 0.0;                    // working resonance
  double m_coupure = 0.0;              // current cutoff in Hz
  double m_x[kOrdre] = {};
  double m_y[kOrdre] = {};
  float m_crete = 1.0f;       // peak follower
  float m_correction = 1.0f;  // resonance correction
  float m_limiteur = 1.0f;    // limiter factor
  float m_kick = 0.0f;        // blocks of noise still to inject
  float m_periodeKick = 0.0f;
};
