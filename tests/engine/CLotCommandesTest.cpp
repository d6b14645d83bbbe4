// The batch in which a whole change of the instrument reaches the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/CLotCommandes.h"
#include "support/EngineHarness.h"

namespace c_lot_commandes_test {

using namespace IdsPatch;

ParamKorvana Volume(float decibels) {
  ParamKorvana message;
  message.Accord = 1.0f;
  message.Valeur = decibels;
  return message;
}

ParamKorvana Note(int64_t etat, int64_t touche) {
  ParamKorvana message;
  message.Etat = etat;
  message.Note = touche;
  message.Velocite = etat == kEtatNoteOn ? 100 : 0;
  return message;
}

TEST(CLotCommandes, AppliesEveryCommandInTheOrderItWasAdded) {
  EngineHarness h;
  CLotCommandes lot;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(lot.PousseMessage(Volume(static_cast<float>(-i)), kCodeAccordGeneral));
  ASSERT_TRUE(lot.PousseConnexion(kSortieBruit, kGaucheMixer));
  ASSERT_TRUE(lot.PousseDeconnexion(kGaucheMixer));
  ASSERT_TRUE(lot.PousseConnexion(kClavier4, kGaucheMixer));
  // The restart releases the key pressed before it, not the one pressed after it.
  ASSERT_TRUE(lot.PousseMessage(Note(kEtatNoteOn, 60), kCodeNote));
  ASSERT_TRUE(lot.PousseRedemarrage());
  ASSERT_TRUE(lot.PousseMessage(Note(kEtatNoteOn, 64), kCodeNote));
  EXPECT_EQ(lot.Taille(), 16);

  lot.Applique(h.Moteur());
  h.Bloc();
  EXPECT_NEAR(h.Moteur().CibleGainGeneral(), std::pow(10.0f, -9.0f * 0.05f), 1e-6);
  EXPECT_EQ(h.Moteur().RetourneConnectionEntree(kGaucheMixer), kClavier4);
  std::vector<int64_t> held;
  for (int64_t v = 0; v < h.Moteur().NbVoix(); ++v) {
    if (h.Moteur().GetToucheEnfoncee(v)) held.push_back(h.Moteur().ToucheVoix(v));
  }
  EXPECT_EQ(held, std::vector<int64_t>{64});
}

TEST(CLotCommandes, RefusesWhatNoLongerFitsUntilEmptied) {
  CLotCommandes lot;
  const float courbe[3] = {0.0f, 0.5f, 1.0f};
  for (int64_t i = 0; i < CLotCommandes::kCourbesMax; ++i) ASSERT_TRUE(lot.PousseCourbe(i % 4, courbe, 3));
  // The curves have their own room, smaller than the batch's.
  EXPECT_FALSE(lot.PousseCourbe(0, courbe, 3));
  EXPECT_TRUE(lot.PousseDeconnexion(kGaucheMixer));
  while (lot.Taille() < CLotCommandes::kCapacite) ASSERT_TRUE(lot.PousseMessage(Volume(0.0f), kCodeAccordGeneral));
  EXPECT_FALSE(lot.PousseMessage(Volume(0.0f), kCodeAccordGeneral));
  EXPECT_FALSE(lot.PousseRedemarrage());
  EXPECT_EQ(lot.Taille(), CLotCommandes::kCapacite);

  lot.Vide();
  EXPECT_TRUE(lot.EstVide());
  EXPECT_TRUE(lot.PousseCourbe(0, courbe, 3));
  EXPECT_TRUE(lot.PousseMessage(Volume(0.0f), kCodeAccordGeneral));
}

}  // namespace c_lot_commandes_test
