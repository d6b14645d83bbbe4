/*
 * Runs a step sequencer from its free clock, from a tempo and from a step trigger, and checks step
 * timing, the one-row and two-row layouts, quantised outputs, random order and the return to the
 * start. The Sequenceur helper pairs the module with one parameter block whose fields persist, so
 * a value set for one message is still there for the next. The timing tests connect an output,
 * send the clock settings, toggle it into motion and then watch the current step block by block.
 */
#include "engine/CSequenceur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace c_sequenceur_test {

constexpr int64_t kBloc = 44;

struct Sequenceur {
  CSequenceur seq;
  ParamSequenceur p;

  explicit Sequenceur(float fs = 44100.0f, int64_t nbVoix = 1) {
    p.NbVoix = nbVoix;
    p.TailleBloc = kBloc;
    p.TailleHistorique = 12;
    EXPECT_EQ(seq.Init(&p, CSequenceur::kCodeNbVoix, fs), 0);
  }

  // Sends a complete free-clock message but leaves Niveau1 and Commutateur2 as they are. EtatPas
  // carries the reset option here and the switch position in the step-switch message, so each use
  // overwrites the other.
  void Horloge(float vitesse, int64_t mode16 = 1, int64_t sautReset = 1) {
    p.Synchro = 0;
    p.Vitesse = vitesse;
    p.Coefficient = 0.5f;
    p.Mode16Pas = mode16;
    p.EtatPas = sautReset;
    p.Option = 1;
    seq.Parametrage(&p, CSequenceur::kCodeHorloge);
  }

  // The same message starts and stops: the first call sets the sequencer going, the next one halts
  // it.
  void MarcheArret() { seq.Parametrage(&p, CSequenceur::kCodeMarcheArret); }

  // Renders n blocks and returns the sample positions where the current step changed.
  std::vector<int64_t> ChangementsDePas(int64_t nbBlocs) {
    std::vector<int64_t> positions;
    int64_t pas = seq.PasCourant();
    for (int64_t b = 0; b < nbBlocs; ++b) {
      seq.GestionSequenceur();
      // The step is read once per block, so a change is dated to the start of its block and may be
      // up to 44 samples early.
      if (seq.PasCourant() != pas) positions.push_back(b * kBloc);
      pas = seq.PasCourant();
    }
    return positions;
  }

  float Premier(int64_t code, int64_t voix = 0) { return seq.GetAdrOutput(code, voix)->Donnees[0]; }
};

// Each interval may be off by one block because of that dating, but the mean only by 2.2 samples,
// which catches a rate that is slightly wrong or drifts.
void AttendPeriode(const std::vector<int64_t>& positions, double echantillonsParPas) {
  ASSERT_GE(positions.size(), 16u);
  for (size_t i = 1; i < positions.size(); ++i)
    EXPECT_NEAR(static_cast<double>(positions[i] - positions[i - 1]), echantillonsParPas, kBloc) << "step " << i;
  const double moyenne = static_cast<double>(positions.back() - positions.front()) / (positions.size() - 1);
  EXPECT_NEAR(moyenne, echantillonsParPas, 0.05 * kBloc);
}

TEST(CSequenceur, FreeClockStepsAtItsRate) {
  for (float vitesse : {10.0f, 4.0f, 25.0f}) {
    Sequenceur s;
    s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
    s.Horloge(vitesse);
    s.MarcheArret();
    const double parPas = 44100.0 / vitesse;
    // Time for 18 steps, to be sure of the 16 changes AttendPeriode asks for. At 10 steps per
    // second that is 1804 blocks.
    const auto positions = s.ChangementsDePas(static_cast<int64_t>(parPas * 18 / kBloc));
    SCOPED_TRACE(vitesse);
    AttendPeriode(positions, parPas);
  }
}

TEST(CSequenceur, TempoClockRunsTwoStepsPerSecondAt120Bpm) {
  for (float fs : {44100.0f, 48000.0f}) {
    Sequenceur s(fs);
    s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
    // The fields are filled by hand because Horloge would switch the tempo sync off. One step per
    // beat at 120 BPM lasts half a second: 22050 samples at 44.1 kHz, 24000 at 48 kHz.
    s.p.Synchro = 1;
    s.p.Tempo = 120.0f;
    s.p.ValeurSynchro = 1;
    s.p.Coefficient = 0.5f;
    s.p.Mode16Pas = 1;
    s.p.EtatPas = 1;
    s.seq.Parametrage(&s.p, CSequenceur::kCodeHorloge);
    s.MarcheArret();
    const double parPas = fs / 2.0;
    SCOPED_TRACE(fs);
    AttendPeriode(s.ChangementsDePas(static_cast<int64_t>(parPas * 18 / kBloc)), parPas);
  }
}

TEST(CSequenceur, BusesFollowTheStepSwitches) {
  Sequenceur s;
  for (int64_t code : {CSequenceur::kSortieBus1, CSequenceur::kSortieBus2, CSequenceur::kSortieHorlogeBus1})
    s.seq.GetAdrOutput(code, 0);
  s.Horloge(50.0f);
  s.MarcheArret();
  // 500 blocks at 50 steps per second cover about 25 steps, so all 16 are visited. No switch has
  // been moved, so each one must feed bus 2 with a steady 1 and leave bus 1 at zero.
  for (int b = 0; b < 500; ++b) {
    s.seq.GestionSequenceur();
    ASSERT_EQ(s.Premier(CSequenceur::kSortieBus1), 0.0f);
    ASSERT_EQ(s.Premier(CSequenceur::kSortieHorlogeBus1), 0.0f);
    ASSERT_EQ(s.Premier(CSequenceur::kSortieBus2), 1.0f);
  }
}

TEST(CSequenceur, ResetSwitchOnTheFirstStepHoldsItWithTheGateUp) {
  Sequenceur s;
  s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
  s.p.NumPas = 0;
  s.p.EtatPas = 2;
  // Has to be sent before Horloge, which writes its own value into EtatPas.
  s.seq.Parametrage(&s.p, CSequenceur::kCodeCommutateurPas);
  s.Horloge(20.0f, 1, 0);
  s.MarcheArret();
  // About 20 clock periods pass. The gate must stay at 1 throughout, not pulse, as it would on a
  // sequencer that steps normally.
  for (int b = 0; b < 1000; ++b) {
    s.seq.GestionSequenceur();
    ASSERT_EQ(s.seq.PasCourant(), 0);
    ASSERT_EQ(s.Premier(CSequenceur::kSortieHorloge), 1.0f);
  }
}

TEST(CSequenceur, SwitchingToTwoRowsKeepsTheStepInItsColumn) {
  Sequenceur s;
  s.seq.GetAdrOutput(CSequenceur::kSortieB, 0);
  for (int64_t pas = 0; pas < 16; ++pas) {
    s.p.NumPas = pas;
    s.p.ValeurPas = 0.05f * static_cast<float>(pas);
    s.p.Etat = 0;
    s.seq.Parametrage(&s.p, CSequenceur::kCodeValeurPas);
  }
  // The loop above ended on step 15, so the value of step 12 is sent again just to select it.
  s.p.NumPas = 12;
  s.p.ValeurPas = 0.6f;
  s.seq.Parametrage(&s.p, CSequenceur::kCodeValeurPas);  // stopped: selects step 12
  ASSERT_EQ(s.seq.PasCourant(), 12);
  // With mode 0 the 16 steps become two rows of eight, and step 12 becomes column 12 - 8 = 4.
  // GetEtat counts from 1, so its arguments 5 and 13 are steps 4 and 12.
  s.Horloge(1.0f, 0);
  EXPECT_EQ(s.seq.PasCourant(), 4);
  EXPECT_EQ(s.seq.GetEtat(5), 1);
  EXPECT_EQ(s.seq.GetEtat(13), 1);  // both rows of the column light
  EXPECT_EQ(s.seq.GetEtat(1), 0);
  for (int b = 0; b < 2000; ++b) s.seq.GestionSequenceur();
  EXPECT_NEAR(s.Premier(CSequenceur::kSortieB), 0.6f, 1e-4f);  // row B of column 4 is step 12
}

TEST(CSequenceur, QuantisedOutputsRoundToSemitonesAndAddTheKeyboard) {
  struct Cas {
    float valeur, attendu;
  };
  // A value spans 24 semitones per unit and the output counts 1/48 for each: 0.5 gives 12
  // semitones, or 0.25. 0.01 is 0.24 semitone and rounds to 0, 0.03 is 0.72 and rounds to 1, and
  // negative values mirror this.
  for (const Cas c : {Cas{0.5f, 0.25f}, Cas{-0.5f, -0.25f}, Cas{0.01f, 0.0f}, Cas{0.03f, 1.0f / 48.0f},
                      Cas{-0.03f, -1.0f / 48.0f}}) {
    Sequenceur s;
    s.seq.GetAdrOutput(CSequenceur::kSortieQuantA, 0);
    s.p.NumPas = 0;
    s.p.ValeurPas = c.valeur;
    s.seq.Parametrage(&s.p, CSequenceur::kCodeValeurPas);
    for (int b = 0; b < 300; ++b) s.seq.GestionSequenceur();  // row A settles on its target
    EXPECT_FLOAT_EQ(s.Premier(CSequenceur::kSortieQuantA), c.attendu) << c.valeur;
  }
}

TEST(CSequenceur, FmAmountInsideASnapIntervalDividesThePeriodExactly) {
  struct Cas {
    float quantite, rapport;
  };
  // The factors follow 2^(6 × amount): 0.5 is three octaves, so 2 steps per second become 16. The
  // first two amounts are rounded decimals that still have to give exact factors.
  for (const Cas c : {Cas{0.1667f, 2.0f}, Cas{0.3333f, 4.0f}, Cas{0.5f, 8.0f}}) {
    Sequenceur s;
    s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
    CSortie fm;
    CSortie::Format f;
    f.Commun = true;
    ASSERT_EQ(fm.Init(f), 0);
    std::fill_n(fm.Bloc(0), kBloc, 1.0f);
    s.seq.SetAdrBufferInput(CSequenceur::kEntreeFm, fm.Acquiert(0), 0);
    s.Horloge(2.0f);
    s.p.Niveau1 = c.quantite;
    // Horloge has already sent the clock message without the amount, so it is sent again once
    // Niveau1 is set.
    s.seq.Parametrage(&s.p, CSequenceur::kCodeHorloge);
    s.MarcheArret();
    const double parPas = 44100.0 / (2.0 * c.rapport);
    SCOPED_TRACE(c.quantite);
    AttendPeriode(s.ChangementsDePas(static_cast<int64_t>(parPas * 18 / kBloc)), parPas);
  }
}

TEST(CSequenceur, StepTriggerAdvancesAStoppedSequencerOneStepPerEdge) {
  Sequenceur s;
  s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
  s.Horloge(1.0f);
  CSortie declencheur;
  CSortie::Format f;
  f.Commun = true;
  ASSERT_EQ(declencheur.Init(f), 0);
  s.seq.SetAdrBufferInput(CSequenceur::kEntreePas, declencheur.Acquiert(0), 0);
  // The sequencer is never started, so only the trigger can move it. Held high for ten blocks it
  // must advance one step, and the ten low blocks prepare the next rising edge.
  for (int front = 1; front <= 3; ++front) {
    std::fill_n(declencheur.Bloc(0), kBloc, 1.0f);
    for (int b = 0; b < 10; ++b) s.seq.GestionSequenceur();
    EXPECT_EQ(s.seq.PasCourant(), front);
    std::fill_n(declencheur.Bloc(0), kBloc, 0.0f);
    for (int b = 0; b < 10; ++b) s.seq.GestionSequenceur();
  }
  EXPECT_EQ(s.seq.GetEtatClk(), 1);
  EXPECT_EQ(s.seq.GetEtatClk(), 0);  // read and cleared
}

TEST(CSequenceur, RandomOrderStaysInsideTheRows) {
  for (int64_t mode16 : {1, 0}) {
    Sequenceur s;
    s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
    s.p.Commutateur2 = 1;
    s.Horloge(200.0f, mode16);
    s.p.Commutateur2 = 1;
    s.seq.Parametrage(&s.p, CSequenceur::kCodeHorloge);
    s.MarcheArret();
    // At 200 steps per second this makes almost 4000 random draws, enough to expose an index
    // beyond the last step of either layout.
    for (int b = 0; b < 20000; ++b) {
      s.seq.GestionSequenceur();
      ASSERT_LE(s.seq.PasCourant(), mode16 ? 15 : 7);
    }
  }
}

TEST(CSequenceur, StoppedSequencerReturnsToTheFirstStepAfterTwoThousandBlocks) {
  Sequenceur s;
  s.seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
  s.Horloge(100.0f);
  s.MarcheArret();
  // 2200 samples at 441 per step move the sequencer some way in, well short of the 16 steps after
  // which it would be back at 0.
  for (int b = 0; b < 50; ++b) s.seq.GestionSequenceur();
  ASSERT_NE(s.seq.PasCourant(), 0);
  s.MarcheArret();
  // The two loops bracket the delay: the step still stands after 1990 blocks and is back at 0 by
  // 2010.
  for (int b = 0; b < 1990; ++b) s.seq.GestionSequenceur();
  EXPECT_NE(s.seq.PasCourant(), 0);
  for (int b = 0; b < 20; ++b) s.seq.GestionSequenceur();
  EXPECT_EQ(s.seq.PasCourant(), 0);
}

}  // namespace c_sequenceur_test
