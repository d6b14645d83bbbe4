// The queue's curves: their points wait in places of their own, as many as it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/CFileCommandes.h"
#include "support/EngineHarness.h"

namespace c_file_commandes_test {

using namespace IdsPatch;

constexpr int64_t kSortieTracker1 = 35;

// Trackers 1 and 2 running through their curves on their own, on the left and the right output.
void EcouteTrackers(EngineHarness& h) {
  for (int64_t tracker = 0; tracker < 2; ++tracker) {
    h.Message().Indice = tracker;
    h.Message().Niveau1 = 1.0f;
    h.Message().Attaque = 0.0f;
    h.Message().Vitesse = 2.0f;
    h.Message().Synchro = 0;
    h.Envoie(kCodeSuiveurCourbe);
  }
  h.Connecte(kSortieTracker1, kGaucheMixer);
  h.Connecte(kSortieTracker1 + 1, kDroiteMixer);
}

std::vector<float> Courbe(int64_t i) {
  std::vector<float> points;
  for (int64_t p = 0; p <= 4 + i; ++p) points.push_back(static_cast<float>((p * (i + 3)) % 7) / 6.0f);
  return points;
}

// As many curves as there are places reach the engine with their own points, in order, as they
// would straight; one more waits until the queue has been applied.
TEST(CFileCommandes, CurvesWaitInTheirOwnPlacesUntilApplied) {
  EngineHarness parFile, direct;
  EcouteTrackers(parFile);
  EcouteTrackers(direct);
  CFileCommandes file;
  for (int64_t i = 0; i < CFileCommandes::kCourbesMax; ++i) {
    const std::vector<float> points = Courbe(i);
    ASSERT_TRUE(file.PousseCourbe(i % 2, points.data(), static_cast<int64_t>(points.size()))) << i;
    direct.Moteur().SetCourbeTracking(i % 2, points.data(), static_cast<int64_t>(points.size()));
  }
  const std::vector<float> encore = Courbe(9);
  EXPECT_FALSE(file.PousseCourbe(0, encore.data(), static_cast<int64_t>(encore.size())));
  EXPECT_TRUE(file.PousseConnexion(kSortieBruit, kAudio1Mixer)) << "other commands still have room";
  EXPECT_TRUE(file.PousseDeconnexion(kAudio1Mixer));

  EXPECT_EQ(file.Applique(parFile.Moteur()), CFileCommandes::kCourbesMax + 2);
  const EngineHarness::Stereo attendu = direct.Rend(4410);
  const EngineHarness::Stereo obtenu = parFile.Rend(4410);
  ASSERT_GT(*std::max_element(attendu.gauche.begin(), attendu.gauche.end()), 0.1f) << "the trackers play their curves";
  ASSERT_NE(attendu.gauche, attendu.droite);
  EXPECT_EQ(obtenu.gauche, attendu.gauche);
  EXPECT_EQ(obtenu.droite, attendu.droite);

  for (int64_t i = 0; i < CFileCommandes::kCourbesMax; ++i)
    EXPECT_TRUE(file.PousseCourbe(0, encore.data(), static_cast<int64_t>(encore.size()))) << i;
}

}  // namespace c_file_commandes_test
