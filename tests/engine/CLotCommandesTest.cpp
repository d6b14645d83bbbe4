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

// The conversion keeps one record and sets a field or two of it for each message: every message
// reaches the engine with every field it carried, those set for earlier messages too, as it would
// straight, and the batch ends as it started for the next one.
TEST(CLotCommandes, EachMessageReachesTheEngineWithEveryFieldItCarried) {
  struct Attendu {
    float accord, gainDb, plageBend, gainEntree;
  };
  EngineHarness direct, parLot;
  CLotCommandes lot;
  ParamKorvana message;
  const auto envoie = [&](int64_t code) {
    ASSERT_TRUE(lot.PousseMessage(message, code));
    direct.Moteur().Parametrage(&message, code);
  };
  for (int tour = 0; tour < 2; ++tour) {
    message.Accord = 0.5f + static_cast<float>(tour);
    message.Valeur = -6.0f;
    envoie(kCodeAccordGeneral);
    message.PlageBend = 0.25f;
    envoie(kCodePlageBend);
    message.Niveau1 = 0.75f;
    envoie(kCodeGainEntree);
    message.Valeur = -2.0f;  // Accord as the first message left it
    envoie(kCodeAccordGeneral);
    lot.Applique(parLot.Moteur());
    lot.Vide();
    EXPECT_EQ(parLot.Moteur().AccordGeneral(), direct.Moteur().AccordGeneral()) << tour;
    EXPECT_EQ(parLot.Moteur().CibleGainGeneral(), direct.Moteur().CibleGainGeneral()) << tour;
    EXPECT_EQ(parLot.Moteur().PlageBend(), direct.Moteur().PlageBend()) << tour;
    EXPECT_EQ(parLot.Moteur().GainEntree(), direct.Moteur().GainEntree()) << tour;
    message = ParamKorvana{};
  }
  EXPECT_EQ(parLot.Moteur().AccordGeneral(), 1.5f);
}

// Two loads in one batch: of the first one, before the last restart, only the cables count, which
// the second one's cables were made against, and of an input's cables only those from its last
// disconnection on; the rest keeps its order and its contents.
TEST(CLotCommandes, ForgetsAllButTheCablesBeforeItsLastRestart) {
  const float courbe[3] = {0.0f, 0.5f, 1.0f};
  CLotCommandes lot;
  lot.OublieAvantRedemarrage();  // nothing to forget in an empty batch
  ASSERT_TRUE(lot.PousseMessage(Volume(-6.0f), kCodeAccordGeneral));
  ASSERT_TRUE(lot.PousseConnexion(kSortieBruit, kGaucheMixer));
  ASSERT_TRUE(lot.PousseConnexion(kSortieBruit, kDroiteMixer));
  ASSERT_TRUE(lot.PousseCourbe(0, courbe, 3));
  ASSERT_TRUE(lot.PousseRedemarrage());
  ASSERT_TRUE(lot.PousseMessage(Volume(-12.0f), kCodeAccordGeneral));
  ASSERT_TRUE(lot.PousseCourbe(1, courbe, 3));
  ASSERT_TRUE(lot.PousseDeconnexion(kGaucheMixer));
  ASSERT_TRUE(lot.PousseConnexion(kSortieVca, kGaucheMixer));
  ASSERT_TRUE(lot.PousseRedemarrage());
  ASSERT_TRUE(lot.PousseMessage(Volume(-3.0f), kCodeAccordGeneral));
  ASSERT_TRUE(lot.PousseCourbe(2, courbe, 3));
  lot.OublieAvantRedemarrage();
  // The right input's cable, the left one's disconnection and new cable, the restart and what
  // follows it.
  EXPECT_EQ(lot.Taille(), 6);
  EXPECT_TRUE(lot.Redemarre());

  EngineHarness h;
  lot.Applique(h.Moteur());
  h.Bloc();
  EXPECT_NEAR(h.Moteur().CibleGainGeneral(), std::pow(10.0f, -3.0f * 0.05f), 1e-6);
  EXPECT_EQ(h.Moteur().AccordGeneral(), 1.0f) << "the kept message's fields set before the restart";
  EXPECT_EQ(h.Moteur().RetourneConnectionEntree(kGaucheMixer), kSortieVca);
  EXPECT_EQ(h.Moteur().RetourneConnectionEntree(kDroiteMixer), kSortieBruit);
  // One curve is left of three: room for as many more as the batch holds, less one.
  for (int64_t i = 1; i < CLotCommandes::kCourbesMax; ++i) EXPECT_TRUE(lot.PousseCourbe(3, courbe, 3)) << i;
  EXPECT_FALSE(lot.PousseCourbe(3, courbe, 3));

  // Without a restart, or with one at the start only, there is nothing before it to forget.
  for (bool redemarrageEnTete : {false, true}) {
    CLotCommandes autre;
    if (redemarrageEnTete) {
      ASSERT_TRUE(autre.PousseRedemarrage());
    }
    ASSERT_TRUE(autre.PousseMessage(Volume(-6.0f), kCodeAccordGeneral));
    ASSERT_TRUE(autre.PousseCourbe(0, courbe, 3));
    const int64_t taille = autre.Taille();
    autre.OublieAvantRedemarrage();
    EXPECT_EQ(autre.Taille(), taille) << redemarrageEnTete;
  }
}

}  // namespace c_lot_commandes_test
