/*
 * Checks an amplifier whose gain is the sum of two modulations, each scaled by its depth and read
 * either as a linear factor or on a decibel scale. The bench gives every voice the same audio
 * block, takes its output and starts it; modulations stay unbound until Module is called, so a
 * test can look at the closed state first. Regle sets levels, depths and modes, and Rend collects
 * the output of voice 0 alone. The last tests cover voice states, the voice count and failing
 * allocations.
 */
#include "engine/CVca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/EchecAllocation.h"
#include "support/SourceBloc.h"

namespace c_vca_test {

constexpr int64_t kBloc = Moteur::kTailleBloc;
constexpr int64_t kHistorique = 12;

// One sounding voice with audio on input 1 and its output taken; modulation inputs bound on demand.
struct Banc {
  explicit Banc(float fs = 44100.0f, int64_t nbVoix = 1) : audio(false), mod1(false), mod2(false) {
    p.NbVoix = nbVoix;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    EXPECT_EQ(vca.Init(&p, CVca::kModeInit, fs), 0);
    for (int64_t v = 0; v < nbVoix; ++v) {
      vca.SetAdrBufferInput(CVca::kEntreeAudio1, &audio.descripteur, v);
      // Index 2 is the output. The pointers are kept in voice order, so sorties[v] belongs to
      // voice v.
      sorties.push_back(vca.GetAdrOutput(2, v));
      Etat(v, Moteur::kVoixActive);
    }
    audio.Remplit(1.0f);
  }

  void Etat(int64_t voix, int64_t etat) {
    p.NumVoix = voix;
    p.EtatVoix = etat;
    vca.Parametrage(&p, CVca::kCodeEtatVoix);
  }
  // The second audio level is fixed at 0, so results depend on input 1 alone.
  void Regle(float audio1, float profondeur1, int64_t mode1, float profondeur2, int64_t mode2) {
    p.NiveauAudio1 = audio1;
    p.NiveauAudio2 = 0.0f;
    p.NiveauModulation1 = profondeur1;
    p.NiveauModulation2 = profondeur2;
    p.ModeModulation1 = mode1;
    p.ModeModulation2 = mode2;
    vca.Parametrage(&p, CVca::kCodeReglages);
  }
  void Module(int64_t voix = 0) {
    vca.SetAdrBufferInput(CVca::kEntreeModulation1, &mod1.descripteur, voix);
    vca.SetAdrBufferInput(CVca::kEntreeModulation2, &mod2.descripteur, voix);
  }
  std::vector<float> Rend(int64_t blocs) {
    std::vector<float> sortie;
    for (int64_t b = 0; b < blocs; ++b) {
      vca.GestionVca();
      sortie.insert(sortie.end(), sorties[0]->Donnees, sorties[0]->Donnees + kBloc);
    }
    return sortie;
  }

  ParamVca p;
  CVca vca;
  SourceBloc audio, mod1, mod2;
  std::vector<BufferAudio*> sorties;
};

TEST(CVca, ClosedWithoutModulation) {
  Banc banc;
  banc.Regle(1.0f, 1.0f, CVca::kModeLineaire, 1.0f, CVca::kModeExponentiel);
  for (float x : banc.Rend(2)) EXPECT_EQ(x, 0.0f);  // no modulation bound
  banc.Module();
  banc.mod1.Remplit(1.0f);
  banc.mod2.Remplit(1.0f);
  banc.Regle(1.0f, 0.0f, CVca::kModeLineaire, 0.0f, CVca::kModeExponentiel);
  // A depth of 0 must remove the exponential part entirely, not just leave its floor of 1e-8.
  for (float x : banc.Rend(2)) EXPECT_EQ(x, 0.0f);  // depths 0
}

TEST(CVca, LinearModulationFollowsTheInputSampleBySample) {
  Banc banc;
  banc.Module();
  banc.Regle(0.5f, 0.8f, CVca::kModeLineaire, 0.0f, CVca::kModeExponentiel);
  for (int64_t j = 0; j < kBloc; ++j) {
    banc.audio.Bloc()[j] = std::sin(0.3f * static_cast<float>(j));
    banc.mod1.Bloc()[j] = static_cast<float>(j) / kBloc;
  }
  const std::vector<float> sortie = banc.Rend(1);
  // No smoothing applies in linear mode: each sample is the audio times 0.5 * 0.8 times the
  // modulation at the same index.
  for (int64_t j = 0; j < kBloc; ++j)
    EXPECT_FLOAT_EQ(sortie[static_cast<size_t>(j)], banc.audio.Bloc()[j] * 0.5f * 0.8f * banc.mod1.Bloc()[j]);
}

TEST(CVca, ExponentialModulationRisesFromMinus160DecibelsWithOneMillisecond) {
  for (float fs : {44100.0f, 96000.0f}) {
    Banc banc(44100.0f);
    banc.vca.ChgtFreq(fs);
    banc.Module();
    banc.Regle(1.0f, 0.0f, CVca::kModeLineaire, 1.0f, CVca::kModeExponentiel);
    banc.mod2.Remplit(0.0f);
    // fs / kBloc / 10 blocks last about 0.1 s, or 100 time constants, so the gain has settled.
    const std::vector<float> repos = banc.Rend(static_cast<int64_t>(fs / kBloc / 10));
    // In exponential mode the gain is 10^(8 * (m - 1)), so a modulation of 0 gives 1e-8, which is
    // -160 dB.
    EXPECT_NEAR(repos.back(), 1e-8f, 1e-12f);
    banc.mod2.Remplit(1.0f);
    const std::vector<float> montee = banc.Rend(static_cast<int64_t>(fs / kBloc / 10));
    const auto milli = static_cast<size_t>(fs / 1000.0f);
    // One millisecond is 44 samples at 44.1 kHz and 96 at 96 kHz. By then the gain has covered
    // 0.632 of its rise, at the rate set by ChgtFreq and not the one given to Init.
    EXPECT_NEAR(montee[milli - 1], 1.0 - std::exp(-1.0), 0.01) << fs;
    EXPECT_NEAR(montee.back(), 1.0f, 1e-5f) << fs;
  }
}

TEST(CVca, ExponentialGainIsTwentyDecibelsPerEighthWithinItsExponentRange) {
  struct Cas {
    float modulation;
    double gain;
  };
  // For 0.875 the exponent is 8 * -0.125 = -1, a gain of 0.1. It is held between -30 and 8: 2.0
  // lands exactly on the upper limit, 100 is cut to it, and both -100 and NaN end at the lower
  // one.
  const Cas cas[] = {{1.0f, 1.0},    {0.875f, 0.1},  {0.5f, 1e-4},   {1.125f, 10.0}, {0.3f, std::pow(10.0, -5.6)},
                     {2.0f, 1e8},    {100.0f, 1e8},  {-100.0f, 1e-30}, {std::numeric_limits<float>::quiet_NaN(), 1e-30}};
  for (const Cas& c : cas) {
    Banc banc;
    banc.Module();
    banc.Regle(1.0f, 0.0f, CVca::kModeLineaire, 1.0f, CVca::kModeExponentiel);
    banc.mod2.Remplit(c.modulation);
    const std::vector<float> sortie = banc.Rend(400);
    ASSERT_TRUE(std::isfinite(sortie.back())) << c.modulation;
    // Compares the ratio, since an absolute tolerance would accept anything near 1e-30.
    EXPECT_NEAR(sortie.back() / c.gain, 1.0, 5e-6) << c.modulation;
  }
}

TEST(CVca, BothModulationsAddTheirGains) {
  Banc banc;
  banc.Module();
  banc.mod1.Remplit(0.5f);
  banc.mod2.Remplit(1.0f);
  banc.Regle(1.0f, 1.0f, CVca::kModeLineaire, 1.0f, CVca::kModeExponentiel);
  // The linear part gives 0.5 and the exponential part at 1.0 gives 1, so the signal is raised to
  // 1.5 rather than multiplied down to 0.5.
  EXPECT_NEAR(banc.Rend(100).back(), 1.5f, 1e-5f);
}

TEST(CVca, SharedModulationIsReadFromVoiceZero) {
  Banc banc(44100.0f, 2);
  SourceBloc commune(true, true);
  commune.Remplit(0.25f);
  banc.vca.SetAdrBufferInput(CVca::kEntreeModulation1, &commune.descripteur, 0);
  banc.vca.SetAdrBufferInput(CVca::kEntreeModulation1, &commune.descripteur, 1);
  banc.Regle(1.0f, 1.0f, CVca::kModeLineaire, 0.0f, CVca::kModeExponentiel);
  banc.vca.GestionVca();
  // Read on voice 1, where the shared block must give the same 0.25 as on voice 0.
  EXPECT_EQ(banc.sorties[1]->Donnees[0], 0.25f);
}

TEST(CVca, ActiveOnlyWithAnInputAndAnOutput) {
  ParamVca p;
  p.NbVoix = 1;
  p.TailleBloc = kBloc;
  p.TailleHistorique = kHistorique;
  CVca vca;
  ASSERT_EQ(vca.Init(&p, CVca::kModeInit, 44100.0f), 0);
  BufferAudio* sortie = vca.GetAdrOutput(2, 0);
  // An output alone does not make the module active, and a modulation is not required: binding the
  // second audio input is enough below.
  EXPECT_EQ(vca.OnOff(), 0);
  SourceBloc audio;
  vca.SetAdrBufferInput(CVca::kEntreeAudio2, &audio.descripteur, 0);
  EXPECT_EQ(vca.OnOff(), 1);
  vca.LibereAdrInput(CVca::kEntreeAudio2, 0);
  EXPECT_EQ(vca.OnOff(), 0);
  vca.GestionVca();
  for (int64_t j = 0; j < kBloc; ++j) EXPECT_EQ(sortie->Donnees[j], 0.0f);
}

TEST(CVca, VoiceThatStopsSoundingIsSilencedOnce) {
  Banc banc;
  banc.Module();
  banc.mod1.Remplit(1.0f);
  banc.Regle(1.0f, 1.0f, CVca::kModeLineaire, 0.0f, CVca::kModeExponentiel);
  banc.Rend(2);
  EXPECT_EQ(banc.sorties[0]->Donnees[0], 1.0f);
  banc.Etat(5, Moteur::kVoixInactive);  // beyond the count: the last voice, here voice 0
  banc.Rend(1);
  // Negative indices reach the 12 history samples kept before the block, which must be cleared
  // along with it.
  for (int64_t j = -kHistorique; j < kBloc; ++j) EXPECT_EQ(banc.sorties[0]->Donnees[j], 0.0f);
}

TEST(CVca, VoiceCountIsCappedAndADropSilencesTheVoicesLeft) {
  Banc banc(44100.0f, 3);
  for (int64_t v = 0; v < 3; ++v) banc.Module(v);
  banc.mod1.Remplit(1.0f);
  banc.Regle(1.0f, 1.0f, CVca::kModeLineaire, 0.0f, CVca::kModeExponentiel);
  banc.Rend(2);
  ASSERT_EQ(banc.sorties[2]->Donnees[0], 1.0f);
  banc.p.NbVoix = 2;
  banc.vca.Parametrage(&banc.p, CVca::kCodeNbVoix);
  // Voice 2 is silenced by the change of count itself, history included, as no pass runs in
  // between; voice 1 keeps its last block.
  for (int64_t j = -kHistorique; j < kBloc; ++j) EXPECT_EQ(banc.sorties[2]->Donnees[j], 0.0f);
  EXPECT_EQ(banc.sorties[1]->Donnees[0], 1.0f);
  banc.p.NbVoix = 40;
  banc.vca.Parametrage(&banc.p, CVca::kCodeNbVoix);
  EXPECT_EQ(banc.vca.NbVoix(), 32);
}

TEST(CVca, InitFailsCleanlyWhenAnAllocationFails) {
  // Each turn makes a later allocation fail. The loop ends at the first rank that Init never
  // reaches, so it covers every allocation in Init without knowing their number.
  for (int64_t rang = 0;; ++rang) {
    ParamVca p;
    p.NbVoix = 2;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    CVca vca;
    // Created after p and vca so that only what Init allocates is counted before the result is
    // known.
    EchecAllocation echec(rang);
    const int64_t resultat = vca.Init(&p, CVca::kModeInit, 44100.0f);
    if (!echec.Declenche()) {
      EXPECT_EQ(resultat, 0);
      break;
    }
    EXPECT_EQ(resultat, 1) << rang;
    // After a failed Init the output must be null, so a caller cannot be handed a half-built
    // buffer.
    EXPECT_EQ(vca.GetAdrOutput(2, 0), nullptr);
  }
}

}  // namespace c_vca_test
