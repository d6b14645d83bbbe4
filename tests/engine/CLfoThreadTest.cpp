/*
 * Renders an LFO on one thread while the test thread polls GetEtat, until five flashes are counted
 * or thirty seconds pass.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/CLfo.h"

namespace c_lfo_thread_test {

// The editor reads the lamp from its own thread while the audio thread renders.
TEST(CLfoThread, LampIsReadFromAnotherThread) {
  ParamLfo param;
  param.TailleBloc = Moteur::kTailleBloc;
  param.TailleHistorique = 12;
  param.NbVoix = 1;
  CLfo lfo;
  ASSERT_EQ(lfo.Init(&param, CLfo::kModeInit, 44100.0f), 0);
  param.Vitesse = 50.0f;
  param.Forme = 0.5f;
  lfo.Parametrage(&param, CLfo::kCodeReglages);
  lfo.GetAdrOutput(CLfo::kSinus, 0);

  std::atomic<bool> fini{false};
  std::thread audio([&] {
    while (!fini.load()) {
      lfo.GestionLfo();
      std::this_thread::yield();
    }
  });
  int64_t eclats = 0;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (eclats < 5 && std::chrono::steady_clock::now() < limite) {
    eclats += lfo.GetEtat();
    std::this_thread::yield();
  }
  // The audio thread uses lfo by reference, so it must be stopped and joined before lfo leaves
  // scope.
  fini.store(true);
  audio.join();
  EXPECT_GE(eclats, 5);
}

}  // namespace c_lfo_thread_test
