// Note ring, voice allocation, gates, glide and keyboard voltages.
#include <gtest/gtest.h>

#include <vector>

#include "support/EngineHarness.h"

namespace c_korvana_notes_test {

using namespace IdsPatch;

class CKorvanaNotes : public ::testing::Test {
 protected:
  CKorvanaNotes() { Prepare(h); }

  // A voice sounds while its AR envelope runs: the keyboard gate opens a short one.
  void Prepare(EngineHarness& e) {
    e.Message().Attaque = 1.0f;
    e.Message().Relachement = 1.0f;
    e.Envoie(kCodeAr);
    e.Connecte(kGate, kGateAr);
    e.Connecte(kSortieAr, kAudio1Vca);
    for (int64_t v = 0; v < 4; ++v) {
      gate[v] = e.Moteur().GetAdrOutput(CKorvana::kSortieGate, v);
      trigger[v] = e.Moteur().GetAdrOutput(CKorvana::kSortieTrigger, v);
      clavier1[v] = e.Moteur().GetAdrOutput(CKorvana::kSortieClavier1, v);
      clavier4[v] = e.Moteur().GetAdrOutput(CKorvana::kSortieClavier4, v);
    }
  }

  CKorvana& m() { return h.Moteur(); }
  void Blocs(int n = 1) {
    for (int i = 0; i < n; ++i) h.Bloc();
  }
  void ModeVoix(int64_t mode) {
    h.Message().ModeVoix = mode;
    h.Envoie(kCodeModeVoix);
  }
  void NbVoix(int64_t n, int64_t repetition = 0) {
    h.Message().NbVoix = n;
    h.Message().Etat = repetition;
    h.Envoie(kCodeNbVoix);
  }
  void Portamento(bool legato, float tempsMs, bool permanent = false) {
    h.Message().Commutateur1 = legato ? 1 : 0;
    h.Message().Commutateur3 = permanent ? 1 : 0;
    h.Message().TempsPortamento = tempsMs;
    h.Envoie(kCodePortamento);
  }
  float Gate(int64_t v) const { return gate[v]->Donnees[0]; }
  float Trigger(int64_t v, int64_t i = 0) const { return trigger[v]->Donnees[i]; }
  float Clavier4(int64_t v) const { return clavier4[v]->Donnees[0]; }

  EngineHarness h;
  BufferAudio* gate[4] = {};
  BufferAudio* trigger[4] = {};
  BufferAudio* clavier1[4] = {};
  BufferAudio* clavier4[4] = {};
};

TEST_F(CKorvanaNotes, KeysAndVelocitiesOutsideTheRangeAreClamped) {
  h.NoteOn(10, 127);
  Blocs();
  EXPECT_EQ(m().ToucheVoix(1), 21);
  EXPECT_FLOAT_EQ(m().ValeurVelocite(1), 1.0f);
  h.NoteOn(40, 0);
  Blocs();
  EXPECT_FLOAT_EQ(m().ValeurVelocite(2), 1.0f / 127.0f);
  h.NoteOff(1);  // releases key 21, not everything
  Blocs();
  EXPECT_EQ(m().ToucheVoix(1), -21);
  EXPECT_EQ(m().ToucheVoix(2), 40);
  h.NoteOn(200, 50);
  Blocs();
  EXPECT_EQ(m().ToucheVoix(0), 127);
}

TEST_F(CKorvanaNotes, PolyphonicStealingAndReassignment) {
  NbVoix(2);
  h.NoteOn(60);
  Blocs();
  h.NoteOn(64);
  Blocs();
  EXPECT_EQ(m().ToucheVoix(1), 60);  // allocation starts after the last voice used (0)
  EXPECT_EQ(m().ToucheVoix(0), 64);
  h.NoteOn(67);
  Blocs();
  // No free voice: the one after the last used is stolen, with a one-block gate gap.
  EXPECT_EQ(m().ToucheVoix(1), 67);
  EXPECT_EQ(Gate(1), 0.0f);
  Blocs();
  EXPECT_EQ(Gate(1), 1.0f);
  EXPECT_EQ(Trigger(1), 1.0f);
  h.NoteOff(67);
  Blocs();
  // Back to the held key that no voice plays, without a new gate.
  EXPECT_EQ(m().ToucheVoix(1), 60);
  EXPECT_EQ(Gate(1), 1.0f);
  EXPECT_EQ(Trigger(1), 0.0f);
  EXPECT_FLOAT_EQ(Clavier4(1), 0.0f);
  h.NoteOff(60);
  h.NoteOff(64);
  Blocs();
  EXPECT_EQ(Gate(0), 0.0f);
  EXPECT_EQ(Gate(1), 0.0f);
  EXPECT_LT(m().ToucheVoix(0), 0);
  EXPECT_LT(m().ToucheVoix(1), 0);
}

TEST_F(CKorvanaNotes, MonoUsesLowNotePriority) {
  ModeVoix(0);
  EXPECT_EQ(m().NbVoix(), 1);
  h.NoteOn(60);
  Blocs();
  h.NoteOn(64);
  Blocs();
  EXPECT_EQ(m().ToucheVoix(0), 60);
  h.NoteOff(60);
  Blocs();
  EXPECT_EQ(m().ToucheVoix(0), 64);
  EXPECT_EQ(Gate(0), 1.0f);
  EXPECT_EQ(Trigger(0), 0.0f);
  h.NoteOff(64);
  Blocs();
  EXPECT_EQ(Gate(0), 0.0f);
  h.NoteOn(127);  // the first note of a phrase always starts
  Blocs();
  EXPECT_EQ(m().ToucheVoix(0), 127);
  EXPECT_EQ(Gate(0), 1.0f);
  EXPECT_EQ(Trigger(0), 1.0f);
}

TEST_F(CKorvanaNotes, LegatoChangesPitchWithoutRetrigger) {
  struct Cas {
    bool legato;
    float gateApres;
    float gateEnsuite;
    float triggerEnsuite;
  };
  for (const Cas c : {Cas{true, 1.0f, 1.0f, 0.0f}, Cas{false, 0.0f, 1.0f, 1.0f}}) {
    ModeVoix(0);
    Portamento(c.legato, 0.0f);
    h.NoteOn(64);
    Blocs(2);
    h.NoteOn(60);
    Blocs();
    EXPECT_FLOAT_EQ(Clavier4(0), 0.0f) << c.legato;
    EXPECT_EQ(Gate(0), c.gateApres) << c.legato;
    Blocs();
    EXPECT_EQ(Gate(0), c.gateEnsuite) << c.legato;
    EXPECT_EQ(Trigger(0), c.triggerEnsuite) << c.legato;
    h.ToutRelacher();
    Blocs();
  }
}

TEST_F(CKorvanaNotes, UnisonPlaysOneKeyOnEveryVoice) {
  NbVoix(4);
  ModeVoix(1);
  EXPECT_EQ(m().NbVoix(), 4);
  h.NoteOn(62);
  Blocs();
  for (int64_t v = 0; v < 4; ++v) {
    EXPECT_EQ(m().ToucheVoix(v), 62) << v;
    EXPECT_EQ(Gate(v), 1.0f) << v;
  }
  h.NoteOn(55);  // lower: takes over on every voice
  Blocs();
  for (int64_t v = 0; v < 4; ++v) EXPECT_EQ(m().ToucheVoix(v), 55) << v;
}

TEST_F(CKorvanaNotes, AKeyPressedAgainWhileHeldRestartsItsVoice) {
  h.NoteOn(60);
  Blocs(2);
  h.NoteOn(60);
  Blocs();
  EXPECT_EQ(Gate(1), 0.0f);
  Blocs();
  EXPECT_EQ(Gate(1), 1.0f);
  EXPECT_EQ(Trigger(1), 1.0f);
  EXPECT_EQ(Trigger(1, 10), 0.0f);  // a pulse lasts ten samples
}

TEST_F(CKorvanaNotes, FootSwitchHoldsGatesUntilCleared) {
  h.Message().Etat = 1;
  h.Envoie(kCodePedale);
  h.NoteOn(60);
  Blocs();
  h.NoteOff(60);
  Blocs(3);
  EXPECT_EQ(Gate(1), 1.0f);
  EXPECT_TRUE(m().GetToucheEnfoncee(1));
  h.Message().Etat = 0;
  h.Envoie(kCodePedale);
  Blocs();
  EXPECT_EQ(Gate(1), 0.0f);
  EXPECT_FALSE(m().GetToucheEnfoncee(1));
}

TEST_F(CKorvanaNotes, RepeatModeWithoutClockLeavesGatesAlone) {
  NbVoix(3, 1);
  EXPECT_EQ(m().ModeRepetition(), 1);
  h.NoteOn(60);
  Blocs(2);
  EXPECT_EQ(Gate(1), 0.0f);
  EXPECT_EQ(Trigger(1), 0.0f);
}

TEST_F(CKorvanaNotes, RepeatModeOneFollowsTheClock) {
  NbVoix(3, 1);
  BufferAudio* horloge = m().GetAdrOutput(CKorvana::kSortiePedale, 0);  // a shared signal we drive
  h.Connecte(kPedale, kHorlogeRepetition);
  h.Message().Etat = 1;
  h.Envoie(kCodePedale);
  Blocs(2);
  // Every voice follows the clock, keys or not.
  EXPECT_EQ(Gate(0), 1.0f);
  EXPECT_EQ(Gate(2), 1.0f);
  h.Message().Etat = 0;
  h.Envoie(kCodePedale);
  Blocs(2);
  EXPECT_EQ(Gate(0), 0.0f);
  EXPECT_NE(horloge, nullptr);
}

TEST_F(CKorvanaNotes, RepeatModeTwoRetriggersHeldKeysWithTheClock) {
  NbVoix(3, 2);
  h.Connecte(kMolette, kHorlogeRepetition);  // the wheel serves as a clock we can drive
  auto horloge = [&](float valeur) {
    h.Message().Molette = valeur;
    h.Envoie(kCodeMolette);
    Blocs(20);
  };
  horloge(1.0f);
  EXPECT_EQ(Gate(1), 0.0f);  // no key held
  h.NoteOn(60);
  Blocs(2);
  EXPECT_EQ(Gate(1), 1.0f);
  horloge(0.0f);
  EXPECT_EQ(Gate(1), 0.0f);  // key held, clock low
  h.Message().Molette = 1.0f;
  h.Envoie(kCodeMolette);
  Blocs(2);  // the smoothed wheel passes 0.1 at the start of the second block
  EXPECT_EQ(Gate(1), 1.0f);
  EXPECT_EQ(Trigger(1), 1.0f);
  h.NoteOff(60);
  Blocs();
  EXPECT_EQ(Gate(1), 0.0f);
}

TEST_F(CKorvanaNotes, GateMessagesOpenAndCloseEveryVoice) {
  h.Envoie(kCodePorteOuverte);
  Blocs();
  for (int64_t v = 0; v < 3; ++v) EXPECT_EQ(Gate(v), 1.0f);
  h.Envoie(kCodePorteFermee);
  Blocs();
  for (int64_t v = 0; v < 3; ++v) EXPECT_EQ(Gate(v), 0.0f);
}

TEST_F(CKorvanaNotes, KeyboardVoltagesPerKey) {
  struct Cas {
    int64_t touche;
    float clavier1;
    float clavier4;
  };
  ModeVoix(0);
  for (const Cas c : {Cas{72, 0.25f, 1.0f}, Cas{48, -0.25f, -1.0f}, Cas{60, 0.0f, 0.0f}, Cas{66, 0.125f, 0.5f}}) {
    h.NoteOn(c.touche);
    Blocs();
    EXPECT_FLOAT_EQ(clavier1[0]->Donnees[0], c.clavier1) << c.touche;
    EXPECT_FLOAT_EQ(clavier4[0]->Donnees[43], c.clavier4) << c.touche;
    h.NoteOff(c.touche);
    Blocs();
  }
}

// The voice calls the engine offers besides the note ring: one voice retuned, released, cleared.
TEST_F(CKorvanaNotes, VoiceCallsRetuneReleaseAndClearOneVoice) {
  ModeVoix(0);
  h.NoteOn(72);
  Blocs();
  m().NoteReplace(48, 0);
  EXPECT_EQ(m().ToucheVoix(0), 48);
  EXPECT_FLOAT_EQ(clavier1[0]->Donnees[0], -0.25f);
  EXPECT_FLOAT_EQ(clavier4[0]->Donnees[43], -1.0f);
  m().NoteOff(0);
  EXPECT_EQ(m().ToucheVoix(0), -48);
  EXPECT_EQ(m().EtatGate(0), 0);
  m().InitSuiviClavier(0);
  EXPECT_EQ(clavier1[0]->Donnees[0], 0.0f);
  EXPECT_EQ(clavier4[0]->Donnees[43], 0.0f);
}

TEST_F(CKorvanaNotes, GlideMovesByTheStepPerBlock) {
  struct Cas {
    float tempsMs;
    float apresUnBloc;  // gliding key one block after a note on 60 from the latched 72
  };
  for (const Cas c : {Cas{0.0f, 60.0f}, Cas{12.7f, 60.0f}, Cas{127.0f, 71.9f}, Cas{1270.0f, 71.99f}}) {
    EngineHarness local;
    Prepare(local);
    CKorvana& moteur = local.Moteur();
    local.Message().Commutateur1 = 0;
    local.Message().Commutateur3 = 1;  // permanent portamento
    local.Message().TempsPortamento = c.tempsMs;
    local.Envoie(kCodePortamento);
    local.NoteOn(72);
    local.Bloc();
    local.NoteOn(60);
    local.Bloc();
    EXPECT_NEAR(moteur.ToucheGlissee(2), c.apresUnBloc, 1e-4) << c.tempsMs;
  }
}

TEST_F(CKorvanaNotes, GlideStartsFromTheLatchedKey) {
  Portamento(false, 127.0f, true);  // 0.1 semitone per block; the latch window is 200 blocks
  h.NoteOn(60);
  Blocs();
  EXPECT_FLOAT_EQ(m().ToucheGlissee(1), 60.0f);  // the first key of all: no glide; 60 is latched now
  Blocs(100);
  h.NoteOn(50);
  Blocs();
  EXPECT_NEAR(m().ToucheGlissee(2), 59.9f, 1e-4);  // inside the window: from 60, latch kept
  Blocs(120);
  h.NoteOn(70);
  Blocs();
  EXPECT_NEAR(m().ToucheGlissee(0), 60.1f, 1e-4);  // from 60; the window has passed, 70 is latched
  Blocs(10);
  h.NoteOn(40);
  Blocs();
  EXPECT_NEAR(m().ToucheGlissee(1), 69.9f, 1e-4);
}

// A restart forgets voices and keys but not the latched key: the next note glides from it, in
// every voice mode. Before any key has been played there is nothing to glide from.
TEST_F(CKorvanaNotes, AfterARestartTheNextNoteGlidesFromTheLatchedKey) {
  struct Cas {
    int64_t modeVoix;  // 2 polyphonic, 0 mono
    bool cleJoueeAvant;
    float apresUnBloc;  // gliding key one block after a note on 60
  };
  for (const Cas c : {Cas{2, false, 60.0f}, Cas{0, false, 60.0f}, Cas{2, true, 71.9f}, Cas{0, true, 71.9f}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.modeVoix << (c.cleJoueeAvant ? ", 72 played" : ""));
    EngineHarness local;
    Prepare(local);
    local.Message().ModeVoix = c.modeVoix;
    local.Envoie(kCodeModeVoix);
    local.Message().Commutateur1 = 0;
    local.Message().Commutateur3 = 1;
    local.Message().TempsPortamento = 127.0f;  // 0.1 semitone per block
    local.Envoie(kCodePortamento);
    if (c.cleJoueeAvant) {
      local.NoteOn(72);
      local.Bloc();
    }
    local.Moteur().PanicReStart();
    local.NoteOn(60);
    local.Bloc();
    int64_t voix = 0;
    while (voix < local.Moteur().NbVoix() && local.Moteur().ToucheVoix(voix) != 60) ++voix;
    ASSERT_LT(voix, local.Moteur().NbVoix());
    EXPECT_NEAR(local.Moteur().ToucheGlissee(voix), c.apresUnBloc, 1e-4);
  }
}

TEST_F(CKorvanaNotes, PortamentoFollowsItsSwitchAndItsInput) {
  Portamento(false, 127.0f, false);
  h.NoteOn(60);
  Blocs();
  EXPECT_FLOAT_EQ(m().ToucheGlissee(1), 60.0f);  // no switch, no glide
  h.Message().Etat = 1;
  h.Envoie(kCodeInterrupteurPortamento);
  h.NoteOn(62);
  Blocs();
  EXPECT_NEAR(m().ToucheGlissee(2), 60.1f, 1e-4);  // from the key latched by the first note
  // A patched enable input overrides the switch; the foot switch drives it here at 0.
  h.Connecte(kPedale, kPortamento);
  h.NoteOn(64);
  Blocs();
  EXPECT_FLOAT_EQ(m().ToucheGlissee(0), 64.0f);
}

TEST_F(CKorvanaNotes, BendMovesTheKeyboardVoltagesByItsRange) {
  ModeVoix(0);
  h.Message().PlageBend = 1.0f;
  h.Envoie(kCodePlageBend);
  EXPECT_FLOAT_EQ(m().PlageBend(), 48.0f);
  h.Message().PlageBend = 1.0f / 47.0f;
  h.Envoie(kCodePlageBend);
  EXPECT_FLOAT_EQ(m().PlageBend(), 2.0f);
  h.Message().Bend = 1.0f;
  h.Envoie(kCodeBend);
  h.NoteOn(60);
  Blocs(800);  // the bend is smoothed with a 1 ms time constant, one step per block
  EXPECT_NEAR(Clavier4(0), 2.0f / 12.0f, 1e-5);
}

TEST_F(CKorvanaNotes, FullRingRefusesNoteOnsButKeepsReleases) {
  h.NoteOn(60);
  Blocs();
  ASSERT_EQ(m().ToucheVoix(1), 60);
  h.NoteOn(62);
  h.NoteOn(64);
  for (int i = 0; i < 61; ++i) h.NoteOff(100);  // 63 unread events now
  h.NoteOn(70);   // refused
  h.NoteOff(60);  // kept for after the drain
  Blocs();
  EXPECT_EQ(m().ToucheVoix(1), -60);
  for (int64_t v = 0; v < 3; ++v) EXPECT_NE(m().ToucheVoix(v), 70);
  EXPECT_EQ(m().ToucheVoix(2), 62);

  for (int i = 0; i < 63; ++i) h.NoteOff(100);
  h.ToutRelacher();  // refused, kept
  Blocs();
  for (int64_t v = 0; v < 3; ++v) EXPECT_LE(m().ToucheVoix(v), 0) << v;
  Blocs();
  for (int64_t v = 0; v < 3; ++v) EXPECT_EQ(Gate(v), 0.0f) << v;
  h.NoteOn(72);  // the ring works again
  Blocs();
  EXPECT_TRUE(m().ToucheVoix(0) == 72 || m().ToucheVoix(1) == 72 || m().ToucheVoix(2) == 72);
}

TEST_F(CKorvanaNotes, VoiceModeAndCountMessagesReleaseEverythingFirst) {
  h.NoteOn(60);
  h.NoteOn(64);
  Blocs();
  NbVoix(40);
  EXPECT_EQ(m().NbVoixDemande(), 32);
  EXPECT_EQ(m().NbVoix(), 32);
  EXPECT_LT(m().ToucheVoix(1), 0);
  ModeVoix(0);
  EXPECT_EQ(m().NbVoix(), 1);
  NbVoix(8);
  EXPECT_EQ(m().NbVoix(), 1);  // mono keeps one voice until the mode changes
  ModeVoix(2);
  EXPECT_EQ(m().NbVoix(), 8);
  NbVoix(0);
  EXPECT_EQ(m().NbVoixDemande(), 1);
  ModeVoix(7);  // unknown mode: only the release
  EXPECT_EQ(m().NbVoix(), 1);
}

TEST_F(CKorvanaNotes, PressureReachesOnlySoundingVoicesOfTheKey) {
  h.NoteOn(60);
  h.NoteOn(64);
  Blocs();
  h.Message().Note = 60;
  h.Message().Pression = 0.7f;
  h.Envoie(kCodePression);
  EXPECT_FLOAT_EQ(m().PressionCible(1), 0.7f);
  EXPECT_FLOAT_EQ(m().PressionCible(2), 0.0f);
  h.Message().Note = -1;
  h.Message().Pression = 0.3f;
  h.Envoie(kCodePression);
  EXPECT_FLOAT_EQ(m().PressionCible(1), 0.3f);
  EXPECT_FLOAT_EQ(m().PressionCible(2), 0.3f);
}

}  // namespace c_korvana_notes_test
