/*
 * Checks a mixer whose processors scale their input by a level, can have that gain modulated and
 * can be linked into the chain before them. Each test builds its own bank, patches constant blocks
 * in, sets processors through the parameter block p and runs passes until the gain has settled or
 * while it still moves. Since p keeps its fields between calls, a test that fills it by hand
 * starts from what the constructor and the helpers left there.
 */
#include "engine/CSuperMixe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace c_super_mixe_test {

constexpr int64_t kBloc = 44;

// A bank of processors serving one sounding voice, with constant sources to patch in.
struct Banc {
  CSuperMixe mixe;
  ParamSuperMixe p;
  CSortie sources[3];

  Banc() {
    p.NbVoix = 1;
    p.TailleBloc = kBloc;
    p.TailleHistorique = 12;
    EXPECT_EQ(mixe.Init(&p, CSuperMixe::kCodeNbVoix, 44100.0f), 0);
    p.NumVoix = 0;
    p.EtatVoix = Moteur::kVoixActive;
    mixe.Parametrage(&p, CSuperMixe::kCodeEtatVoix);
    for (CSortie& s : sources) {
      CSortie::Format f;
      f.Controle = true;
      EXPECT_EQ(s.Init(f), 0);
    }
  }

  // A source has a single block here, so calling this again with the same i also changes what
  // existing patches to it deliver.
  BufferAudio* Source(int i, float valeur) {
    std::fill_n(sources[i].Bloc(0), kBloc, valeur);
    return sources[i].Acquiert(0);
  }

  // Gamme 0 takes the level as a plain factor, while the decibel test sets 1. An Etat of 1 turns
  // the sign of the result.
  void Niveau(int64_t j, float niveau, bool inverse = false) {
    p.Indice = j;
    p.Valeur = niveau;
    p.Gamme = 0;
    p.Etat = inverse ? 1 : 0;
    mixe.Parametrage(&p, CSuperMixe::kCodeNiveau);
  }

  void Lie(int64_t j) {
    p.Indice = j;
    p.Option = 1;
    mixe.Parametrage(&p, CSuperMixe::kCodeLien);
  }

  // 100 blocks are 4400 samples, or some 330 time constants of the 0.3 ms gain glide, so the last
  // sample shows the settled gain.
  float Regle(BufferAudio* sortie, int blocs = 100) {
    for (int b = 0; b < blocs; ++b) mixe.GestionSuperMixe();
    return sortie->Donnees[kBloc - 1];
  }
};

TEST(CSuperMixe, ScalesItsInputByTheLevelAndTheSign) {
  struct Cas {
    float niveau;
    bool inverse;
    float attendu;
  };
  for (const Cas c : {Cas{1.0f, false, 0.5f}, Cas{0.25f, false, 0.125f}, Cas{0.5f, true, -0.25f}, Cas{0.0f, false, 0.0f}}) {
    Banc b;
    BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
    b.mixe.SetAdrBufferInput(0, b.Source(0, 0.5f), 0);
    b.Niveau(0, c.niveau, c.inverse);
    // The source is 0.5, so a level of 0.25 gives 0.125 and an inverted 0.5 gives -0.25.
    EXPECT_NEAR(b.Regle(sortie), c.attendu, 1e-6f);
  }
}

TEST(CSuperMixe, DecibelLevels) {
  Banc b;
  BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 1.0f), 0);
  b.p.Indice = 0;
  b.p.Valeur = -6.0f;
  b.p.Gamme = 1;
  b.p.Etat = 0;
  b.mixe.Parametrage(&b.p, CSuperMixe::kCodeNiveau);
  // -6 dB is 10^(-6/20) = 10^-0.3, about 0.501.
  EXPECT_NEAR(b.Regle(sortie), std::pow(10.0f, -0.3f), 1e-5f);
}

TEST(CSuperMixe, ALinkedProcessorAddsIntoTheChainBeforeIt) {
  Banc b;
  BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 0.5f), 0);
  b.mixe.SetAdrBufferInput(1, b.Source(1, 0.25f), 0);
  // Only processor 1 gets a level: 0.25 * 0.5 = 0.125 is added to the first input. The expected
  // 0.5 from processor 0 relies on Init leaving its level at 1.
  b.Niveau(1, 0.5f);
  b.Lie(1);
  EXPECT_NEAR(b.Regle(sortie), 0.5f + 0.125f, 1e-6f);

  // A linked processor without input adds nothing.
  b.mixe.LibereAdrInput(1, 0);
  EXPECT_NEAR(b.Regle(sortie), 0.5f, 1e-6f);
}

TEST(CSuperMixe, AnEvenProcessorLinkedAddsItsPairIntoTheChainBeforeIt) {
  Banc b;
  BufferAudio* premier = b.mixe.GetAdrOutput(0, 0);
  BufferAudio* second = b.mixe.GetAdrOutput(2, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 0.5f), 0);
  b.mixe.SetAdrBufferInput(2, b.Source(1, 0.25f), 0);
  b.mixe.SetAdrBufferInput(3, b.Source(2, 0.125f), 0);
  b.Lie(1);  // the odd processor of each pair is always linked to the even one
  b.Lie(3);
  EXPECT_NEAR(b.Regle(second), 0.375f, 1e-6f);
  b.Lie(2);
  for (int i = 0; i < 100; ++i) b.mixe.GestionSuperMixe();
  // With processor 2 linked too, the whole chain ends in output 0: 0.5 + 0.25 + 0.125. Output 2
  // falls from 0.375 to 0.25 because the contribution of processor 3 now goes to output 0 instead.
  EXPECT_NEAR(premier->Donnees[kBloc - 1], 0.875f, 1e-6f);
  EXPECT_NEAR(second->Donnees[kBloc - 1], 0.25f, 1e-6f);  // its own result only
}

TEST(CSuperMixe, ModulationNeverFlipsThePhase) {
  Banc b;
  BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 1.0f), 0);
  b.mixe.SetAdrBufferModulation(0, b.Source(1, -1.0f), 0);
  b.Niveau(0, 0.5f);
  b.p.Indice = 0;
  b.p.Valeur = 1.0f;
  b.mixe.Parametrage(&b.p, CSuperMixe::kCodeModulation);
  // The modulation adds to the level: 0.5 + 1 * -1 = -0.5, which is held at 0 instead of inverting
  // the signal. With 0.25 below, the gain becomes 0.75.
  EXPECT_EQ(b.Regle(sortie), 0.0f);
  b.mixe.SetAdrBufferModulation(0, b.Source(1, 0.25f), 0);
  EXPECT_NEAR(b.Regle(sortie), 0.75f, 1e-5f);
}

TEST(CSuperMixe, GainGlidesInAboutFiveTimeConstants) {
  Banc b;
  BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 1.0f), 0);
  b.Niveau(0, 0.0f);
  // Settles the gain at 0 first, so that the climb measured next starts from a known value.
  b.Regle(sortie);
  b.Niveau(0, 1.0f);
  b.mixe.GestionSuperMixe();
  // 0.3 ms at 44.1 kHz is 13.2 samples: the first block climbs most of the way, not at once.
  EXPECT_GT(sortie->Donnees[0], 0.0f);
  // One sample covers 1 - exp(-1/13.2), about 0.07, and the 44 samples of the block about 0.96.
  EXPECT_LT(sortie->Donnees[0], 0.2f);
  EXPECT_GT(sortie->Donnees[kBloc - 1], 0.9f);
}

TEST(CSuperMixe, LagSlewsTheSum) {
  Banc b;
  BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 1.0f), 0);
  b.p.Indice = 0;
  b.p.Attaque = 10.0f;  // ms
  b.mixe.Parametrage(&b.p, CSuperMixe::kCodeRetard);
  // After one time constant (441 samples, ~10 blocks) the lag has covered 1 - 1/e of the step.
  for (int i = 0; i < 10; ++i) b.mixe.GestionSuperMixe();
  // Index 1 of the tenth block is sample 9 * 44 + 2 = 398 since the start, so the expected value
  // is about 0.594.
  EXPECT_NEAR(sortie->Donnees[1], 1.0f - std::exp(-(9 * kBloc + 2) / 441.0f), 0.02f);
}

TEST(CSuperMixe, ASilentVoiceIsClearedOnceAndOutOfRangeIndicesAreClamped) {
  Banc b;
  BufferAudio* sortie = b.mixe.GetAdrOutput(0, 0);
  b.mixe.SetAdrBufferInput(0, b.Source(0, 1.0f), 0);
  b.Regle(sortie, 3);
  ASSERT_NE(sortie->Donnees[1], 0.0f);
  b.p.EtatVoix = Moteur::kVoixInactive;
  b.p.NumVoix = 99;  // clamped to the last voice
  b.mixe.Parametrage(&b.p, CSuperMixe::kCodeEtatVoix);
  b.mixe.GestionSuperMixe();
  EXPECT_EQ(sortie->Donnees[1], 0.0f);
  // The calls from here on have no result to compare; they only have to return with a processor of
  // 1000 or -5, a voice of 77 and a null input.
  b.p.Indice = 1000;
  b.mixe.Parametrage(&b.p, CSuperMixe::kCodeNiveau);
  b.mixe.SetAdrBufferInput(-5, nullptr, 77);
}

}  // namespace c_super_mixe_test
