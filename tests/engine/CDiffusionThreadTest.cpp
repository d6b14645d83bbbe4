#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/CDiffusion.h"

namespace c_diffusion_thread_test {

constexpr int64_t kBloc = 44;

struct Reverb {
  CDiffusion diffusion;
  BufferAudio* gauche = nullptr;

  explicit Reverb(float fs) {
    ParamDiffusion p;
    p.TailleBloc = kBloc;
    p.TailleHistorique = 12;
    EXPECT_EQ(diffusion.Init(&p, CDiffusion::kCodeTailles, fs), 0);
    p.Etat = CDiffusion::kTypeStandard;
    diffusion.Parametrage(&p, CDiffusion::kCodeType);
    gauche = diffusion.GetAdrOutput(CDiffusion::kSortieGauche, 0);
  }
  std::vector<float> Traite(int64_t blocs) {
    std::vector<float> sortie, entree(kBloc);
    for (int64_t b = 0; b < blocs; ++b) {
      for (int64_t i = 0; i < kBloc; ++i) entree[i] = std::sin(0.05f * static_cast<float>(b * kBloc + i));
      diffusion.GestionDiffusion(entree.data());
      sortie.insert(sortie.end(), gauche->Donnees, gauche->Donnees + kBloc);
    }
    return sortie;
  }
};

// The host makes tanks ready for ever higher rates on its own thread while the audio thread runs
// the reverb and changes the rate: every tank made ready is taken over or freed once (the
// sanitizers watch), and the reverb ends as a new one at the highest rate.
TEST(CDiffusionThread, TanksMadeReadyWhileTheReverbRunsChangeHandsCleanly) {
  constexpr int kEtapes = 100;
  const auto frequence = [](int etape) { return 8000.0f + 15000.0f * static_cast<float>(etape); };
  Reverb r(frequence(0));
  std::atomic<int> etape{0};
  std::atomic<bool> fini{false};
  std::thread audio([&] {
    do {
      r.diffusion.ChgtFreq(frequence(etape.load()));
      r.diffusion.ReStart();
      r.Traite(8);
    } while (!fini.load());
  });
  for (int i = 1; i <= kEtapes; ++i) {
    ASSERT_EQ(r.diffusion.Reserve(frequence(i)), 0);
    etape.store(i);
    std::this_thread::yield();
  }
  fini.store(true);
  audio.join();
  ASSERT_EQ(r.diffusion.Reserve(frequence(kEtapes)), 0);
  r.diffusion.ChgtFreq(frequence(kEtapes));
  r.diffusion.ReStart();
  Reverb neuve(frequence(kEtapes));
  EXPECT_TRUE(r.Traite(2000) == neuve.Traite(2000));
}

}  // namespace c_diffusion_thread_test
