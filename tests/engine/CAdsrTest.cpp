/*
 * Drives the CAdsr envelope block by block and checks its levels, stage order and timing. Banc
 * wires one gate source per voice into the envelope and takes each voice's output; Regle() sends
 * settings, and Rend() fills voice 0's gate, runs one GestionAdsr() per block and collects samples
 * and stages. The order counts: the gate is filled before the block is run, and a voice reads as
 * idle until one of its outputs is taken.
 */
#include "engine/CAdsr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/EchecAllocation.h"
#include "support/SourceBloc.h"

namespace c_adsr_test {

constexpr int64_t kBloc = Moteur::kTailleBloc;
// Samples kept before each block, read as Donnees[-12] to Donnees[-1].
constexpr int64_t kHistorique = 12;

struct Reglages {
  float attaque = 10.0f;
  float decroissance = 50.0f;
  float maintien = 0.5f;
  float relachement = 100.0f;
  float slop = 0.0f;
  float niveauAttaque = 1.0f;
};

// An envelope with its output taken and one gate source per voice.
struct Banc {
  explicit Banc(int64_t voix = 1, float fs = 44100.0f) : nbVoix(voix) {
    p.NbVoix = voix;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    // EXPECT rather than ASSERT, which cannot be used in a constructor.
    EXPECT_EQ(env.Init(&p, CAdsr::kModeInit, fs), 0);
    for (int64_t v = 0; v < voix; ++v) {
      // Held by unique_ptr so that the descriptor addresses given to the envelope stay valid when
      // the vector grows.
      portes.push_back(std::make_unique<SourceBloc>(true));
      env.SetAdrBufferInput(&portes.back()->descripteur, v);
      sorties.push_back(env.GetAdrOutput(CAdsr::kTypeSortie, v));
    }
  }

  void Regle(const Reglages& r) {
    p.Attaque = r.attaque;
    p.Decroissance = r.decroissance;
    p.Maintien = r.maintien;
    p.Relachement = r.relachement;
    p.TempsSlop = r.slop;
    p.NiveauAttaque = r.niveauAttaque;
    env.Parametrage(&p, CAdsr::kCodeReglages);
  }

  // Renders `blocs` blocks with voice 0's gate at `porte`; returns voice 0's output.
  std::vector<float> Rend(float porte, int64_t blocs, std::vector<int64_t>* etapes = nullptr) {
    std::vector<float> sortie;
    for (int64_t b = 0; b < blocs; ++b) {
      portes[0]->Remplit(porte);
      env.GestionAdsr();
      // Copied at once, because the next block overwrites the same buffer.
      sortie.insert(sortie.end(), sorties[0]->Donnees, sorties[0]->Donnees + kBloc);
      if (etapes) etapes->push_back(env.SortieEtat(0));
    }
    return sortie;
  }

  int64_t nbVoix;
  ParamAdsr p;
  CAdsr env;
  std::vector<std::unique_ptr<SourceBloc>> portes;
  std::vector<BufferAudio*> sorties;
};

size_t PremierIndex(const std::vector<float>& s, float valeur) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == valeur) return i;
  // No match gives the size, so a caller must check it before using it as an index.
  return s.size();
}

// Samples of an attack to its peak: the approach to 1.5 with a time constant of 1.5 x the attack
// ends 0.001 below 1.
double DureeAttaqueMs(double attaqueMs) { return 1.5 * attaqueMs * std::log(1.5 / (1.5 - 0.999)); }

TEST(CAdsr, AttackPeaksAtItsComputedTimeAlsoAfterALateRateChange) {
  for (float fs : {44100.0f, 48000.0f, 96000.0f}) {
    Banc banc(1, 44100.0f);
    Reglages r;
    r.attaque = 100.0f;
    banc.Regle(r);
    banc.env.ChgtFreq(fs);  // after the settings: the times must follow the new rate
    // For 100 ms the expected peak is 150 * ln(1.5 / 0.501) = 164.5 ms, well inside the 300 ms
    // rendered.
    const std::vector<float> sortie = banc.Rend(1.0f, static_cast<int64_t>(0.3 * fs / kBloc));
    const double picMs = static_cast<double>(PremierIndex(sortie, 1.0f)) * 1000.0 / fs;
    EXPECT_NEAR(picMs, DureeAttaqueMs(100.0), 2.0) << fs;
  }
}

TEST(CAdsr, ShortestTimesAreThreeTenthsOfAMillisecondAndTenForTheRelease) {
  Banc banc;
  Reglages r;
  r.attaque = 0.0f;
  r.relachement = 0.0f;
  // Full sustain keeps the level at 1, so the release below starts from there.
  r.maintien = 1.0f;
  banc.Regle(r);
  // The 0.3 ms floor applies to the time constant: 13.23 samples * 1.0966 = 14.5, so the peak is
  // due at index 15, give or take one.
  const std::vector<float> attaque = banc.Rend(1.0f, 2);
  EXPECT_NEAR(static_cast<double>(PremierIndex(attaque, 1.0f)), std::ceil(0.3 * 44.1 * std::log(1.5 / 0.501)), 1.0);
  const std::vector<float> relache = banc.Rend(0.0f, 20);
  // From 1 toward -0.1 with 10 ms: after 441 samples 1.1/e - 0.1.
  EXPECT_NEAR(relache[440], 1.1 * std::exp(-1.0) - 0.1, 1e-3);
}

TEST(CAdsr, StagesFollowTheGateThroughEveryStep) {
  Banc banc;
  Reglages r;
  r.attaque = 2.0f;
  r.slop = 5.0f;
  r.niveauAttaque = 0.7f;
  r.decroissance = 10.0f;
  r.maintien = 0.4f;
  r.relachement = 20.0f;
  banc.Regle(r);
  std::vector<int64_t> etapes;
  banc.Rend(0.0f, 1, &etapes);
  banc.Rend(1.0f, 1, &etapes);
  // 60 blocks of 44 samples are about 60 ms, enough for the attack, the 5 ms slop and the 10 ms
  // decay to settle; the next 80 blocks cover the 20 ms release.
  const std::vector<float> haut = banc.Rend(1.0f, 60, &etapes);
  banc.Rend(0.0f, 80, &etapes);
  // Attack, second attack stage, decay, sustain, release and idle, in this order.
  std::vector<int64_t> ordre;
  // Keeps one entry per run of equal stages. Only neighbours are compared, so idle can appear both
  // first and last.
  for (int64_t e : etapes)
    if (ordre.empty() || ordre.back() != e) ordre.push_back(e);
  EXPECT_EQ(ordre, (std::vector<int64_t>{CAdsr::kRepos, CAdsr::kAttaque, CAdsr::kSecondeAttaque,
                                         CAdsr::kDecroissance, CAdsr::kMaintien, CAdsr::kRelachement,
                                         CAdsr::kRepos}));
  EXPECT_FLOAT_EQ(*std::max_element(haut.begin(), haut.end()), 1.0f);
  EXPECT_NEAR(haut.back(), 0.4f, 1e-6);
  EXPECT_EQ(banc.sorties[0]->Donnees[kBloc - 1], 0.0f);
}

TEST(CAdsr, GateHasHysteresisBetweenOneTenthAndFourTenths) {
  struct Pas {
    float porte;
    int64_t etape;
  };
  // From idle, 0.3 does nothing and 0.5 attacks; once on, 0.2 holds and 0.05, under 0.1, releases.
  // The final 0.3 does not retrigger.
  const Pas pas[] = {{0.0f, CAdsr::kRepos},  {0.3f, CAdsr::kRepos},       {0.5f, CAdsr::kAttaque},
                     {0.2f, CAdsr::kAttaque}, {0.05f, CAdsr::kRelachement}, {0.3f, CAdsr::kRelachement}};
  Banc banc;
  Reglages r;
  // One-second times keep a stage from ending by itself during the six blocks.
  r.attaque = 1000.0f;
  r.relachement = 1000.0f;
  banc.Regle(r);
  for (const Pas& p : pas) {
    std::vector<int64_t> etapes;
    banc.Rend(p.porte, 1, &etapes);
    EXPECT_EQ(etapes.back(), p.etape) << "gate " << p.porte;
  }
}

TEST(CAdsr, NewGateDuringReleaseRestartsTheAttackFromTheCurrentValue) {
  Banc banc;
  Reglages r;
  r.relachement = 200.0f;
  banc.Regle(r);
  banc.Rend(1.0f, 60);
  // About 10 ms of a 200 ms release, so the level is still well up; an attack restarted from 0
  // would begin below it and fail the first check.
  const std::vector<float> relache = banc.Rend(0.0f, 10);
  const std::vector<float> reprise = banc.Rend(1.0f, 1);
  EXPECT_GT(reprise[0], relache.back());
  EXPECT_GT(relache.back(), 0.2f);
}

TEST(CAdsr, FullSustainHoldsExactlyOneUntilTheGateFalls) {
  Banc banc;
  Reglages r;
  r.maintien = 1.0f;
  r.decroissance = 0.0f;
  banc.Regle(r);
  const std::vector<float> sortie = banc.Rend(1.0f, 100);
  const size_t pic = PremierIndex(sortie, 1.0f);
  // Without this, a peak that was never reached would give an empty loop and a pass.
  ASSERT_LT(pic, sortie.size());
  for (size_t i = pic; i < sortie.size(); ++i) ASSERT_EQ(sortie[i], 1.0f) << i;
}

TEST(CAdsr, SustainGlidesToItsLevelAndEndsExactlyOnIt) {
  // A glide to 0 could pass through subnormal values, and 0.99999994 is the largest float below 1,
  // so an exact landing is hardest there.
  for (float maintien : {0.0f, 0.99999994f, 0.3f}) {
    Banc banc;
    Reglages r;
    r.maintien = maintien;
    r.decroissance = 5.0f;
    banc.Regle(r);
    const std::vector<float> sortie = banc.Rend(1.0f, 200);
    for (float x : sortie) ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL);
    EXPECT_EQ(sortie.back(), maintien) << maintien;
    EXPECT_EQ(banc.env.SortieNiveauAdsr(0), maintien) << maintien;
  }
}

TEST(CAdsr, SustainChangeGlidesWithTwoMillisecondsAtEveryRate) {
  for (float fs : {44100.0f, 96000.0f}) {
    Banc banc(1, 44100.0f);
    Reglages r;
    r.maintien = 0.2f;
    banc.Regle(r);
    banc.env.ChgtFreq(fs);
    // One second at the new rate, so the level has settled on 0.2 before the change.
    banc.Rend(1.0f, static_cast<int64_t>(fs / kBloc));
    r.maintien = 0.8f;
    banc.Regle(r);
    const std::vector<float> sortie = banc.Rend(1.0f, 20);
    // 88 samples at 44.1 kHz and 192 at 96 kHz; the level due there is 0.8 - 0.6 / e = 0.579.
    const auto constante = static_cast<size_t>(0.002 * fs);
    // One time constant after the change: 1 - 1/e of the way.
    EXPECT_NEAR(sortie[constante - 1], 0.8 - 0.6 * std::exp(-1.0), 0.002) << fs;
  }
}

TEST(CAdsr, ReleaseEndsIdleAtMostOneBlockAfterReachingTheFloor) {
  Banc banc;
  Reglages r;
  r.relachement = 10.0f;
  banc.Regle(r);
  banc.Rend(1.0f, 40);
  std::vector<int64_t> etapes;
  const std::vector<float> sortie = banc.Rend(0.0f, 40, &etapes);
  const size_t plancher = PremierIndex(sortie, 0.0f);
  ASSERT_LT(plancher, sortie.size());
  const size_t blocRepos = static_cast<size_t>(std::find(etapes.begin(), etapes.end(), CAdsr::kRepos) - etapes.begin());
  // The stage is noted after each block: a floor first met at sample 1000, in block 22, must read
  // idle after block 23.
  EXPECT_EQ(blocRepos, plancher / kBloc + 1);
  for (size_t i = plancher; i < sortie.size(); ++i) ASSERT_EQ(sortie[i], 0.0f);
}

TEST(CAdsr, StageReadsIdleWhileNoOutputIsTaken) {
  ParamAdsr p;
  p.NbVoix = 2;
  p.TailleBloc = kBloc;
  p.TailleHistorique = kHistorique;
  CAdsr env;
  ASSERT_EQ(env.Init(&p, CAdsr::kModeInit, 44100.0f), 0);
  env.NoteOn(1);
  // The note is remembered although no output is in use; taking the second output below reveals
  // the attack.
  EXPECT_EQ(env.SortieEtat(1), CAdsr::kRepos);
  EXPECT_EQ(env.OnOff(), 0);
  EXPECT_NE(env.GetAdrOutput(CAdsr::kTypeSortieBis, 1), nullptr);
  EXPECT_EQ(env.GetAdrOutput(3, 1), nullptr);
  EXPECT_EQ(env.SortieEtat(1), CAdsr::kAttaque);
}

TEST(CAdsr, OutputFallingOutOfUseStartsTheNextCableFromSilence) {
  Banc banc;
  banc.Regle(Reglages{});
  banc.Rend(1.0f, 300);
  ASSERT_EQ(banc.env.SortieNiveauAdsr(0), 0.5f);
  banc.env.LibereAdrOutput(CAdsr::kTypeSortie, 0);
  banc.env.GestionAdsr();
  EXPECT_EQ(banc.env.SortieNiveauAdsr(0), 0.0f);
  banc.sorties[0] = banc.env.GetAdrOutput(CAdsr::kTypeSortie, 0);
  EXPECT_EQ(banc.env.SortieEtat(0), CAdsr::kRepos);
  // The history is checked too, since a leftover there would reach whatever reads behind the block
  // start.
  for (int64_t j = -kHistorique; j < kBloc; ++j) ASSERT_EQ(banc.sorties[0]->Donnees[j], 0.0f);
  // The gate is still high, but its memory was cleared: it starts a fresh attack from 0.
  const std::vector<float> sortie = banc.Rend(1.0f, 1);
  EXPECT_GT(sortie[0], 0.0f);
  EXPECT_LT(sortie[0], 0.01f);
}

TEST(CAdsr, StopCodeForcesIdleAndFillsTheFloorOnce) {
  Banc banc(2);
  banc.Regle(Reglages{});
  banc.Rend(1.0f, 20);
  banc.p.NumVoix = 7;  // beyond the count: the last voice
  banc.env.Parametrage(&banc.p, CAdsr::kCodeArretVoix);
  banc.p.NumVoix = -1;  // below 0: voice 0
  banc.env.Parametrage(&banc.p, CAdsr::kCodeArretVoix);
  EXPECT_EQ(banc.env.SortieEtat(0), CAdsr::kRepos);
  // The gate is high, yet this block must be all zeros: the stop wins over the gate here.
  const std::vector<float> sortie = banc.Rend(1.0f, 1);
  for (float x : sortie) EXPECT_EQ(x, 0.0f);
}

TEST(CAdsr, VoiceCountIsCappedAndADropSilencesTheVoicesLeft) {
  Banc banc(4);
  banc.Regle(Reglages{});
  for (auto& porte : banc.portes) porte->Remplit(1.0f);
  for (int i = 0; i < 10; ++i) banc.env.GestionAdsr();
  banc.p.NbVoix = 2;
  banc.env.Parametrage(&banc.p, CAdsr::kCodeNbVoix);
  // Voice 3 falls outside the new count of 2, so it must read idle with a cleared block and
  // history, while voice 1 plays on.
  EXPECT_EQ(banc.env.SortieEtat(3), CAdsr::kRepos);
  EXPECT_NE(banc.env.SortieEtat(1), CAdsr::kRepos);
  for (int64_t j = -kHistorique; j < kBloc; ++j) ASSERT_EQ(banc.sorties[3]->Donnees[j], 0.0f);
  banc.p.NbVoix = 40;
  banc.env.Parametrage(&banc.p, CAdsr::kCodeNbVoix);
  EXPECT_EQ(banc.env.NbVoix(), 32);
}

TEST(CAdsr, SharedGateDrivesEveryVoice) {
  Banc banc(2);
  banc.Regle(Reglages{});
  SourceBloc commune(true, true);
  commune.Remplit(1.0f);
  // Replaces the two separate gates set up by Banc with one descriptor.
  banc.env.SetAdrBufferInput(&commune.descripteur, 0);
  banc.env.SetAdrBufferInput(&commune.descripteur, 1);
  banc.env.GestionAdsr();
  EXPECT_EQ(banc.env.SortieEtat(1), CAdsr::kAttaque);
}

TEST(CAdsr, ShortAttackStartsAtThePeakAndRestartedAttackFallsFirst) {
  Banc banc;
  Reglages r;
  r.maintien = 0.5f;
  banc.Regle(r);
  banc.env.NoteOn(0);
  banc.env.MajBufferSortieAttaqueCourte(0);
  EXPECT_EQ(banc.sorties[0]->Donnees[0], 1.0f);
  EXPECT_LT(banc.sorties[0]->Donnees[kBloc - 1], 1.0f);
  EXPECT_EQ(banc.env.SortieEtat(0), CAdsr::kDecroissance);
  // The old level falls to exp(-44 / 8.82) = 0.007 of itself, although the stage already reads
  // attack.
  banc.env.MajBufferSortieDebutAttaque(0);
  // 44 samples at 0.2 ms (8.82 samples) from just under 1.
  EXPECT_LT(banc.sorties[0]->Donnees[kBloc - 1], 0.01f);
  EXPECT_EQ(banc.env.SortieEtat(0), CAdsr::kAttaque);
}

TEST(CAdsr, InitFailsCleanlyWhenTheOutputCannotBeAllocated) {
  ParamAdsr p;
  // A block size of 0 makes the first Init() fail; the second succeeds with the same p because
  // mode 0 does not use these sizes.
  p.TailleBloc = 0;
  CAdsr env;
  EXPECT_EQ(env.Init(&p, CAdsr::kModeInit, 44100.0f), 1);
  EXPECT_EQ(env.GetAdrOutput(CAdsr::kTypeSortie, 0), nullptr);
  // Any other mode takes one voice, 44 samples and 12 of history.
  EXPECT_EQ(env.Init(&p, 0, 44100.0f), 0);
  EXPECT_EQ(env.NbVoix(), 1);
  EXPECT_EQ(env.GetAdrOutput(CAdsr::kTypeSortie, 0)->TailleHistorique, 12);
}

}  // namespace c_adsr_test
