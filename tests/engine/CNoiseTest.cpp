/*
 * Renders CNoise block by block and judges it by statistics and band power, since single samples
 * can't be predicted. The fixture connects and activates four voices; tests send colour and level
 * with Reglages, then collect samples through Rend, which advances all the voices but returns one.
 * The last test builds its own instances to compare voices sounding together with the same voices
 * alone.
 */
#include "engine/CNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/SourceBloc.h"

namespace c_noise_test {

constexpr float kFs = 44100.0f;
constexpr int64_t kBloc = Moteur::kTailleBloc;

class CNoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    param.NbVoix = 4;
    param.TailleBloc = kBloc;
    param.TailleHistorique = 12;
    ASSERT_EQ(bruit.Init(&param, CNoise::kModeInit, kFs), 0);
    for (int64_t v = 0; v < 4; ++v) {
      // Each voice is connected exactly once; the disconnection test relies on this when it
      // releases each one once.
      sorties.push_back(bruit.GetAdrOutput(v));
      EtatVoix(v, Moteur::kVoixActive);
    }
  }
  void EtatVoix(int64_t voix, int64_t etat) {
    param.NumVoix = voix;
    param.EtatVoix = etat;
    bruit.Parametrage(&param, CNoise::kCodeEtatVoix);
  }
  void Reglages(float couleur, float niveau) {
    param.Couleur = couleur;
    param.NiveauSortie = niveau;
    bruit.Parametrage(&param, CNoise::kCodeReglages);
  }
  std::vector<float> Rend(int64_t blocs, int64_t voix = 0) {
    std::vector<float> resultat;
    for (int64_t b = 0; b < blocs; ++b) {
      bruit.GestionNoise();
      resultat.insert(resultat.end(), sorties[voix]->Donnees, sorties[voix]->Donnees + kBloc);
    }
    return resultat;
  }

  ParamNoise param;
  CNoise bruit;
  std::vector<BufferAudio*> sorties;
};

// Mean power of the bins lo..hi of 1024-sample frames, averaged over the signal.
double PuissanceBande(const std::vector<float>& x, double lo, double hi) {
  constexpr size_t kTrame = 1024;
  double somme = 0.0;
  int64_t n = 0;
  for (size_t debut = 0; debut + kTrame <= x.size(); debut += kTrame) {
    const std::vector<float> trame(x.begin() + static_cast<long>(debut), x.begin() + static_cast<long>(debut + kTrame));
    // The probes lie 8 bins, 344.5 Hz, apart: the band from 100 to 1000 Hz is measured near 100,
    // 444 and 789 Hz. A last frame that is not full is left out.
    for (double f = lo; f <= hi; f += kFs / kTrame * 8.0) {
      // Each probe is moved to a whole bin so that the frame holds whole cycles of it: 100 / 43.07
      // = 2.32 becomes bin 2, 86.1 Hz.
      const double a = AmplitudeA(trame, std::round(f / (kFs / kTrame)) * (kFs / kTrame), kFs);
      somme += a * a;
      ++n;
    }
  }
  return somme / static_cast<double>(n);
}

TEST_F(CNoiseTest, WhiteNoiseLevelAndOffset) {
  Reglages(0.0f, 0.5f);
  const auto x = Rend(1000);
  double somme = 0.0, carres = 0.0, crete = 0.0;
  for (float s : x) {
    somme += s;
    carres += s * s;
    crete = std::max(crete, std::fabs(static_cast<double>(s)));
  }
  const double n = static_cast<double>(x.size());
  // 2x - 1 follows the arcsine law on (-1, 1): RMS 1/sqrt(2); white noise is raised x2.
  EXPECT_NEAR(std::sqrt(carres / n), 2.0 * 0.5 / std::sqrt(2.0), 0.02);
  EXPECT_LT(std::fabs(somme / n), 0.01);
  // The raw values stay within -1 and 1, so the peak can't pass 2 * 0.5 = 1.
  EXPECT_LE(crete, 1.0);
}

TEST_F(CNoiseTest, ColourTiltsTheSpectrum) {
  struct Cas {
    float couleur;
    double minRapport, maxRapport;  // power above 15 kHz over power below 1 kHz
  } cas[] = {{0.0f, 0.5, 2.0}, {0.5f, 0.01, 0.2}, {0.9f, 0.0, 1e-3}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.couleur);
    Reglages(c.couleur, 0.5f);
    // These blocks are thrown away so that the sound of the previous colour does not enter the
    // measurement.
    Rend(50);
    const auto x = Rend(500);
    const double rapport = PuissanceBande(x, 15000.0, 20000.0) / PuissanceBande(x, 100.0, 1000.0);
    EXPECT_GT(rapport, c.minRapport);
    EXPECT_LT(rapport, c.maxRapport);
  }
}

TEST_F(CNoiseTest, DarkestSettingStaysStableWithRaisedGain) {
  Reglages(1.0f, 0.5f);  // the pole is held just inside the unit circle; the gain uses 1.0: x4
  const auto x = Rend(5000);
  for (float s : x) ASSERT_TRUE(std::isfinite(s));
  double carres = 0.0;
  for (float s : x) carres += s * s;
  EXPECT_GT(carres, 0.0);
}

TEST_F(CNoiseTest, VoicesDifferAndSilentVoicesKeepTheirBlock) {
  Reglages(0.0f, 1.0f);
  Rend(2);
  int64_t egaux = 0;
  // Two independent voices may agree on a sample by chance, so one equal sample in the block is
  // accepted.
  for (int64_t j = 0; j < kBloc; ++j) egaux += sorties[0]->Donnees[j] == sorties[1]->Donnees[j];
  EXPECT_LT(egaux, 2);

  const std::vector<float> avant(sorties[1]->Donnees, sorties[1]->Donnees + kBloc);
  // An inactive voice is skipped, not cleared: its buffer keeps the last block it rendered.
  // Clearing comes with the last disconnection, tested below.
  EtatVoix(1, Moteur::kVoixInactive);
  Rend(3);
  EXPECT_EQ(std::vector<float>(sorties[1]->Donnees, sorties[1]->Donnees + kBloc), avant);
}

TEST_F(CNoiseTest, LastDisconnectionZeroesEveryVoice) {
  Reglages(0.0f, 1.0f);
  Rend(2);
  for (int64_t v = 0; v < 4; ++v) bruit.LibereAdrOutput(v);
  EXPECT_EQ(bruit.OnOff(), 0);
  // The zeros are looked for after one more pass, and from index -12, because the history in front
  // of the block must be silent too.
  bruit.GestionNoise();
  for (int64_t v = 0; v < 4; ++v)
    for (int64_t j = -12; j < kBloc; ++j) ASSERT_EQ(sorties[v]->Donnees[j], 0.0f);
}

TEST_F(CNoiseTest, VoiceCountIsCappedAndNegativeMeansNone) {
  Reglages(0.0f, 1.0f);
  // A count of -3 leaves no voice to sound, and 40 is cut to 32, which makes voice 31 the last
  // valid one.
  for (int64_t demande : {int64_t{-3}, int64_t{40}}) {
    SCOPED_TRACE(demande);
    param.NbVoix = demande;
    bruit.Parametrage(&param, CNoise::kCodeNbVoix);
    BufferAudio* derniere = bruit.GetAdrOutput(31);
    EtatVoix(31, Moteur::kVoixActive);
    bruit.GestionNoise();
    EXPECT_EQ(derniere->Donnees[0] != 0.0f, demande > 0);
    bruit.LibereAdrOutput(31);
  }
}

// The sounding voices are worked four to a vector: a voice gives the same samples alone, in a
// group that leaves a vector part empty and among every voice.
TEST(CNoiseVoixTest, EachVoiceSoundsTheSameWhicheverOthersSound) {
  constexpr int64_t kBlocs = 3;
  // Builds a fresh instance for each group, so that voices start from the same state in each run
  // and the sample sequences can be compared exactly.
  const auto rend = [](const std::vector<int64_t>& actives) {
    ParamNoise p;
    p.NbVoix = Moteur::kNbVoixMax;
    p.TailleBloc = kBloc;
    p.TailleHistorique = 12;
    CNoise bruit;
    EXPECT_EQ(bruit.Init(&p, CNoise::kModeInit, kFs), 0);
    p.Couleur = 0.5f;
    p.NiveauSortie = 1.0f;
    bruit.Parametrage(&p, CNoise::kCodeReglages);
    std::vector<BufferAudio*> sorties;
    for (int64_t v : actives) {
      sorties.push_back(bruit.GetAdrOutput(v));
      p.NumVoix = v;
      p.EtatVoix = Moteur::kVoixActive;
      bruit.Parametrage(&p, CNoise::kCodeEtatVoix);
    }
    std::vector<std::vector<float>> resultat(actives.size());
    for (int64_t b = 0; b < kBlocs; ++b) {
      bruit.GestionNoise();
      for (size_t k = 0; k < actives.size(); ++k)
        resultat[k].insert(resultat[k].end(), sorties[k]->Donnees, sorties[k]->Donnees + kBloc);
    }
    return resultat;
  };
  std::vector<int64_t> toutes(Moteur::kNbVoixMax);
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) toutes[static_cast<size_t>(v)] = v;
  // With four voices to a vector, 32 voices fill eight vectors, five leave three places of the
  // second empty, and 6, 9, 31 puts voices that are not neighbours side by side.
  for (const std::vector<int64_t>& actives : {toutes, std::vector<int64_t>{0, 1, 2, 3, 4}, std::vector<int64_t>{6, 9, 31}}) {
    SCOPED_TRACE(actives.size());
    const auto ensemble = rend(actives);
    for (size_t k = 0; k < actives.size(); ++k) EXPECT_EQ(ensemble[k], rend({actives[k]})[0]) << "voice " << actives[k];
  }
}

}  // namespace c_noise_test
