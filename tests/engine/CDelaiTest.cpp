/*
 * Checks a stereo delay by sending impulses through it and reading where, and how strongly, the
 * echoes come back. A test prepares a CDelai with Init, passes it a setting through Parametrage,
 * lets the times settle on silence where they have to move, then runs Traite and looks at the
 * returned channels. The delay keeps its lines and its current times from one call to the next, so
 * the order matters: an impulse sent while a time still glides would echo at a shifting place.
 * Many tests run at 1 kHz, where a millisecond is one sample.
 */
#include "engine/CDelai.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "support/EchecAllocation.h"

namespace c_delai_test {

constexpr int64_t kBloc = 44;

struct Sorties {
  std::vector<float> gauche, droite;
};

// Both feedback values get the same figure. Fields not set here, such as Synchro and Tempo, keep
// their defaults until a test changes them.
ParamDelaiSte Reglage(float tempsGauche, float tempsDroit, float retour, float melange) {
  ParamDelaiSte p;
  p.TempsGauche = tempsGauche;
  p.TempsDroit = tempsDroit;
  p.ValeurDelai1 = retour;
  p.ValeurDelai2 = retour;
  p.Melange = melange;
  return p;
}

// Runs the delay in blocks over the given inputs (stereo form, in place, as the engine does, or
// mono form) and returns what it added to silent channels.
Sorties Traite(CDelai& delai, const std::vector<float>& gauche, const std::vector<float>& droite, bool mono) {
  // The work is done on copies, so the caller's inputs stay as they were for later comparison.
  // Both inputs need the same length: n comes from the left one alone and also bounds the writes
  // to the right one.
  Sorties s{gauche, droite};
  const int64_t n = static_cast<int64_t>(gauche.size());
  std::vector<float> bloc(kBloc);
  for (int64_t debut = 0; debut < n; debut += kBloc) {
    // The last block may be shorter than the others: 1000 samples make 22 blocks of 44 and one of
    // 32.
    const int64_t taille = std::min(kBloc, n - debut);
    float* l = s.gauche.data() + debut;
    float* r = s.droite.data() + debut;
    if (mono) {
      // The mono input is the left channel, and the right input is ignored. It must be saved in
      // bloc before both channels are zeroed, or the delay would be fed silence.
      std::copy_n(l, taille, bloc.data());
      std::fill_n(l, taille, 0.0f);
      std::fill_n(r, taille, 0.0f);
      delai.TraitementMono(bloc.data(), l, r, taille);
    } else {
      delai.TraitementStereo(l, r, l, r, taille);
    }
  }
  return s;
}

std::vector<float> Impulsion(int64_t longueur, int64_t position = 0, float valeur = 1.0f) {
  std::vector<float> x(static_cast<size_t>(longueur), 0.0f);
  // The position has to lie below longueur; nothing checks it.
  x[static_cast<size_t>(position)] = valeur;
  return x;
}

// Index of the first sample after `depuis` whose magnitude exceeds the threshold, or -1.
int64_t PremierEcho(const std::vector<float>& x, int64_t depuis, float seuil = 1e-3f) {
  // Callers start at 1 to step over the impulse they sent at index 0, and at 0 with a zero
  // threshold to demand complete silence.
  for (size_t i = static_cast<size_t>(depuis); i < x.size(); ++i)
    if (std::fabs(x[i]) > seuil) return static_cast<int64_t>(i);
  return -1;
}

// Lets the times glide to their targets on silence.
void Stabilise(CDelai& delai, int64_t echantillons) {
  // The length counts samples, not time, because the glide advances once per sample. The output is
  // dropped; only the state left in the delay matters.
  const std::vector<float> silence(static_cast<size_t>(echantillons), 0.0f);
  Traite(delai, silence, silence, false);
}

// The longest echo at the session's rate, whichever rates came before: the lines made ready for a
// higher rate off the audio thread (Reserve) are taken over by the rate change; a lower rate
// keeps the longer lines. A rate change without them keeps what the lines hold.
TEST(CDelai, TheLongestEchoArrivesOnTimeAfterRateChanges) {
  struct Cas {
    const char* nom;
    std::vector<float> frequences;  // Init at the first, then rate changes
    bool reserve;
    int64_t echo;  // samples from the impulse; read before write, one after the time
  };
  // Three seconds at 192 kHz are 576000 samples, so the echo is due at 576001. The last case
  // expects 132739 instead of the 144001 that 48 kHz would give: without Reserve the lines keep
  // their 44.1 kHz length, and that length limits how far back the read can go.
  const Cas cas[] = {
      {"192 kHz from the start", {192000.0f}, true, 576001},
      {"44.1 then 192 kHz", {44100.0f, 192000.0f}, true, 576001},
      {"44.1 then 96 kHz", {44100.0f, 96000.0f}, true, 288001},
      {"44.1, 192, 48 then 192 kHz", {44100.0f, 192000.0f, 48000.0f, 192000.0f}, true, 576001},
      {"44.1 then 48 kHz unreserved", {44100.0f, 48000.0f}, false, 132741 - 3 + 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    CDelai delai;
    ASSERT_EQ(delai.Init(c.frequences.front()), 0);
    for (size_t i = 1; i < c.frequences.size(); ++i) {
      // Reserve has to come before ChgtFreq, which takes over the lines it made ready.
      if (c.reserve) {
        ASSERT_EQ(delai.Reserve(c.frequences[i]), 0);
      }
      delai.ChgtFreq(c.frequences[i]);
    }
    const float fs = c.frequences.back();
    const ParamDelaiSte p = Reglage(3000.0f, 3000.0f, 0.0f, 1.0f);
    delai.Parametrage(&p, CDelai::kCodeReglage);
    Stabilise(delai, 300000);  // the glide moves by a fixed share per sample
    // This holds in the unreserved case too: the short lines limit the read position, not the time
    // the delay reports.
    EXPECT_NEAR(delai.TempsGaucheActuel(), 3000.0, 1e-6);
    const int64_t longueur = 3 * static_cast<int64_t>(fs) + 100;
    const Sorties s = Traite(delai, Impulsion(longueur), Impulsion(longueur), false);
    EXPECT_EQ(PremierEcho(s.gauche, 1), c.echo);
    EXPECT_EQ(PremierEcho(s.droite, 1), c.echo);
    EXPECT_FLOAT_EQ(s.gauche[static_cast<size_t>(c.echo)], 1.0f);
  }
}

TEST(CDelai, TempoSynchronisedTimesFollowTheTempo) {
  constexpr float kFs = 48000.0f;
  struct Cas {
    int64_t synchro;
    float tempo;
    int64_t ratio;
    float tempsMs;  // plain time
    double attenduMs;
  };
  // At 120 a beat lasts 500 ms. A positive ratio multiplies it and a negative one divides it, so
  // -4 gives 125 ms, while 8 would give 4000 ms and is held at 3000. With a tempo of 0, or Synchro
  // at 0, the plain 700 ms applies.
  const Cas cas[] = {
      {1, 120.0f, 1, 700.0f, 500.0},   {1, 120.0f, -4, 700.0f, 125.0}, {1, 120.0f, 8, 700.0f, 3000.0},
      {1, 100.0f, 3, 700.0f, 1800.0}, {1, 0.0f, 1, 700.0f, 700.0},    {0, 120.0f, 1, 700.0f, 700.0},
  };
  for (const Cas& c : cas) {
    CDelai delai;
    ASSERT_EQ(delai.Init(kFs), 0);
    ParamDelaiSte p = Reglage(c.tempsMs, c.tempsMs, 0.0f, 1.0f);
    p.Synchro = c.synchro;
    p.Tempo = c.tempo;
    p.ValeurSynchro = c.ratio;
    p.ValeurSynchro2 = c.ratio;
    delai.Parametrage(&p, CDelai::kCodeReglage);
    Stabilise(delai, 250000);
    EXPECT_NEAR(delai.TempsGaucheActuel(), c.attenduMs, 1e-3) << c.tempo << " " << c.ratio;
    EXPECT_NEAR(delai.TempsDroitActuel(), c.attenduMs, 1e-3) << c.tempo << " " << c.ratio;
    const int64_t longueur = static_cast<int64_t>(3.1 * kFs);
    const Sorties s = Traite(delai, Impulsion(longueur), Impulsion(longueur), false);
    // The added sample comes from reading before writing: 125 ms at 48 kHz are 6000 samples, so
    // the echo is at 6001.
    const int64_t attendu = static_cast<int64_t>(c.attenduMs * kFs / 1000.0) + 1;
    EXPECT_EQ(PremierEcho(s.gauche, 1), attendu) << c.tempo << " " << c.ratio;
  }
}

TEST(CDelai, LeftAndRightTimesAreIndependent) {
  constexpr float kFs = 48000.0f;
  CDelai delai;
  ASSERT_EQ(delai.Init(kFs), 0);
  ParamDelaiSte p = Reglage(0.0f, 0.0f, 0.0f, 1.0f);
  p.Synchro = 1;
  p.Tempo = 120.0f;
  p.ValeurSynchro = -2;   // 250 ms
  p.ValeurSynchro2 = -8;  // 62.5 ms
  delai.Parametrage(&p, CDelai::kCodeReglage);
  Stabilise(delai, 250000);
  const Sorties s = Traite(delai, Impulsion(20000), Impulsion(20000), false);
  EXPECT_EQ(PremierEcho(s.gauche, 1), 12001);
  EXPECT_EQ(PremierEcho(s.droite, 1), 3001);
}

TEST(CDelai, FullFeedbackIsLoweredSoEchoesDecay) {
  // At 1 kHz the initial 1000 ms time is 1000 samples, with nothing to glide.
  CDelai delai;
  ASSERT_EQ(delai.Init(1000.0f), 0);
  const ParamDelaiSte p = Reglage(1000.0f, 1000.0f, 1.0f, 1.0f);
  delai.Parametrage(&p, CDelai::kCodeReglage);
  const Sorties s = Traite(delai, Impulsion(3500), Impulsion(3500), false);
  // Each pass through the loop takes 1001 samples. The first echo has not yet met the feedback, so
  // it is whole; the next two show that a feedback of 1 acts as 0.99.
  EXPECT_FLOAT_EQ(s.gauche[1001], 1.0f);
  EXPECT_NEAR(s.gauche[2002], 0.99f, 1e-6f);
  EXPECT_NEAR(s.gauche[3003], 0.99f * 0.99f, 1e-6f);
}

TEST(CDelai, MonoFormGivesIdenticalChannelsAndStereoKeepsThemApart) {
  CDelai mono;
  ASSERT_EQ(mono.Init(1000.0f), 0);
  const ParamDelaiSte p = Reglage(1000.0f, 1000.0f, 0.5f, 0.8f);
  mono.Parametrage(&p, CDelai::kCodeReglage);
  const Sorties m = Traite(mono, Impulsion(2500), Impulsion(2500), true);
  EXPECT_EQ(m.gauche, m.droite);
  // The wet level scales what is heard, not what recirculates: 0.8 at the first echo, then 0.8 x
  // 0.5 = 0.4 at the second.
  EXPECT_FLOAT_EQ(m.gauche[1001], 0.8f);
  EXPECT_FLOAT_EQ(m.gauche[2002], 0.4f);

  CDelai stereo;
  ASSERT_EQ(stereo.Init(1000.0f), 0);
  stereo.Parametrage(&p, CDelai::kCodeReglage);
  const Sorties s = Traite(stereo, Impulsion(2500), std::vector<float>(2500, 0.0f), false);
  EXPECT_FLOAT_EQ(s.gauche[1001], 0.8f);
  // A zero threshold catches even the faintest leak from the left channel into the right.
  EXPECT_EQ(PremierEcho(s.droite, 0, 0.0f), -1);
}

TEST(CDelai, ZeroWetLevelPassesTheChannelsButTheLinesKeepRunning) {
  CDelai delai;
  ASSERT_EQ(delai.Init(1000.0f), 0);
  ParamDelaiSte p = Reglage(1000.0f, 1000.0f, 0.5f, 0.0f);
  delai.Parametrage(&p, CDelai::kCodeReglage);
  std::vector<float> gauche = Impulsion(1500, 0, 0.25f);
  const Sorties sec = Traite(delai, gauche, gauche, false);
  // The comparison is exact, although the first echo falls at 1001, inside this run.
  EXPECT_EQ(sec.gauche, gauche);
  p.Melange = 1.0f;
  delai.Parametrage(&p, CDelai::kCodeReglage);
  const std::vector<float> silence(1000, 0.0f);
  const Sorties suite = Traite(delai, silence, silence, false);
  // The second echo (after one feedback pass) of the impulse sent while the level was 0.
  EXPECT_EQ(PremierEcho(suite.gauche, 0), 2002 - 1500);
  EXPECT_FLOAT_EQ(suite.gauche[2002 - 1500], 0.125f);
}

TEST(CDelai, ReStartClearsTheLines) {
  CDelai delai;
  ASSERT_EQ(delai.Init(1000.0f), 0);
  const ParamDelaiSte p = Reglage(1000.0f, 1000.0f, 0.5f, 1.0f);
  delai.Parametrage(&p, CDelai::kCodeReglage);
  // Only 500 samples are played, so the impulse is still waiting in the lines at the restart and
  // would sound at index 501 of the next run.
  Traite(delai, Impulsion(500), Impulsion(500), false);
  delai.ReStart();
  const std::vector<float> silence(3000, 0.0f);
  const Sorties s = Traite(delai, silence, silence, false);
  EXPECT_EQ(PremierEcho(s.gauche, 0, 0.0f), -1);
  EXPECT_EQ(PremierEcho(s.droite, 0, 0.0f), -1);
}

TEST(CDelai, NonFiniteInputsAndTimesDoNotPoisonTheLoop) {
  CDelai delai;
  ASSERT_EQ(delai.Init(1000.0f), 0);
  ParamDelaiSte p = Reglage(1000.0f, 1000.0f, 0.9f, 1.0f);
  delai.Parametrage(&p, CDelai::kCodeReglage);
  std::vector<float> entree = Impulsion(3500, 10, 1.0f);
  entree[0] = std::numeric_limits<float>::quiet_NaN();
  entree[5] = std::numeric_limits<float>::infinity();
  const Sorties s = Traite(delai, entree, entree, false);
  // The check begins after the bad samples at 0 and 5, whose own places in the output are not
  // examined. Their echoes would fall at 1001 and 1006, within the range checked.
  for (size_t i = 11; i < s.gauche.size(); ++i) ASSERT_TRUE(std::isfinite(s.gauche[i])) << i;
  EXPECT_FLOAT_EQ(s.gauche[1011], 1.0f);
  EXPECT_FLOAT_EQ(s.gauche[2012], 0.9f);

  // An undefined time reads the newest sample and leaves the glide able to reach a later time.
  p.TempsGauche = std::numeric_limits<float>::quiet_NaN();
  delai.Parametrage(&p, CDelai::kCodeReglage);
  Stabilise(delai, 250000);
  // If the undefined value entered the glide itself, each later step would stay undefined and the
  // move to 20 ms below could not succeed.
  EXPECT_NEAR(delai.TempsGaucheActuel(), 0.0, 1e-3);
  p.TempsGauche = 20.0f;
  delai.Parametrage(&p, CDelai::kCodeReglage);
  Stabilise(delai, 250000);
  EXPECT_NEAR(delai.TempsGaucheActuel(), 20.0, 1e-3);
}

TEST(CDelai, DecayingEchoesNeverTurnDenormal) {
  CDelai delai;
  ASSERT_EQ(delai.Init(1000.0f), 0);
  ParamDelaiSte p = Reglage(1.0f, 1.0f, 0.5f, 1.0f);
  delai.Parametrage(&p, CDelai::kCodeReglage);
  Stabilise(delai, 250000);
  const Sorties s = Traite(delai, Impulsion(2000), Impulsion(2000), false);
  // With a time of about one sample, an echo returns roughly every two samples at half the level.
  // FLT_MIN is 2^-126, so some 126 halvings reach it well within 2000 samples. The count proves
  // that echoes were really there, and the last sample that they end in exact zero.
  int64_t nonNuls = 0;
  for (size_t i = 1; i < s.gauche.size(); ++i) {
    const float x = std::fabs(s.gauche[i]);
    EXPECT_FALSE(x > 0.0f && x < FLT_MIN) << i;
    nonNuls += x > 0.0f;
  }
  EXPECT_GT(nonNuls, 50);
  EXPECT_EQ(s.gauche.back(), 0.0f);
}

TEST(CDelai, EveryAllocationFailureMakesInitFail) {
  // Each round makes a later allocation fail, until a round in which none does. That round ends at
  // rank 2, so Init makes two allocations, ranks 0 and 1; another one in Init means changing this
  // figure.
  for (int64_t rang = 0;; ++rang) {
    EchecAllocation echec(rang);
    CDelai delai;
    const int64_t resultat = delai.Init(48000.0f);
    if (!echec.Declenche()) {
      EXPECT_EQ(resultat, 0);
      EXPECT_EQ(rang, 2);
      break;
    }
    EXPECT_EQ(resultat, 1) << rang;
    // A failed delay is silent and harmless to call.
    std::vector<float> l(kBloc, 1.0f), r(kBloc, 1.0f);
    delai.TraitementStereo(l.data(), r.data(), l.data(), r.data(), kBloc);
    delai.ReStart();
    delai.Fin();
  }
}

}  // namespace c_delai_test
