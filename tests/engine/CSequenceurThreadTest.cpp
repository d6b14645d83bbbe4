/*
 * Runs the sequencer in a second thread while the test's own thread polls the clock lamp and the
 * 16 step lamps, checking that no step lamp reads above 1 and that the clock shows at least once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/CSequenceur.h"

// The editor polls the lamps from its own thread while the audio thread runs the sequencer.
TEST(CSequenceurThread, LampsAreReadWhileTheSequencerRuns) {
  CSequenceur seq;
  ParamSequenceur p;
  p.NbVoix = 1;
  p.TailleBloc = 44;
  p.TailleHistorique = 12;
  ASSERT_EQ(seq.Init(&p, CSequenceur::kCodeNbVoix, 44100.0f), 0);
  seq.GetAdrOutput(CSequenceur::kSortieHorloge, 0);
  p.Vitesse = 500.0f;
  p.Coefficient = 0.5f;
  p.Mode16Pas = 1;
  p.EtatPas = 1;
  p.Option = 1;
  seq.Parametrage(&p, CSequenceur::kCodeHorloge);
  seq.Parametrage(&p, CSequenceur::kCodeMarcheArret);

  std::atomic<bool> fini{false};
  std::thread audio([&] {
    for (int b = 0; b < 200000; ++b) seq.GestionSequenceur();
    fini = true;
  });
  int64_t eclairs = 0;
  while (!fini) {
    eclairs += seq.GetEtatClk();
    for (int64_t n = 1; n <= 16; ++n) ASSERT_LE(seq.GetEtat(n), 1);
  }
  audio.join();
  // Reading once more after the join keeps the count meaningful when the worker ended before the
  // polling loop had run.
  eclairs += seq.GetEtatClk();
  EXPECT_GT(eclairs, 0);
}
