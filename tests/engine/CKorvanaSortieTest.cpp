// Output stage and host-facing buffers of the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include "engine/CPlafond.h"
#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"

namespace c_korvana_sortie_test {

using namespace IdsPatch;

// Delay in samples from the external input to the output: the tests compare output sample i with
// input sample i - kLatenceEntree.
constexpr int64_t kLatenceEntree = CKorvana::kLatenceEntree;

// A reproducible, non-periodic test signal in -0.5..0.5.
std::vector<float> SignalPseudoAleatoire(size_t n) {
  std::vector<float> x(n);
  // The fixed seed gives the same samples on each call, so a shorter signal is the beginning of a
  // longer one.
  uint32_t etat = 12345u;
  for (float& v : x) {
    etat = etat * 1664525u + 1013904223u;
    // The shift drops the low bits, the least random ones of such a generator, and keeps 24, which
    // a float holds exactly. The first state is 87628868, which gives 342300 / 16777216 - 0.5,
    // about -0.4796. The result can be -0.5 but stays below 0.5.
    v = static_cast<float>(etat >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return x;
}

// Cables the external input straight to the left and right mixer inputs. Tests that use this route
// can expect each output sample to equal a delayed input sample, scaled only by the gain they set.
void BrancheEntreeSurSorties(EngineHarness& h) {
  h.Connecte(kSortieExterne, kGaucheMixer);
  h.Connecte(kSortieExterne, kDroiteMixer);
}

class TonReferenceTest : public ::testing::TestWithParam<float> {};

TEST_P(TonReferenceTest, Is440HzAtAnEighthOfFullScaleOnBothChannels) {
  const float fs = GetParam();
  EngineHarness h(fs);
  h.Message().Etat = 1;
  h.Envoie(kCodeTonReference);
  const auto s = h.RendSecondes(1.2);
  // Skips the first 0.2 s, 8820 samples at 44100 Hz, so that the start of the tone does not weigh
  // on the figures. One second is left to measure.
  const size_t debut = static_cast<size_t>(0.2 * fs);
  const std::span<const float> gauche(s.gauche.begin() + debut, s.gauche.end());
  const std::span<const float> droite(s.droite.begin() + debut, s.droite.end());
  EXPECT_NEAR(SignalAnalysis::FrequenceParPassagesZero(gauche, fs), 440.0, 0.05);
  EXPECT_NEAR(SignalAnalysis::FrequenceDominante(gauche, fs), 440.0, 1.0);
  // Amplitude 0.25 panned to the middle.
  EXPECT_NEAR(SignalAnalysis::Crete(gauche), 0.125, 0.001);
  EXPECT_NEAR(SignalAnalysis::NiveauTonDb(droite, fs, 440.0), SignalAnalysis::EnDb(0.125), 0.1);
  EXPECT_TRUE(SignalAnalysis::ToutFini(s.gauche));
}

INSTANTIATE_TEST_SUITE_P(Frequences, TonReferenceTest, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const auto& cas) { return "Fs" + std::to_string(static_cast<int>(cas.param)); });

// The parameter is the number of samples the host asks for at a time.
class EntreeExterneTest : public ::testing::TestWithParam<int64_t> {};

TEST_P(EntreeExterneTest, PassesUnchangedAfterOneBlockWhateverTheHostBlock) {
  EngineHarness h;
  BrancheEntreeSurSorties(h);
  const size_t n = 40000;
  const auto entree = SignalPseudoAleatoire(n);
  const auto s = h.Rend(static_cast<int64_t>(n), GetParam(), entree);
  for (size_t i = 0; i < static_cast<size_t>(kLatenceEntree); ++i) ASSERT_EQ(s.gauche[i], 0.0f) << i;
  for (size_t i = kLatenceEntree; i < n; ++i) {
    // Exact equality, not a tolerance: samples must not be rounded on this route, and no host
    // block size may drop, repeat or shift one.
    ASSERT_EQ(s.gauche[i], entree[i - kLatenceEntree]) << "sample " << i;
    ASSERT_EQ(s.droite[i], entree[i - kLatenceEntree]) << "sample " << i;
  }
}

// Sizes just below, at and just above 44 and 4096 move the request boundaries across the engine's
// own blocks. 16384 does not divide 40000, so 7232 samples remain after two full requests.
INSTANTIATE_TEST_SUITE_P(BlocsHote, EntreeExterneTest,
                         ::testing::Values(1, 7, 43, 44, 45, 64, 512, 4095, 4096, 4097, 8192, 10000, 16384),
                         [](const auto& cas) { return "Bloc" + std::to_string(cas.param); });

TEST(CKorvanaSortie, InputGainScalesTheExternalSignal) {
  EngineHarness h;
  BrancheEntreeSurSorties(h);
  h.Message().Niveau1 = 0.25f;  // gain 2 x 0.25
  h.Envoie(kCodeGainEntree);
  const auto entree = SignalPseudoAleatoire(4000);
  const auto s = h.Rend(4000, 100, entree);
  for (size_t i = kLatenceEntree; i < 4000; ++i) ASSERT_FLOAT_EQ(s.gauche[i], 0.5f * entree[i - kLatenceEntree]);
}

TEST(CKorvanaSortie, RendersAtMostOneBlockPerRequest) {
  EngineHarness h;
  CKorvana& m = h.Moteur();
  std::vector<float> g(200), d(200);
  // nombre goes in as the count wanted and comes back as the count delivered. encore comes back as
  // 1 while rendered samples are still waiting.
  int64_t nombre = 24, encore = 0;
  m.SortieEchantillons(g.data(), d.data(), &nombre, &encore);
  EXPECT_EQ(nombre, 24);
  // A block is 44 samples: 24 go out and 20 wait for the next call.
  EXPECT_EQ(m.NbEnAttente(), 20);
  EXPECT_EQ(encore, 1);

  nombre = 100;
  m.SortieEchantillons(g.data(), d.data(), &nombre, &encore);
  // The 20 waiting samples go out first, then one new block of 44, which makes 64 of the 100
  // wanted. A caller that needs the rest has to call again.
  EXPECT_EQ(nombre, 64);
  EXPECT_EQ(m.NbEnAttente(), 0);
  EXPECT_EQ(encore, 0);

  nombre = 36;
  m.SortieEchantillons(g.data(), d.data(), &nombre, &encore);
  EXPECT_EQ(nombre, 36);
  EXPECT_EQ(m.NbEnAttente(), 8);

  // A request for nothing must neither render nor discard: the 8 samples left over from 44 - 36
  // are still there and still reported.
  nombre = 0;
  m.SortieEchantillons(g.data(), d.data(), &nombre, &encore);
  EXPECT_EQ(nombre, 0);
  EXPECT_EQ(m.NbEnAttente(), 8);
  EXPECT_EQ(encore, 1);
}

TEST(CKorvanaSortie, AddingVariantAccumulatesIntoTheHostBuffers) {
  // Twin engines get the same message, so they render the same block. One engine called twice
  // would have moved on to the next part of the tone.
  EngineHarness a, b;
  for (EngineHarness* h : {&a, &b}) {
    h->Message().Etat = 1;
    h->Envoie(kCodeTonReference);
  }
  // The buffers of the adding variant start at 1, so overwriting them instead of adding would show
  // as a missing 1.
  std::vector<float> g1(44, 1.0f), d1(44, 1.0f), g2(44, 0.0f), d2(44, 0.0f);
  int64_t n1 = 44, n2 = 44, encore = 0;
  a.Moteur().SortieEchantillonsAdd(g1.data(), d1.data(), &n1, &encore);
  b.Moteur().SortieEchantillons(g2.data(), d2.data(), &n2, &encore);
  for (size_t i = 0; i < 44; ++i) {
    EXPECT_FLOAT_EQ(g1[i], 1.0f + g2[i]);
    EXPECT_FLOAT_EQ(d1[i], 1.0f + d2[i]);
  }
}

TEST(CKorvanaSortie, OneChannelLeavesTheRightBufferAlone) {
  EngineHarness h(44100.0f, 1);
  h.Message().Etat = 1;
  h.Envoie(kCodeTonReference);
  // 7.0 marks the right buffer: any write to it, even of silence, would change the mark.
  std::vector<float> g(500, 0.0f), d(500, 7.0f);
  // A call may deliver less than it was asked for, so the loop advances by the count that came
  // back. With blocks of 44 samples, 500 takes eleven full blocks and 16 samples of a twelfth.
  for (int64_t fait = 0; fait < 500;) {
    int64_t n = 500 - fait, encore = 0;
    h.Moteur().SortieEchantillons(g.data() + fait, d.data() + fait, &n, &encore);
    fait += n;
  }
  EXPECT_GT(SignalAnalysis::Crete(g), 0.01);
  for (float x : d) ASSERT_EQ(x, 7.0f);
}

TEST(CKorvanaSortie, NonFiniteInputIntoTheMixSilencesOnlyItsBlock) {
  EngineHarness h;
  h.Connecte(kSortieExterne, kPanMixer);
  auto entree = SignalPseudoAleatoire(8800);
  // With a latency of 44, sample 1000 comes out at 1044. That lies in the block from 1012 to 1055,
  // and all of that block is expected to be silent, not just the one sample.
  entree[1000] = std::numeric_limits<float>::quiet_NaN();
  const auto s = h.Rend(8800, 256, entree);
  EXPECT_TRUE(SignalAnalysis::ToutFini(s.gauche));
  EXPECT_TRUE(SignalAnalysis::ToutFini(s.droite));
  // The block that carried the NaN is silent; later blocks carry the signal again.
  const size_t blocNaN = (1000 + kLatenceEntree) / CKorvana::kTailleBloc * CKorvana::kTailleBloc;
  EXPECT_EQ(SignalAnalysis::Crete(std::span(s.gauche).subspan(blocNaN, CKorvana::kTailleBloc)), 0.0);
  // A NaN left behind in a recursive filter would spoil everything after it, so the signal is
  // checked again well past the bad block.
  EXPECT_GT(SignalAnalysis::Rms(std::span(s.gauche).subspan(6000, 2000)), 0.05);
}

TEST(CKorvanaSortie, NonFiniteOutputBlockNeverReachesTheHost) {
  EngineHarness h;
  BrancheEntreeSurSorties(h);
  auto entree = SignalPseudoAleatoire(4400);
  // Sample 2000 comes out at 2044, in the block from 2024 to 2067.
  entree[2000] = std::numeric_limits<float>::infinity();
  const auto s = h.Rend(4400, 128, entree);
  EXPECT_TRUE(SignalAnalysis::ToutFini(s.gauche));
  EXPECT_TRUE(SignalAnalysis::ToutFini(s.droite));
  const size_t i = 2000 + kLatenceEntree;
  const size_t blocInf = i / CKorvana::kTailleBloc * CKorvana::kTailleBloc;
  // Recovery is immediate on this route: the first sample of the next block, 2068, already equals
  // its input sample, 2024.
  EXPECT_EQ(s.gauche[blocInf + CKorvana::kTailleBloc], entree[blocInf + CKorvana::kTailleBloc - kLatenceEntree]);
  EXPECT_EQ(SignalAnalysis::Crete(std::span(s.droite).subspan(blocInf, CKorvana::kTailleBloc)), 0.0);
}

TEST(CKorvanaSortie, MasterVolumeScalesAndZeroSilences) {
  struct Cas {
    float decibels;
    float facteur;
  };
  // -6 dB is 10^(-6/20), about 0.501187, and minus infinity must come out as a factor of exactly
  // 0.
  for (const Cas c : {Cas{0.0f, 1.0f}, Cas{-6.0f, 0.501187f}, Cas{-std::numeric_limits<float>::infinity(), 0.0f}}) {
    EngineHarness h;
    BrancheEntreeSurSorties(h);
    h.Message().Accord = 1.0f;
    h.Message().Valeur = c.decibels;
    h.Envoie(kCodeAccordGeneral);
    // The target is checked right after the message, before any block is rendered. The output is
    // compared only from sample 15000, which leaves the gain time to arrive there.
    EXPECT_NEAR(h.Moteur().CibleGainGeneral(), c.facteur, 1e-5);
    const auto entree = SignalPseudoAleatoire(20000);
    const auto s = h.Rend(20000, 512, entree);
    for (size_t i = 15000; i < 20000; ++i)
      ASSERT_NEAR(s.gauche[i], c.facteur * entree[i - kLatenceEntree], 2e-4f) << c.decibels;
    if (c.facteur == 0.0f) {
      // The tolerance above would let a tiny remainder through, so a zero volume is also checked
      // for exact silence.
      EXPECT_EQ(SignalAnalysis::Crete(std::span(s.gauche).subspan(15000)), 0.0);
    }
  }
}

TEST(CKorvanaSortie, InputFifoOverfedWithoutRenderingKeepsWorking) {
  EngineHarness h;
  BrancheEntreeSurSorties(h);
  const auto bruit = SignalPseudoAleatoire(CKorvana::kCapaciteEntree);
  // Nothing is rendered between these calls, so each one brings a full capacity of samples to a
  // FIFO that has not been drained.
  for (int i = 0; i < 5; ++i) h.Moteur().EntreeEchantillons(bruit.data(), CKorvana::kCapaciteEntree);
  h.Moteur().EntreeEchantillons(bruit.data(), 3 * CKorvana::kCapaciteEntree);  // clipped to the capacity
  const auto s = h.Rend(30000, 256, SignalPseudoAleatoire(30000));
  EXPECT_TRUE(SignalAnalysis::ToutFini(s.gauche));
  // Only the level is checked, since the overfeeding leaves open which samples come out at a given
  // time. The test noise has an RMS of about 0.29, so 0.1 shows that the signal is back.
  EXPECT_GT(SignalAnalysis::Rms(std::span(s.gauche).subspan(25000)), 0.1);
}

TEST(CKorvanaSortie, ExternalActivityFlagFollowsTheInput) {
  EngineHarness h;
  h.Connecte(kSortieExterne, kGaucheMixer);
  h.Rend(2000, 64, std::vector<float>(2000, 0.5f));
  EXPECT_EQ(h.Moteur().GetEtatExterne(), 1);
  // No rendering happens between the two reads, so only the first read can have cleared the flag.
  EXPECT_EQ(h.Moteur().GetEtatExterne(), 0);  // read and cleared
  h.Rend(2000, 64, std::vector<float>(2000, 0.0f));
  EXPECT_EQ(h.Moteur().GetEtatExterne(), 0);
}

TEST(CKorvanaSortie, RestartKeepsThePendingCountButSilencesIt) {
  EngineHarness h;
  h.Message().Etat = 1;
  h.Envoie(kCodeTonReference);
  // 4400 is exactly 100 blocks, so nothing is waiting afterwards. The request for 4 samples then
  // renders a new block and leaves 40.
  h.Rend(4400);
  std::vector<float> g(44), d(44);
  int64_t n = 4, encore = 0;
  h.Moteur().SortieEchantillons(g.data(), d.data(), &n, &encore);
  ASSERT_EQ(h.Moteur().NbEnAttente(), 40);
  h.Moteur().ReStart();
  EXPECT_EQ(h.Moteur().NbEnAttente(), 40);
  // Asks for exactly the waiting samples, so no block rendered after the restart can mix into the
  // check.
  n = 40;
  h.Moteur().SortieEchantillons(g.data(), d.data(), &n, &encore);
  EXPECT_EQ(n, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(g[static_cast<size_t>(i)], 0.0f);
}

TEST(CKorvanaSortie, EngineThatIsNotReadyDeliversSilence) {
  // Init is deliberately not called. The replacing variant must then overwrite the 3s with zeros,
  // while the adding variant must leave them as they are.
  CKorvana moteur;
  std::vector<float> g(100, 3.0f), d(100, 3.0f);
  int64_t n = 100, encore = 1;
  moteur.SortieEchantillons(g.data(), d.data(), &n, &encore);
  EXPECT_EQ(encore, 0);
  for (float x : g) ASSERT_EQ(x, 0.0f);
  std::vector<float> a(100, 3.0f);
  n = 100;
  moteur.SortieEchantillonsAdd(a.data(), a.data(), &n, &encore);
  for (float x : a) ASSERT_EQ(x, 3.0f);
}

TEST(CKorvanaSortie, RenderingRestoresTheCallersFloatingPointControlWord) {
  EngineHarness h;
  const unsigned avant = _mm_getcsr();
  // With both bits off beforehand, a render that switched them on and did not put them back would
  // show in the comparison.
  _mm_setcsr(avant & ~0x8040u);  // FTZ and DAZ off
  const unsigned appelant = _mm_getcsr();
  h.Rend(500);
  // The whole register is compared, including its sticky exception flags. The check is not fatal,
  // so the line below still restores the original word for later tests if it fails.
  EXPECT_EQ(_mm_getcsr(), appelant);
  _mm_setcsr(avant);
}

TEST(CKorvanaSortie, MixerLevelsAndPanShapeTheMonoMix) {
  // Mixer input 1 only, level 0.5 (input 2's level 0.7 adds nothing), pan fully right. With input 1
  // open, voices 0..7 keep rendering even without notes: three polyphonic voices add the shared
  // input three times, the single mono voice once.
  struct Cas {
    int64_t modeVoix;
    double rapport;
  };
  // The expected ratio is the number of voices adding the input times the level: 3 x 0.5 = 1.5 and
  // 1 x 0.5 = 0.5.
  for (const Cas c : {Cas{2, 1.5}, Cas{0, 0.5}}) {
    EngineHarness h;
    h.Message().ModeVoix = c.modeVoix;
    h.Envoie(kCodeModeVoix);
    h.Connecte(kSortieExterne, kAudio1Mixer);
    h.Message().Niveau1 = 0.5f;
    h.Message().Niveau2 = 0.7f;
    h.Message().Niveau3 = 1.0f;
    h.Envoie(kCodeMixeur);
    const auto entree = SignalPseudoAleatoire(20000);
    const auto s = h.Rend(20000, 256, entree);
    EXPECT_EQ(SignalAnalysis::Crete(std::span(s.gauche).subspan(10000)), 0.0);
    // The DC blocker is a first-order high-pass near 6 Hz: broadband noise passes almost whole.
    const double rapport = SignalAnalysis::Rms(std::span(s.droite).subspan(10000)) /
                           SignalAnalysis::Rms(std::span(entree).subspan(10000 - kLatenceEntree, 10000));
    EXPECT_NEAR(rapport, c.rapport, 0.01 * c.rapport) << c.modeVoix;
  }
}

TEST(CKorvanaSortie, MonoKeyboardVoltageIntoTheLeftMixerInputGivesOneUnitPerOctave) {
  EngineHarness h;
  h.Message().ModeVoix = 0;
  h.Envoie(kCodeModeVoix);
  // The voltage is (key - 60) / 12, so key 21 gives -39 / 12 = -3.25.
  h.Connecte(kClavier4, kGaucheMixer);
  struct Cas {
    int64_t touche;
    float volts;
  };
  for (const Cas c : {Cas{60, 0.0f}, Cas{72, 1.0f}, Cas{48, -1.0f}, Cas{21, -3.25f}, Cas{84, 2.0f}, Cas{127, 67.0f / 12.0f},
                      Cas{61, 1.0f / 12.0f}}) {
    h.NoteOn(c.touche);
    // 441 is ten blocks and one sample, so a later note can arrive while up to 43 samples of an
    // older block are still waiting. Skipping two blocks in the check covers these as well.
    const auto s = h.Rend(441, 64);
    // The note is played from the block after the one in which it was queued. Voltages past the
    // output ceiling's knee come out bent by it.
    for (size_t i = 2 * CKorvana::kTailleBloc; i < s.gauche.size(); ++i)
      ASSERT_NEAR(s.gauche[i], CPlafond::Applique(c.volts), 1e-6f) << c.touche << " sample " << i;
    EXPECT_EQ(SignalAnalysis::Crete(s.droite), 0.0);
    // Releases the key before the next one, so that each voltage is measured with a single key
    // down.
    h.NoteOff(c.touche);
  }
}

}  // namespace c_korvana_sortie_test
