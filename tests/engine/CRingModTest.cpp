/*
 * Drives a ring modulator with parameter messages and rendered blocks, and checks its mix law, its
 * high-quality path, its silences, its voice addressing and a refused allocation. Reglages and
 * EtatVoix fill fields of the one shared ParamRingMod and then send the matching code. Branche
 * must come before Rend: it fetches the output that Rend reads, plugs the inputs and activates
 * voice 0.
 */
#include "engine/CRingMod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/OutilsModules.h"
#include "support/SourceBloc.h"

namespace c_ring_mod_test {

constexpr float kFs = 44100.0f;
constexpr int64_t kBloc = Moteur::kTailleBloc;
constexpr int64_t kHistorique = 12;

class CRingModTest : public ::testing::Test {
 protected:
  void SetUp() override {
    param.TailleBloc = kBloc;
    param.TailleHistorique = kHistorique;
    param.NbVoix = 3;
    ASSERT_EQ(ring.Init(&param, CRingMod::kModeInit, kFs), 0);
  }

  void Reglages(float g1, float g2, bool hauteQualite) {
    param.NiveauEntree1 = g1;
    param.NiveauEntree2 = g2;
    param.HauteQualite = hauteQualite ? 1 : 0;
    ring.Parametrage(&param, CRingMod::kCodeNiveaux);
  }
  void EtatVoix(int64_t voix, int64_t etat) {
    param.NumVoix = voix;
    param.EtatVoix = etat;
    ring.Parametrage(&param, CRingMod::kCodeEtatVoix);
  }

  // Renders `blocs` blocks of voice 0 with the two inputs given per sample; returns the output.
  template <class F1, class F2>
  std::vector<float> Rend(int64_t blocs, F1 entree1, F2 entree2) {
    std::vector<float> resultat;
    for (int64_t b = 0; b < blocs; ++b) {
      for (int64_t j = 0; j < kBloc; ++j) {
        const int64_t n = b * kBloc + j;
        in1.Bloc()[j] = entree1(n);
        in2.Bloc()[j] = entree2(n);
      }
      ring.GestionRingMod();
      resultat.insert(resultat.end(), sortie->Donnees, sortie->Donnees + kBloc);
    }
    return resultat;
  }

  void Branche(bool avecEntree2) {
    sortie = ring.GetAdrOutput(0);
    ring.SetAdrBufferInput(CRingMod::kEntree1, &in1.descripteur, 0);
    if (avecEntree2) ring.SetAdrBufferInput(CRingMod::kEntree2, &in2.descripteur, 0);
    EtatVoix(0, Moteur::kVoixActive);
  }

  ParamRingMod param;
  CRingMod ring;
  SourceBloc in1, in2;
  BufferAudio* sortie = nullptr;
};

// The plain mode expects g1 × in1 × ((1 - g2) + g2 × in2): with g2 = 0.5 that is 0.25 - 0.2 =
// 0.05. High quality has no dry part, so amount 0 gives silence. Without input 2 both modes pass
// g1 × in1 and ignore g2.
struct CasMelange {
  const char* nom;
  bool hauteQualite;
  bool entree2;
  float g1, g2;
  float attendu;  // for input 1 = 0.5 and input 2 = -0.8, both constant
};

TEST_F(CRingModTest, MixOfInputOneAndProduct) {
  const CasMelange cas[] = {
      {"no input 2, plain", false, false, 2.0f, 1.0f, 1.0f},
      {"no input 2, high quality", true, false, 2.0f, 0.0f, 1.0f},
      {"plain, amount 0", false, true, 1.0f, 0.0f, 0.5f},
      {"plain, amount 1", false, true, 1.0f, 1.0f, -0.4f},
      {"plain, amount 0.5", false, true, 1.0f, 0.5f, 0.5f * 0.5f + 0.5f * -0.8f * 0.5f},
      {"high quality, amount 0 is silent", true, true, 1.0f, 0.0f, 0.0f},
  };
  Branche(true);
  for (const CasMelange& c : cas) {
    SCOPED_TRACE(c.nom);
    // Input 2 is unplugged before each case, so a case without it doesn't inherit the connection
    // of the one before.
    ring.LibereAdrInput(CRingMod::kEntree2, 0);
    if (c.entree2) ring.SetAdrBufferInput(CRingMod::kEntree2, &in2.descripteur, 0);
    Reglages(c.g1, c.g2, c.hauteQualite);
    // Only the last sample is compared, after ten blocks, to let the filters of the high-quality
    // path settle on the constant inputs.
    const auto out = Rend(10, [](int64_t) { return 0.5f; }, [](int64_t) { return -0.8f; });
    EXPECT_NEAR(out.back(), c.attendu, 1e-5);
  }
}

TEST_F(CRingModTest, HighQualityFullAmountGivesTheProductAtDc) {
  Branche(true);
  Reglages(1.0f, 1.0f, true);
  const auto out = Rend(10, [](int64_t) { return 0.5f; }, [](int64_t) { return -0.8f; });
  // Interpolators and decimator each pass DC with gain 1.00632.
  EXPECT_NEAR(out.back(), -0.4 * std::pow(1.00632, 3.0), 1e-4);
}

// 15 and 17 kHz: the product holds 2 kHz and 32 kHz; sampled at 44.1 kHz the 32 kHz folds to 12.1 kHz.
TEST_F(CRingModTest, HighQualityRemovesTheFoldedSum) {
  auto sinus = [](double f) {
    return [f](int64_t n) { return static_cast<float>(std::sin(2.0 * std::numbers::pi * f * n / kFs)); };
  };
  Branche(true);
  constexpr int64_t kBlocsMesure = 300;  // 13200 samples: 2 kHz and 12.1 kHz fall on bins (3.34 Hz)
  for (bool hq : {false, true}) {
    SCOPED_TRACE(hq ? "high quality" : "plain");
    Reglages(1.0f, 1.0f, hq);
    Rend(10, sinus(15000.0), sinus(17000.0));
    const auto out = Rend(kBlocsMesure, sinus(15000.0), sinus(17000.0));
    const double difference = AmplitudeA(out, 2000.0, kFs);
    const double image = AmplitudeA(out, 12100.0, kFs);
    // A product of two unit sines splits into half the difference frequency and half the sum,
    // hence 0.5 for each. In high quality the folded sum must fall below 0.00032 of the
    // difference.
    EXPECT_NEAR(difference, 0.5, 0.06);
    if (hq) {
      EXPECT_LT(20.0 * std::log10(image / difference), -70.0);
    } else {
      EXPECT_NEAR(image, 0.5, 0.01);
    }
  }
}

TEST_F(CRingModTest, WithoutInputOneTheOutputIsSilent) {
  Branche(true);
  Reglages(1.0f, 1.0f, true);
  // Sound is rendered first so that the buffer and its history hold non-zero samples; otherwise
  // the zeros below would prove nothing.
  Rend(5, [](int64_t) { return 0.5f; }, [](int64_t) { return 0.5f; });
  ring.LibereAdrInput(CRingMod::kEntree1, 0);
  for (bool hq : {false, true}) {
    Reglages(1.0f, 1.0f, hq);
    const auto out = Rend(3, [](int64_t) { return 0.5f; }, [](int64_t) { return 0.7f; });
    for (float x : out) ASSERT_EQ(x, 0.0f);
    // The history sits just before the block, at negative indices, and has to be silent too,
    // because a reader that looks back would still find the old sound there.
    for (int64_t i = -kHistorique; i < 0; ++i) ASSERT_EQ(sortie->Donnees[i], 0.0f);
  }
}

TEST_F(CRingModTest, IdleVoiceIsZeroedAndDisconnectionClears) {
  Branche(false);
  Reglages(1.0f, 0.0f, false);
  Rend(2, [](int64_t) { return 0.5f; }, [](int64_t) { return 0.0f; });
  EXPECT_EQ(ring.OnOff(), 1);
  EtatVoix(0, Moteur::kVoixInactive);
  ring.GestionRingMod();
  EXPECT_EQ(sortie->Donnees[0], 0.0f);

  EtatVoix(0, Moteur::kVoixActive);
  Rend(1, [](int64_t) { return 0.5f; }, [](int64_t) { return 0.0f; });
  // The buffer stays readable through `sortie` after the release. With its only output gone the
  // module reports itself off, and the old 0.5 must not linger.
  ring.LibereAdrOutput(0);
  EXPECT_EQ(ring.OnOff(), 0);
  ring.GestionRingMod();
  EXPECT_EQ(sortie->Donnees[0], 0.0f);
}

TEST_F(CRingModTest, VoiceCountAndVoiceAddressing) {
  struct Cas {
    int64_t demande;
    int64_t voixAdressee;  // a state message for voice 99 lands here
  } cas[] = {{40, 31}, {3, 2}, {-4, 0}};
  // Requests are limited to 0..32 voices and a voice number past the end goes to the last voice:
  // 40 gives 32, so voice 99 becomes 31. With -4 the message lands on voice 0, yet nothing is
  // rendered.
  std::vector<BufferAudio*> sorties;
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    sorties.push_back(ring.GetAdrOutput(v));
    ring.SetAdrBufferInput(CRingMod::kEntree1, &in1.descripteur, v);
  }
  in1.Remplit(0.25f);
  Reglages(1.0f, 0.0f, false);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.demande);
    // The count goes back to 32 before the voices are switched off. With 3 still in force,
    // messages for voices 3 to 31 would all land on voice 2 and leave the others as they were.
    param.NbVoix = 32;
    ring.Parametrage(&param, CRingMod::kCodeNbVoix);
    for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) EtatVoix(v, Moteur::kVoixInactive);
    param.NbVoix = c.demande;
    ring.Parametrage(&param, CRingMod::kCodeNbVoix);
    EtatVoix(99, Moteur::kVoixActive);
    ring.GestionRingMod();
    for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
      const bool rend = c.demande > 0 && v == c.voixAdressee;
      EXPECT_EQ(sorties[v]->Donnees[0], rend ? 0.25f : 0.0f) << v;
    }
  }
}

TEST_F(CRingModTest, InitFailsCleanlyWhenMemoryIsRefused) {
  OutilsModules::RefusAllocation = [] { return true; };
  CRingMod autre;
  // EXPECT rather than ASSERT, since ASSERT would leave the test before the global hook is reset,
  // and later tests would then fail to allocate.
  EXPECT_EQ(autre.Init(&param, CRingMod::kModeInit, kFs), 1);
  OutilsModules::RefusAllocation = nullptr;
  EXPECT_EQ(autre.GetAdrOutput(0), nullptr);
  EXPECT_EQ(autre.OnOff(), 0);
}

}  // namespace c_ring_mod_test
