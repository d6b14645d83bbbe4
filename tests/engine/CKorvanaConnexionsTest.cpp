// Patch routing between module outputs and inputs.
#include <gtest/gtest.h>

#include <span>

#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"

namespace c_korvana_connexions_test {
using namespace IdsPatch;

// Each cable adds 32 to the count of its source output. 32 is also the ceiling the voice count is
// clamped to, so two cables from one output give 64 and removing one brings it back to 32. An
// input holds one cable at a time, and a second source leaves both the input and its own count
// unchanged.
TEST(CKorvanaConnexions, CablesCountOncePerVoiceOnTheirOutput) {
  EngineHarness h;
  CKorvana& m = h.Moteur();
  EXPECT_EQ(m.RetourneConnectionEntree(kFm1Osc1), -1);
  h.Connecte(kClavier1, kFm1Osc1);
  EXPECT_EQ(m.RetourneConnectionEntree(kFm1Osc1), kClavier1);
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier1), 32);
  h.Connecte(kClavier1, kFm1Filtre);
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier1), 64);
  h.Connecte(kClavier4, kFm1Osc1);  // occupied: ignored
  EXPECT_EQ(m.RetourneConnectionEntree(kFm1Osc1), kClavier1);
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier4), 0);
  h.Deconnecte(kFm1Osc1);
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier1), 32);
  EXPECT_EQ(m.RetourneConnectionEntree(kFm1Osc1), -1);
  h.Deconnecte(kFm1Filtre);
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier1), 0);
  // -1 is also what the lookup returns for an input without a cable, so passing that result on has
  // to be harmless. A repeated removal must not subtract another 32 from the output.
  h.Deconnecte(-1);
  h.Deconnecte(kFm1Filtre);  // no cable: nothing happens
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier1), 0);
}

TEST(CKorvanaConnexions, IdsOutsideTheTablesAreIgnored) {
  EngineHarness h;
  CKorvana& m = h.Moteur();
  for (int64_t entree : {-5, 77, 1000}) {
    EXPECT_EQ(m.ValideConnection(kClavier1, entree), 0);
    EXPECT_EQ(m.RetourneConnectionEntree(entree), -1);
    m.LibereConnectionEntree(entree);
  }
  // Still 0, so the refused cables took no share of the source output before being turned away.
  EXPECT_EQ(m.UtilisationsSortieMoteur(CKorvana::kSortieClavier1), 0);
  // An unknown output binds nothing; removing it again is harmless.
  m.ValideConnection(63, kGaucheMixer);
  m.ValideConnection(-7, kDroiteMixer);
  const auto s = h.Rend(1000);
  EXPECT_EQ(SignalAnalysis::Crete(s.gauche), 0.0);
  m.LibereConnectionEntree(kGaucheMixer);
  m.LibereConnectionEntree(kDroiteMixer);
  // Unknown outputs yield a null buffer, so callers must check the pointer before reading samples
  // through it.
  EXPECT_EQ(m.GetAdrOutput(8, 0), nullptr);
  EXPECT_EQ(m.GetAdrOutput(21, 0), nullptr);
  // No result to check here: these calls pass by returning without touching memory outside the
  // tables.
  m.SetAdrBufferInput(10, nullptr, 0);
  m.LibereAdrInput(-1, 0);
  m.LibereAdrOutput(99, 0);
}

TEST(CKorvanaConnexions, SyncOutputsOnlyFeedSyncInputs) {
  struct Cas {
    int64_t sortie;
    int64_t entree;
    bool accepte;
  };
  const Cas cas[] = {
      {kSynchroOsc2, kSynchroEntreeOsc1, true},
      {kSynchroOsc1, kSynchroEntreeOsc2, true},
      {kSynchroOsc2, kFm1Osc1, false},
      {kSynchroOsc2, kGaucheMixer, false},
      {kScieOsc2, kSynchroEntreeOsc1, false},
      {kClavier1, kSynchroEntreeOsc1, false},
  };
  for (const Cas& c : cas) {
    // A fresh engine for each case, because an input that already has a cable ignores the next one
    // and would hide the result.
    EngineHarness h;
    h.Connecte(c.sortie, c.entree);
    EXPECT_EQ(h.Moteur().RetourneConnectionEntree(c.entree), c.accepte ? c.sortie : -1) << c.sortie << " -> " << c.entree;
    h.NoteOn(60);
    const auto s = h.Rend(2000);  // nothing reads tick counts as samples
    EXPECT_TRUE(SignalAnalysis::ToutFini(s.gauche));
  }
}

TEST(CKorvanaConnexions, ModuleRendersOnlyWhileItsOutputIsPatched) {
  EngineHarness h;
  h.Message().Niveau1 = 0.0f;
  h.Message().Niveau2 = 1.0f;
  h.Envoie(kCodeBruit);
  h.Connecte(kSortieBruit, kGaucheMixer);
  const auto avec = h.Rend(4410);
  EXPECT_GT(SignalAnalysis::Rms(avec.gauche), 0.01);
  h.Deconnecte(kGaucheMixer);
  const auto sans = h.Rend(4410);
  // The first 100 samples after the cable is removed are left out of the check; from there on the
  // left channel must be exactly zero.
  EXPECT_EQ(SignalAnalysis::Crete(std::span(sans.gauche).subspan(100)), 0.0);
}

TEST(CKorvanaConnexions, OutputsComputedLaterInTheBlockAreReadOneBlockLate) {
  EngineHarness h;
  h.Message().Etat = 1;
  h.Envoie(kCodeTonReference);
  h.Connecte(kSortieGauche, kDroiteMixer);
  const auto s = h.Rend(4400);
  // The right channel copies what the left output buffer held from the previous block, so
  // right[kTailleBloc] must equal left[0] exactly. The first block is skipped because its source
  // lies before this rendering.
  for (size_t i = CKorvana::kTailleBloc; i < s.gauche.size(); ++i)
    ASSERT_EQ(s.droite[i], s.gauche[i - CKorvana::kTailleBloc]) << i;
}

TEST(CKorvanaConnexions, KeyboardLatchAlsoDrivesThePortamentoEnable) {
  EngineHarness h;
  h.Message().Attaque = 1.0f;
  h.Message().Relachement = 1.0f;
  h.Envoie(kCodeAr);
  h.Connecte(kGate, kGateAr);
  h.Connecte(kSortieAr, kAudio1Vca);
  h.Message().TempsPortamento = 127.0f;  // 0.1 semitone per block
  h.Envoie(kCodePortamento);
  h.Message().Etat = 1;
  h.Envoie(kCodePedale);
  h.Connecte(kPedale, kVerrou);
  h.NoteOn(72);
  h.Bloc();  // the foot-switch signal exists from this block on; 72 is latched
  h.NoteOn(60);
  h.Bloc();
  // Allocation starts after voice 0, so 72 plays on voice 1, 60 on voice 2 and 64 later on voice
  // 0. One block into the glide from 72 to 60 the key is 72 - 0.1 = 71.9.
  EXPECT_NEAR(h.Moteur().ToucheGlissee(2), 71.9f, 1e-4);  // glides: the latch signal is high
  // The order matters: the portamento cable is made while the latch is still patched, so the latch
  // removal comes last and takes the enable binding with it.
  h.Connecte(kPedale, kPortamento);
  h.Deconnecte(kVerrou);
  EXPECT_EQ(h.Moteur().RetourneConnectionEntree(kPortamento), kPedale);
  h.NoteOn(64);
  h.Bloc();
  // The portamento input keeps its cable in the table, but removing the latch unbound the enable:
  // the switch (off) decides, and the new note does not glide.
  EXPECT_FLOAT_EQ(h.Moteur().ToucheGlissee(0), 64.0f);
}

}  // namespace c_korvana_connexions_test
