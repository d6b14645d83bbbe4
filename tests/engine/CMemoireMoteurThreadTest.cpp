// The engine's memory taken and given back by several threads at once, as instances are made and
// closed on a host's threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/CMemoireMoteur.h"

namespace c_memoire_moteur_thread_test {

TEST(CMemoireMoteurThreads, ThreadsNeverShareABlock) {
  const int64_t avant = CMemoireMoteur::NbRegions();
  constexpr int kFils = 4;
  constexpr int kTours = 200;
  constexpr size_t kTaille = 10000;  // a few hundred blocks a region: regions open and close
  std::vector<int> erreurs(kFils, 0);
  std::vector<std::thread> fils;
  for (int f = 0; f < kFils; ++f) {
    fils.emplace_back([f, &erreurs] {
      std::vector<unsigned char*> blocs;
      for (int tour = 0; tour < kTours; ++tour) {
        auto* bloc = static_cast<unsigned char*>(CMemoireMoteur::Alloue(kTaille));
        std::memset(bloc, f + 1, kTaille);
        blocs.push_back(bloc);
        if (tour % 3 == 2) {
          // Each thread's blocks still hold its own mark, then some go back.
          for (unsigned char* b : blocs)
            for (size_t j = 0; j < kTaille; j += 512) erreurs[f] += b[j] != f + 1;
          CMemoireMoteur::Libere(blocs.front());
          blocs.erase(blocs.begin());
        }
      }
      for (unsigned char* b : blocs) CMemoireMoteur::Libere(b);
    });
  }
  for (std::thread& t : fils) t.join();
  for (int f = 0; f < kFils; ++f) EXPECT_EQ(erreurs[f], 0) << "thread " << f;
  EXPECT_EQ(CMemoireMoteur::NbRegions(), avant);
}

}  // namespace c_memoire_moteur_thread_test
