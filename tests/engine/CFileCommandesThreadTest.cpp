// The command queue between producer threads and the rendering thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/CFileCommandes.h"
#include "support/EngineHarness.h"
#include "tests/support/Eventually.h"

namespace c_file_commandes_thread_test {

using namespace IdsPatch;

// Renders host blocks and applies the queue between them until told to stop.
class Rendu {
 public:
  // The body starts the thread only once every member is built, so the lambda never sees an
  // uninitialised counter. Both references must outlive this object: the tests declare the engine
  // and the queue first, so they are destroyed last.
  Rendu(EngineHarness& h, CFileCommandes& file) : m_h(h), m_file(file) {
    m_fil = std::thread([this] {
      std::vector<float> g(256), d(256);
      while (!m_arret.load(std::memory_order_acquire)) {
        m_appliquees.fetch_add(m_file.Applique(m_h.Moteur()), std::memory_order_release);
        int64_t n = 256, encore = 0;
        m_h.Moteur().SortieEchantillons(g.data(), d.data(), &n, &encore);
        m_blocs.fetch_add(1, std::memory_order_release);
      }
      // Commands pushed between the last pass of the loop and the stop request would otherwise
      // stay queued; this drain picks them up before the thread ends.
      m_appliquees.fetch_add(m_file.Applique(m_h.Moteur()), std::memory_order_release);
    });
  }
  ~Rendu() { Arrete(); }
  // Can be called twice: the destructor calls it again after a test's explicit call, and
  // joinable() is then false. Once it returns, the engine belongs to the calling thread.
  void Arrete() {
    m_arret.store(true, std::memory_order_release);
    if (m_fil.joinable()) m_fil.join();
  }
  int64_t Appliquees() const { return m_appliquees.load(std::memory_order_acquire); }

 private:
  EngineHarness& m_h;
  CFileCommandes& m_file;
  std::atomic<bool> m_arret{false};
  std::atomic<int64_t> m_appliquees{0};
  std::atomic<int64_t> m_blocs{0};
  std::thread m_fil;
};

// 1 once the queue took the push, 0 when it never had room.
int64_t PousseAvecReessai(const std::function<bool()>& pousse) { return eventually(pousse) ? 1 : 0; }

TEST(CFileCommandesThread, CommandsFromOtherThreadsReachTheRenderingEngineInOrder) {
  EngineHarness h;
  CFileCommandes file;
  Rendu rendu(h, file);

  constexpr int kProducteurs = 3;
  constexpr int kParProducteur = 2000;
  std::atomic<int64_t> poussees{0};
  std::vector<std::thread> producteurs;
  for (int p = 0; p < kProducteurs; ++p) {
    producteurs.emplace_back([&, p] {
      ParamKorvana message;
      for (int i = 0; i < kParProducteur; ++i) {
        // Each producer has its own ten keys: producer 2 at i = 7 sends 40 + 20 + 7 = 67, and no
        // other producer reaches 60 to 69.
        const int64_t touche = 40 + p * 10 + i % 10;
        int64_t ok = 0;
        switch (i % 4) {
          case 0: ok = PousseAvecReessai([&] { return file.PousseNote(kEtatNoteOn, touche, 100); }); break;
          case 1: ok = PousseAvecReessai([&] { return file.PousseNote(0, touche, 0); }); break;
          case 2:
            message.Niveau1 = 0.5f;
            message.Niveau2 = 0.5f;
            message.Niveau3 = static_cast<float>(i % 3) / 2.0f;
            ok = PousseAvecReessai([&] { return file.PousseMessage(message, kCodeMixeur); });
            break;
          default: {
            const float courbe[3] = {0.0f, 0.5f, 1.0f};
            ok = PousseAvecReessai([&] { return file.PousseCourbe(p, courbe, 3); });
            break;
          }
        }
        // A push that timed out adds 0, so the counter holds accepted commands only and can be
        // compared with the number applied.
        poussees.fetch_add(ok);
      }
    });
  }
  // Joining first puts every command below behind all those of the producers in the queue.
  for (std::thread& t : producteurs) t.join();
  EXPECT_EQ(poussees.load(), kProducteurs * kParProducteur);

  // One producer's last word wins: the master volume set last is the one in force.
  ParamKorvana volume;
  volume.Accord = 1.0f;
  for (int i = 0; i < 50; ++i) {
    // Runs from 0 down to -49, so the gain expected at the end is 10^(-2.45), about 0.00355.
    // Stopping one command short would give 0.00398, far outside the tolerance.
    volume.Valeur = static_cast<float>(-i);
    poussees.fetch_add(PousseAvecReessai([&] { return file.PousseMessage(volume, kCodeAccordGeneral); }));
  }
  // The result depends on the order: if the disconnection were applied first, the left input would
  // end up connected instead of reading -1.
  poussees.fetch_add(PousseAvecReessai([&] { return file.PousseConnexion(kSortieBruit, kGaucheMixer); }));
  poussees.fetch_add(PousseAvecReessai([&] { return file.PousseDeconnexion(kGaucheMixer); }));
  poussees.fetch_add(PousseAvecReessai([&] { return file.PousseConnexion(kClavier4, kDroiteMixer); }));

  // Waits for the last accepted command, then stops the thread, because the engine is read below
  // without a lock.
  ASSERT_TRUE(eventually([&] { return rendu.Appliquees() == poussees.load(); }));
  rendu.Arrete();
  EXPECT_NEAR(h.Moteur().CibleGainGeneral(), std::pow(10.0f, -49.0f * 0.05f), 1e-6);
  EXPECT_EQ(h.Moteur().RetourneConnectionEntree(kGaucheMixer), -1);
  EXPECT_EQ(h.Moteur().RetourneConnectionEntree(kDroiteMixer), kClavier4);
}

TEST(CFileCommandesThread, FullQueueRefusesAndOneDrainTakesAtMostOneQueue) {
  EngineHarness h;
  CFileCommandes file;
  for (int64_t i = 0; i < CFileCommandes::kCapacite; ++i) ASSERT_TRUE(file.PousseNote(0, 60, 0));
  EXPECT_FALSE(file.PousseNote(0, 60, 0));
  std::atomic<bool> fini{false};
  std::thread producteur([&] {
    // Keeps refilling while the consumer drains: the drain still stops after one queue's worth.
    while (!fini.load(std::memory_order_acquire)) {
      // A refusal is ignored here: the queue starts full, and only the drain makes room.
      file.PousseNote(0, 61, 0);
      std::this_thread::yield();
    }
  });
  const int64_t premiere = file.Applique(h.Moteur());
  fini.store(true, std::memory_order_release);
  producteur.join();
  EXPECT_EQ(premiere, CFileCommandes::kCapacite);
  EXPECT_LE(file.Applique(h.Moteur()), CFileCommandes::kCapacite);
  // With the producer joined, the drain above took whatever it had left, so nothing can remain.
  EXPECT_EQ(file.Applique(h.Moteur()), 0);
}

}  // namespace c_file_commandes_thread_test
