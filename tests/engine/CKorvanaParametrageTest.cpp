// Setting messages of the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/EngineHarness.h"

// The width is held between 0 and 0.99, and the corrected value goes back into the sender's
// record: 1.2 becomes 0.99 in both the oscillator and the message. A record reused for a later
// message therefore carries the clamped width.
TEST(CKorvanaParametrage, OscillatorPulseWidthIsClampedAndWrittenBack) {
  struct Cas {
    float donne;
    float garde;
  };
  for (const Cas c : {Cas{1.2f, 0.99f}, Cas{-0.1f, 0.0f}, Cas{0.4f, 0.4f}}) {
    EngineHarness h;
    h.Message().NumOscillateur = 1;
    h.Message().Gamme = 3;
    h.Message().Accord = 1.0f;
    h.Message().Coefficient = c.donne;
    h.Envoie(kCodeOscillateur);
    EXPECT_FLOAT_EQ(h.Moteur().LargeurOscillateur(1), c.garde);
    EXPECT_FLOAT_EQ(h.Message().Coefficient, c.garde);
  }
}

TEST(CKorvanaParametrage, OscillatorRangeAndCoarseTuneGiveTheFrequencyFactor) {
  struct Cas {
    int64_t gamme;
    float accord;
    float frequence;
    float facteur;
    int64_t libre;
  };
  // Outside range 0 the factor is 261.62 * 2^(range - 3) * tuning * 2^((entry - 24) / 12), where
  // entry is the frequency setting times 48. For range 3 and 0.75 the entry is 36, one octave up,
  // giving 523.24. For range 5 with tuning 0.5, the two octaves up and the halving leave a factor
  // of 2, again 523.24.
  const Cas cas[] = {
      {3, 1.0f, 0.5f, 261.62f, 0},         // coarse entry 24 = 1.0
      {3, 1.0f, 0.75f, 523.24f, 0},        // entry 36 = 2.0
      {1, 1.0f, 0.5f, 65.405f, 0},         // range 1: two octaves down
      {5, 0.5f, 0.5f, 523.24f, 0},         // range 5 at half tuning
      {3, 1.0f, 0.0f, 65.405f, 0},         // entry 0 = 2^-2
      {3, 1.0f, 1.0f, 1046.48f, 0},        // entry 48 = 2^2
      {0, 1.0f, 3.5f, 3.5f, 1},            // free-running: the factor is the frequency
      {0, 1.0f, 0.0f, 1e-4f, 1},           // at least 1e-4
  };
  for (const Cas& c : cas) {
    EngineHarness h;
    h.Message().NumOscillateur = 0;
    h.Message().Gamme = c.gamme;
    h.Message().Accord = c.accord;
    h.Message().Frequence = c.frequence;
    h.Envoie(kCodeOscillateur);
    // The tolerance is relative because the expected factors run from 1e-4 to over 1000.
    EXPECT_NEAR(h.Moteur().FacteurFrequenceOscillateur(0), c.facteur, c.facteur * 1e-5) << c.gamme << " " << c.frequence;
    EXPECT_EQ(h.Moteur().LibreOscillateur(0), c.libre);
  }
}

TEST(CKorvanaParametrage, UnknownRangeChangesOnlyWidthAndSync) {
  EngineHarness h;
  h.Message().NumOscillateur = 9;  // clamped to oscillator 3
  h.Message().Gamme = 6;
  h.Message().Accord = 3.0f;
  h.Message().Frequence = 1.0f;
  h.Message().Coefficient = 0.3f;
  h.Message().ModeSynchro = 1;
  h.Envoie(kCodeOscillateur);
  // Still the factor of a fresh engine, although the message carried a tuning of 3 and a frequency
  // of 1: with range 6 both are ignored, while width and sync below are taken.
  EXPECT_FLOAT_EQ(h.Moteur().FacteurFrequenceOscillateur(2), 261.62f);
  EXPECT_EQ(h.Moteur().LibreOscillateur(2), 0);
  EXPECT_FLOAT_EQ(h.Moteur().LargeurOscillateur(2), 0.3f);
  EXPECT_EQ(h.Moteur().SynchroOscillateur(2), 1);
}

TEST(CKorvanaParametrage, PortamentoStepFromTime) {
  struct Cas {
    float tempsMs;
    float pas;
  };
  // The step is 12.7 / time, so 100 ms gives 0.127; a time of 0 gives 1 instead of a division by
  // zero. A step of 1 is not a glide of one semitone per block: the note tests show it reaching 60
  // from 72 within one block.
  for (const Cas c : {Cas{0.0f, 1.0f}, Cas{12.7f, 1.0f}, Cas{100.0f, 0.127f}, Cas{1.0f, 12.7f}}) {
    EngineHarness h;
    h.Message().TempsPortamento = c.tempsMs;
    h.Envoie(kCodePortamento);
    EXPECT_FLOAT_EQ(h.Moteur().PasPortamento(), c.pas) << c.tempsMs;
  }
}

TEST(CKorvanaParametrage, MasterTuningAndVolume) {
  EngineHarness h;
  h.Message().Accord = 1.02f;
  h.Message().Valeur = -6.0f;
  h.Envoie(kCodeAccordGeneral);
  EXPECT_FLOAT_EQ(h.Moteur().AccordGeneral(), 1.02f);
  // The value is in decibels: 10^(-6 / 20) = 0.501187.
  EXPECT_NEAR(h.Moteur().CibleGainGeneral(), 0.501187f, 1e-5);
}

TEST(CKorvanaParametrage, SampleRateChangeFallsBackTo44100) {
  struct Cas {
    float donnee;
    float retenue;
  };
  for (const Cas c : {Cas{48000.0f, 48000.0f}, Cas{0.0f, 44100.0f}, Cas{-96000.0f, 44100.0f},
                      Cas{std::numeric_limits<float>::quiet_NaN(), 44100.0f},
                      Cas{std::numeric_limits<float>::infinity(), 44100.0f}}) {
    // Starting at 96000 tells the fallback apart from simply keeping the previous rate. NaN needs
    // its own case because every ordered comparison with it is false, so a plain "rate <= 0" test
    // would let it through.
    EngineHarness h(96000.0f);
    h.Message().FreqEch = c.donnee;
    h.Envoie(kCodeFreqEch);
    EXPECT_EQ(h.Moteur().FreqEch(), c.retenue);
  }
}

TEST(CKorvanaParametrage, AnalogVariationSpreadsTheVoices) {
  EngineHarness h;
  for (int64_t v = 0; v < 32; ++v) EXPECT_NEAR(h.Moteur().Desaccord(v), 1.0f, 1.1e-4f);
  h.Message().Accord = 1.0f;
  h.Envoie(kCodeVariationAnalogique);
  EXPECT_NEAR(h.Moteur().Desaccord(0), 1.0f, 1.1e-4f);
  // With the amount at 1, voice v is detuned by v / 32 * 0.22, so voice 16 gets 1 + 0.11 and voice
  // 0 stays near 1. The tolerance of 1.1e-4 leaves room for the small deviation also allowed
  // before the message.
  EXPECT_NEAR(h.Moteur().Desaccord(16), 1.11f, 1.1e-4f);
  EXPECT_NEAR(h.Moteur().Desaccord(31), 1.0f + 31.0f / 32.0f * 0.22f, 1.1e-4f);
}

TEST(CKorvanaParametrage, CodesWithoutAMeaningChangeNothing) {
  // Two engines play the same reference tone; one also receives every code without a row, with
  // a record full of values. Both must render the same samples.
  EngineHarness a, b;
  for (EngineHarness* h : {&a, &b}) {
    h->Message().Etat = 1;
    h->Envoie(kCodeTonReference);
  }
  // Filled only after the tone message has been sent, so these values can reach engine b solely
  // through the codes under test. A code wrongly taken as a sample rate change, for instance,
  // would move b to 8000 Hz.
  ParamKorvana& m = b.Message();
  m.Etat = 3;
  m.Note = 60;
  m.Velocite = 100;
  m.Niveau1 = m.Niveau2 = m.Niveau3 = 0.3f;
  m.Accord = 2.0f;
  m.Valeur = -20.0f;
  m.FreqEch = 8000.0f;
  for (int64_t code : {8, 10, 11, 12, 13, 14, 15, 26, 27, 28, 29, 30, 31, 42, 43, 44, 45, 46, 47, 58, 59, 60, 61,
                       62, 63, 72, 100, -1}) {
    EXPECT_EQ(b.Moteur().Parametrage(&m, code), 0) << code;
  }
  // A null record returns 0 even with a code that has a meaning.
  EXPECT_EQ(b.Moteur().Parametrage(nullptr, kCodeFreqEch), 0);
  const auto sa = a.Rend(4410);
  const auto sb = b.Rend(4410);
  // Exact equality works because both engines got the same tone message; a stray change in level,
  // rate or phase would show in the samples.
  EXPECT_EQ(sa.gauche, sb.gauche);
  EXPECT_EQ(sa.droite, sb.droite);
}
