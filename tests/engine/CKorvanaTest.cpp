// Life cycle of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/EchecAllocation.h"
#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"

namespace c_korvana_test {

TEST(CKorvana, InitStartsWithThreePolyphonicVoicesAt44100) {
  CKorvana moteur;
  EXPECT_FALSE(moteur.Pret());
  ParamKorvana message;
  message.NbCanaux = 2;
  ASSERT_EQ(moteur.Init(&message), 0);
  EXPECT_TRUE(moteur.Pret());
  EXPECT_EQ(moteur.FreqEch(), 44100.0f);
  EXPECT_EQ(moteur.NbVoix(), 3);
  EXPECT_EQ(moteur.ModeAllocation(), 1);
  EXPECT_EQ(moteur.NbCanaux(), 2);
  for (int64_t entree = 0; entree < CKorvana::kNbEntrees; ++entree) EXPECT_EQ(moteur.RetourneConnectionEntree(entree), -1);
  // A second Init starts over; Fin twice is harmless.
  ASSERT_EQ(moteur.Init(&message), 0);
  moteur.Fin();
  moteur.Fin();
  EXPECT_FALSE(moteur.Pret());
}

// The right buffer is written for stereo only; a count other than 1 or 2 (a record left at 0
// among them) renders stereo rather than leaving the right channel silent.
TEST(CKorvana, InitTakesOneChannelAsMonoAndAnyOtherCountAsStereo) {
  struct Cas {
    int64_t demande;
    int64_t attendu;
  };
  for (const Cas c : {Cas{0, 2}, Cas{1, 1}, Cas{2, 2}, Cas{7, 2}, Cas{-1, 2}}) {
    EngineHarness h(44100.0f, c.demande);
    h.Message().Etat = 1;
    h.Envoie(kCodeTonReference);
    const auto s = h.RendSecondes(0.2);
    EXPECT_EQ(h.Moteur().NbCanaux(), c.attendu) << c.demande;
    EXPECT_NEAR(SignalAnalysis::Crete(s.gauche), 0.125, 0.001) << c.demande;
    EXPECT_NEAR(SignalAnalysis::Crete(s.droite), c.attendu == 2 ? 0.125 : 0.0, 0.001) << c.demande;
  }
}

TEST(CKorvana, EngineThatIsNotReadyIgnoresEverything) {
  CKorvana moteur;
  ParamKorvana message;
  message.FreqEch = 48000.0f;
  EXPECT_EQ(moteur.Parametrage(&message, kCodeFreqEch), 0);
  EXPECT_EQ(moteur.FreqEch(), 0.0f);
  message.Etat = kEtatNoteOn;
  message.Note = 60;
  moteur.Parametrage(&message, kCodeNote);
  EXPECT_EQ(moteur.ValideConnection(27, 35), 0);
  const float courbe[2] = {0.0f, 1.0f};
  moteur.SetCourbeTracking(0, courbe, 2);
  std::vector<float> g(44, 5.0f), d(44, 5.0f);
  moteur.Synthese(g.data(), d.data());
  EXPECT_EQ(g[0], 5.0f);  // nothing rendered
  EXPECT_FALSE(moteur.GetToucheEnfoncee(0));
}

TEST(CKorvana, InitFailingAtAnyAllocationLeavesASilentEngineThatCanStartAgain) {
  int64_t echecs = 0;
  for (int64_t rang = 0;; ++rang) {
    auto moteur = std::make_unique<CKorvana>();
    ParamKorvana message;
    message.NbCanaux = 2;
    int64_t resultat;
    bool declenche;
    {
      EchecAllocation echec(rang);
      resultat = moteur->Init(&message);
      declenche = echec.Declenche();
    }
    if (!declenche) {
      EXPECT_EQ(resultat, 0);
      break;
    }
    ++echecs;
    ASSERT_EQ(resultat, 1) << "allocation " << rang;
    EXPECT_FALSE(moteur->Pret());
    std::vector<float> g(100, 1.0f), d(100, 1.0f);
    int64_t n = 100, encore = 0;
    moteur->SortieEchantillons(g.data(), d.data(), &n, &encore);
    EXPECT_EQ(SignalAnalysis::Crete(g), 0.0);
    message.FreqEch = 48000.0f;
    moteur->Parametrage(&message, kCodeFreqEch);
    ASSERT_EQ(moteur->Init(&message), 0);
    EXPECT_TRUE(moteur->Pret());
  }
  EXPECT_GT(echecs, 0);
}

TEST(CKorvana, VoiceZeroAndMixerKeptVoicesAlwaysRender) {
  EngineHarness h;
  h.Bloc();
  EXPECT_EQ(h.Moteur().EtatVoix(0), Moteur::kVoixActive);
  EXPECT_EQ(h.Moteur().EtatVoix(1), Moteur::kVoixInactive);
  h.Message().NbVoix = 12;
  h.Envoie(kCodeNbVoix);
  h.Message().Niveau1 = 0.5f;
  h.Envoie(kCodeMixeur);
  h.Bloc();
  for (int64_t v = 0; v < 12; ++v)
    EXPECT_EQ(h.Moteur().EtatVoix(v), v <= 7 ? Moteur::kVoixActive : Moteur::kVoixInactive) << v;
}

TEST(CKorvana, PanicRestartReleasesEveryNoteAtTheNextBlock) {
  EngineHarness h;
  h.NoteOn(60);
  h.NoteOn(64);
  h.Bloc();
  h.Moteur().PanicReStart();
  EXPECT_GT(h.Moteur().ToucheVoix(1), 0);  // the release is queued, not applied
  h.Bloc();
  for (int64_t v = 0; v < 3; ++v) EXPECT_LE(h.Moteur().ToucheVoix(v), 0) << v;
}

TEST(CKorvana, ReadOutsAndCurvesCheckTheirIndices) {
  EngineHarness h;
  CKorvana& m = h.Moteur();
  const float courbe[3] = {0.0f, 0.5f, 1.0f};
  int64_t inutilise = 0;
  for (int64_t tracker : {-1, 4, 100}) {
    m.SetCourbeTracking(tracker, courbe, 3);
    EXPECT_EQ(m.GetActifTracking(tracker), 0);
    EXPECT_EQ(m.GetPositionTracking(tracker, inutilise), 0.0f);
  }
  m.SetCourbeTracking(3, courbe, 3);
  for (int64_t pas : {0, 17, -2}) EXPECT_EQ(m.GetPasSequenceur(pas), 0);
  for (int64_t voix : {-1, 32, 1000}) {
    EXPECT_FALSE(m.GetToucheEnfoncee(voix));
    EXPECT_EQ(m.EtatVoix(voix), Moteur::kVoixInactive);
  }
  h.Message().Indice = 9;  // clamped to the last tracker
  h.Message().Vitesse = 1.0f;
  h.Envoie(kCodeSuiveurCourbe);
  h.Message().NumOscillateur = -4;  // clamped to the first oscillator
  h.Message().Niveau1 = 0.5f;
  h.Envoie(kCodeModulationOscillateur);
  EXPECT_TRUE(SignalAnalysis::ToutFini(h.Rend(2000).gauche));
}

// A restart while the output sounds waits for it to fade out (5 ms, straight down) and fades the
// output in again afterwards; a silent engine restarts at once. Measured against a twin engine
// that plays the same reference tone without ever fading.
TEST(CKorvana, ARestartAfterSoundFadesTheOutputOutFirstAndInAfter) {
  EXPECT_TRUE(EngineHarness().Moteur().PretPourRedemarrage()) << "a silent engine restarts at once";
  EngineHarness fondu, temoin;
  for (EngineHarness* h : {&fondu, &temoin}) {
    h->Message().Etat = 1;
    h->Envoie(kCodeTonReference);
    for (int i = 0; i < 100; ++i) h->Bloc();
  }
  const double pas = 1.0 / (CKorvana::kDureeFonduMs * 44.1);
  const int64_t blocs = 6;  // the first block boundary after 5 ms
  const auto compare = [&](auto gain) {
    for (int64_t b = 0; b < blocs; ++b) {
      const EngineHarness::Stereo avec = fondu.Bloc();
      const EngineHarness::Stereo sans = temoin.Bloc();
      for (int64_t i = 0; i < CKorvana::kTailleBloc; ++i) {
        const int64_t k = b * CKorvana::kTailleBloc + i;
        ASSERT_NEAR(avec.gauche[static_cast<size_t>(i)], sans.gauche[static_cast<size_t>(i)] * gain(k), 1e-5) << k;
      }
    }
  };
  ASSERT_FALSE(fondu.Moteur().PretPourRedemarrage());
  compare([&](int64_t k) { return std::max(0.0, 1.0 - static_cast<double>(k + 1) * pas); });
  EXPECT_TRUE(fondu.Moteur().PretPourRedemarrage());
  fondu.Moteur().PanicReStart();
  temoin.Moteur().PanicReStart();
  compare([&](int64_t k) { return std::min(1.0, static_cast<double>(k + 1) * pas); });
  // Faded in, the output is the twin's again, sample for sample.
  EXPECT_EQ(fondu.Bloc().gauche, temoin.Bloc().gauche);
}

// The step of the sequencer lit on the editor's lamps, -1 when none is.
int64_t PasAllume(CKorvana& moteur) {
  for (int64_t pas = 1; pas <= CSequenceur::kNbPas; ++pas)
    if (moteur.GetPasSequenceur(pas) != 0) return pas;
  return -1;
}

// A running sequence goes on from its step across a new sample rate; a restart (all notes off,
// which stops the sequencer) leaves it on its step too.
TEST(CKorvana, ARateChangeAndARestartKeepTheSequencersStep) {
  EngineHarness h;
  h.Message().Vitesse = 20.0f;  // a step every 50 ms, one row of 16, no skip or reset
  h.Message().Synchro = 0;
  h.Message().Etat = 1;
  h.Message().Coefficient = 0.5f;
  h.Message().EtatPas = 1;
  h.Message().Option = 1;
  h.Envoie(kCodeSequenceur);
  h.Connecte(IdsPatch::kLigneASequenceur, IdsPatch::kFm1Osc1);  // in use: the sequencer runs its blocks
  h.Envoie(kCodeSequenceur40);
  h.RendSecondes(0.12);
  const int64_t pas = PasAllume(h.Moteur());
  ASSERT_GT(pas, 1) << "the sequence has moved on";

  h.Message().FreqEch = 48000.0f;
  h.Envoie(kCodeFreqEch);
  EXPECT_EQ(PasAllume(h.Moteur()), pas);
  h.RendSecondes(0.05);
  EXPECT_EQ(PasAllume(h.Moteur()), pas + 1) << "still running";

  h.Moteur().PanicReStart();
  h.RendSecondes(0.2);
  EXPECT_EQ(PasAllume(h.Moteur()), pas + 1) << "stopped where it was";
}

}  // namespace c_korvana_test
