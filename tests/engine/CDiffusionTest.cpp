/*
 * Checks a reverb made of a pre-delay, a colour filter and two tanks that feed the left and right
 * outputs. The Reverb helper sizes a CDiffusion, chooses its room and takes both outputs; its
 * Traite then feeds mono blocks and gathers what appears in the shared output buffers. Some tests
 * read lengths and coefficients directly, others measure how fast the tail of a short burst falls
 * and compare it with the decay computed from the loop gain and feedback length. The tanks and the
 * use count of the outputs persist between calls, which is what the restart, release and rate
 * change tests rely on.
 */
#include "engine/CDiffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "support/EchecAllocation.h"

namespace c_diffusion_test {

constexpr int64_t kBloc = 44;
constexpr int64_t kHistorique = 12;

// The order is fixed: Init creates the buffers, Parametrage chooses the room, and GetAdrOutput
// then hands out pointers that stay owned by the CDiffusion. The pointers are kept for the life of
// the helper, so their buffers must not move.
struct Reverb {
  CDiffusion diffusion;
  BufferAudio* gauche = nullptr;
  BufferAudio* droite = nullptr;

  // With configuree false the reverb is sized but has no room, the state in which it has to stay
  // silent.
  explicit Reverb(float fs, bool configuree = true) {
    ParamDiffusion p;
    p.NbVoix = 3;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    EXPECT_EQ(diffusion.Init(&p, CDiffusion::kCodeTailles, fs), 0);
    if (configuree) Configure();
    // Taking an output also counts as a use. These two uses keep the reverb on until both are
    // released.
    gauche = diffusion.GetAdrOutput(CDiffusion::kSortieGauche, 0);
    droite = diffusion.GetAdrOutput(CDiffusion::kSortieDroite, 0);
  }
  void Configure() {
    ParamDiffusion p;
    p.Etat = CDiffusion::kTypeStandard;
    diffusion.Parametrage(&p, CDiffusion::kCodeType);
  }
  // Runs whole blocks over the input and returns both outputs.
  std::pair<std::vector<float>, std::vector<float>> Traite(const std::vector<float>& entree) {
    std::vector<float> l, r;
    // Samples beyond the last whole block are dropped: 44100 give 1002 blocks, so 44088 samples
    // come back. An input shorter than a block gives empty outputs.
    for (size_t debut = 0; debut + kBloc <= entree.size(); debut += kBloc) {
      diffusion.GestionDiffusion(entree.data() + debut);
      // The same buffers are filled again by the next block, so their content has to be copied
      // now.
      l.insert(l.end(), gauche->Donnees, gauche->Donnees + kBloc);
      r.insert(r.end(), droite->Donnees, droite->Donnees + kBloc);
    }
    return {l, r};
  }
};

std::vector<float> Silence(int64_t n) { return std::vector<float>(static_cast<size_t>(n), 0.0f); }

// A 100 Hz burst, long enough to fill the tanks, then silence.
std::vector<float> Salve(float fs, double dureeS) {
  std::vector<float> x(static_cast<size_t>(fs * dureeS), 0.0f);
  // The burst lasts 0.3 s at most; a shorter signal is burst to its end, with no silence after it.
  const size_t salve = std::min(x.size(), static_cast<size_t>(0.3 * fs));
  for (size_t i = 0; i < salve; ++i)
    x[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 100.0 * static_cast<double>(i) / fs));
  return x;
}

// Slope, in dB per second, of the RMS level of windows of the tail between two times.
double PenteDecroissance(const std::vector<float>& x, float fs, double debutS, double finS) {
  // A window of 0.1 s holds ten whole periods of the 100 Hz burst, so the level does not ripple
  // with the place where the window starts.
  const size_t fenetre = static_cast<size_t>(0.1 * fs);
  double st = 0, sy = 0, stt = 0, sty = 0;
  int n = 0;
  for (size_t debut = static_cast<size_t>(debutS * fs); debut + fenetre <= static_cast<size_t>(finS * fs);
       debut += fenetre) {
    double energie = 0;
    for (size_t i = debut; i < debut + fenetre; ++i) energie += static_cast<double>(x[i]) * x[i];
    // Taking the start of the window rather than its middle shifts the times equally and leaves
    // the slope unchanged.
    const double t = static_cast<double>(debut) / fs;
    const double y = 10.0 * std::log10(energie / static_cast<double>(fenetre));
    st += t;
    sy += y;
    stt += t * t;
    sty += t * y;
    ++n;
  }
  // Least squares slope of level against time. It needs at least two windows, or the denominator
  // is zero, and a tail that has not reached exact silence, whose logarithm is infinite.
  return (n * sty - st * sy) / (n * stt - st * st);
}

// Leaves only the damped feedback loop in both tanks, so the tail falls by the loop gain once per
// feedback read length.
void RetireSections(CDiffusion& diffusion) {
  // Has to be called again after ChgtFreq, which sets the sections up anew for the new rate.
  for (int64_t t = 0; t < CDiffusion::kNbReservoirs; ++t)
    for (int64_t i = 0; i < 8; ++i) diffusion.InitPasseTout(t, i, 0.0f, 1.0f, 2.0f);
}

// The loop's decay in dB per second at 100 Hz: g / |1 - a e^{-jw}|^2 per feedback read.
double PenteBoucle(const CDiffusion& diffusion, int64_t reservoir, float fs) {
  const double a = 0.025, w = 2.0 * std::numbers::pi * 100.0 / fs;
  // std::norm is the squared magnitude, so the damping counts twice per pass. At 100 Hz and 44.1
  // kHz it is close to 0.975 squared, or 0.950625, and 0.6654375 / 0.950625 gives a gain of 0.7
  // per pass.
  const double gain = diffusion.GainBoucle() / std::norm(std::complex<double>(1.0 - a * std::cos(w), a * std::sin(w)));
  // A gain of 0.7 is -3.1 dB per pass; with 5543 samples at 44.1 kHz, or 0.126 s, that makes about
  // -24.6 dB per second.
  return 20.0 * std::log10(gain) / (static_cast<double>(diffusion.LongueurRetour(reservoir)) / fs);
}

double ReponseCouleur(const CDiffusion::FiltreCouleur& c, double frequence, float fs) {
  // Evaluates the filter on the unit circle, where z^-1 is e^{-jw}. The denominator starts with 1
  // and a0 is not used, since the other coefficients are already divided by it.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequence / fs);
  const std::complex<double> z2 = z1 * z1;
  const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
  return 20.0 * std::log10(std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2)));
}

bool EstSilencieux(const std::vector<float>& x) {
  // An empty vector counts as silent and NaN does not, since it differs from zero.
  for (float v : x)
    if (v != 0.0f) return false;
  return true;
}

TEST(CDiffusion, SilentUntilTheRoomIsChosen) {
  Reverb r(44100.0f, false);
  EXPECT_FALSE(r.diffusion.Configure());
  const auto [l, d] = r.Traite(Salve(44100.0f, 0.5));
  EXPECT_TRUE(EstSilencieux(l));
  EXPECT_TRUE(EstSilencieux(d));
  ParamDiffusion autreType;
  // Another type must leave the reverb without a room instead of falling back to the standard one.
  autreType.Etat = 3;
  r.diffusion.Parametrage(&autreType, CDiffusion::kCodeType);
  EXPECT_FALSE(r.diffusion.Configure());
  r.Configure();
  const auto [l2, d2] = r.Traite(Salve(44100.0f, 0.5));
  EXPECT_FALSE(EstSilencieux(l2));
}

TEST(CDiffusion, RoomLengthsAndFiltersAt44k1) {
  Reverb r(44100.0f);
  const CDiffusion& c = r.diffusion;
  const int64_t pre[] = {123, 256, 410};
  for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(c.PrisePre(i).Longueur, pre[i]);
  EXPECT_EQ(c.LongueurSortiePre(), 445);
  const int64_t sections[2][8][2] = {
      {{26, 807}, {31, 181}, {216, 344}, {392, 741}, {798, 3532}, {869, 1389}, {1843, 2624}, {2725, 3506}},
      {{31, 798}, {35, 190}, {216, 331}, {348, 728}, {754, 3577}, {825, 1354}, {1865, 2597}, {2615, 3568}}};
  const int64_t sorties[2][2] = {{886, 3497}, {939, 3532}};
  const int64_t retours[2] = {5543, 5587};
  for (int64_t t = 0; t < 2; ++t) {
    for (int64_t i = 0; i < 8; ++i) {
      EXPECT_EQ(c.SectionReservoir(t, i).Court, sections[t][i][0]) << t << " " << i;
      EXPECT_EQ(c.SectionReservoir(t, i).Long, sections[t][i][1]) << t << " " << i;
    }
    for (int64_t i = 0; i < 2; ++i) EXPECT_EQ(c.SortieReservoir(t, i).Longueur, sorties[t][i]);
    EXPECT_EQ(c.LongueurRetour(t), retours[t]);
  }
  // The loop gain already allows for the damping: 0.7 x 0.975 x 0.975 = 0.6654375.
  EXPECT_FLOAT_EQ(c.GainBoucle(), 0.6654375f);
  // Equal b0 and b2 put the zeros on the unit circle, which makes a true notch where cos w =
  // 0.35004193 / (2 x 0.17726356) = 0.98735, close to 1118 Hz at this rate.
  EXPECT_NEAR(c.Couleur().b0, 0.17726356f, 1e-6f);
  EXPECT_NEAR(c.Couleur().b2, 0.17726356f, 1e-6f);
  EXPECT_NEAR(c.Couleur().b1, -0.35004193f, 1e-6f);
  EXPECT_NEAR(c.Couleur().a1, -1.9778887f, 1e-6f);
  EXPECT_NEAR(c.Couleur().a2, 0.98419404f, 1e-6f);
  EXPECT_NEAR(c.Couleur().a0, 5.6772294f, 1e-5f);
}

TEST(CDiffusion, ColourFilterPeaksNotchesAndShelves) {
  Reverb r(44100.0f);
  const CDiffusion::FiltreCouleur& c = r.diffusion.Couleur();
  // The start value lies far below the levels in this band, so the first frequency tried replaces
  // it.
  double crete = -100.0, frequenceCrete = 0.0;
  for (double f = 300.0; f < 900.0; f += 1.0) {
    const double g = ReponseCouleur(c, f, 44100.0f);
    if (g > crete) {
      crete = g;
      frequenceCrete = f;
    }
  }
  EXPECT_NEAR(frequenceCrete, 560.0, 15.0);
  EXPECT_NEAR(crete, 8.5, 0.5);
  EXPECT_LT(ReponseCouleur(c, 1120.0, 44100.0f), -40.0);
  EXPECT_NEAR(ReponseCouleur(c, 15000.0, 44100.0f), -15.0, 0.5);
}

TEST(CDiffusion, ARateChangeRecomputesLengthsAndColour) {
  Reverb tardive(44100.0f);
  tardive.Traite(Salve(44100.0f, 0.2));
  // The change comes after sound has been played and without Reserve, yet has to give the same
  // lengths and filter as a reverb made at 96 kHz.
  tardive.diffusion.ChgtFreq(96000.0f);
  Reverb directe(96000.0f);
  EXPECT_EQ(tardive.diffusion.LongueurRetour(0), 12067);
  EXPECT_EQ(tardive.diffusion.LongueurRetour(1), 12163);
  for (int64_t t = 0; t < 2; ++t)
    for (int64_t i = 0; i < 8; ++i)
      EXPECT_EQ(tardive.diffusion.SectionReservoir(t, i).Long, directe.diffusion.SectionReservoir(t, i).Long);
  EXPECT_EQ(tardive.diffusion.LongueurSortiePre(), directe.diffusion.LongueurSortiePre());
  EXPECT_FLOAT_EQ(tardive.diffusion.Couleur().b1, directe.diffusion.Couleur().b1);
  EXPECT_FLOAT_EQ(tardive.diffusion.Couleur().a1, directe.diffusion.Couleur().a1);
  EXPECT_LT(ReponseCouleur(tardive.diffusion.Couleur(), 1120.0, 96000.0f), -40.0);
}

TEST(CDiffusion, LoopDecaysByItsGainPerFeedbackReadBeforeAndAfterALateRateChange) {
  Reverb r(44100.0f);
  RetireSections(r.diffusion);
  const auto [l, d] = r.Traite(Salve(44100.0f, 4.0));
  // The burst ends at 0.3 s, and measuring from 0.8 s leaves about four feedback reads for the
  // tail to settle. The left output is compared with tank 0 and the right one with tank 1, as
  // their feedback lengths differ.
  EXPECT_NEAR(PenteDecroissance(l, 44100.0f, 0.8, 3.5), PenteBoucle(r.diffusion, 0, 44100.0f), 0.5);
  EXPECT_NEAR(PenteDecroissance(d, 44100.0f, 0.8, 3.5), PenteBoucle(r.diffusion, 1, 44100.0f), 0.5);
  EXPECT_NEAR(PenteBoucle(r.diffusion, 0, 44100.0f), -24.6, 0.1);

  r.diffusion.ChgtFreq(96000.0f);
  // Without this second call the sections of the new rate would lengthen the passes, and the bare
  // loop figure would no longer apply.
  RetireSections(r.diffusion);
  const auto [l2, d2] = r.Traite(Salve(96000.0f, 4.0));
  EXPECT_NEAR(PenteDecroissance(l2, 96000.0f, 0.8, 3.5), PenteBoucle(r.diffusion, 0, 96000.0f), 0.5);
  EXPECT_NEAR(PenteDecroissance(d2, 96000.0f, 0.8, 3.5), PenteBoucle(r.diffusion, 1, 96000.0f), 0.5);
}

TEST(CDiffusion, RoomTailKeepsItsDecayAfterALateRateChange) {
  Reverb r(44100.0f);
  const auto [l, d] = r.Traite(Salve(44100.0f, 4.0));
  const double penteGauche = PenteDecroissance(l, 44100.0f, 0.8, 3.5);
  const double penteDroite = PenteDecroissance(d, 44100.0f, 0.8, 3.5);
  // The embedded all-passes lengthen each pass, so the room falls slower than the bare loop.
  EXPECT_LT(penteGauche, -5.0);
  // Both slopes are negative, so the greater one is the slower fall.
  EXPECT_GT(penteGauche, PenteBoucle(r.diffusion, 0, 44100.0f));
  // A mono input still gives two different tails.
  EXPECT_NE(l, d);

  r.diffusion.ChgtFreq(96000.0f);
  const auto [l2, d2] = r.Traite(Salve(96000.0f, 4.0));
  // The feedback length grows with the rate, from 5543 to 12067 samples, so the time per pass and
  // the slope per second stay nearly the same.
  EXPECT_NEAR(PenteDecroissance(l2, 96000.0f, 0.8, 3.5), penteGauche, 0.05 * std::fabs(penteGauche));
  EXPECT_NEAR(PenteDecroissance(d2, 96000.0f, 0.8, 3.5), penteDroite, 0.05 * std::fabs(penteDroite));
}

TEST(CDiffusion, ReleasingEveryUseClearsTheTail) {
  // Runs with and without a block between release and new use, so the clearing cannot depend on a
  // block being rendered while the reverb is off.
  for (bool blocEntreDeux : {true, false}) {
    Reverb r(44100.0f);
    r.Traite(Salve(44100.0f, 0.5));
    r.diffusion.LibereAdrOutput(CDiffusion::kSortieGauche, 0);
    EXPECT_EQ(r.diffusion.OnOff(), 1);
    r.diffusion.LibereAdrOutput(CDiffusion::kSortieDroite, 0);
    EXPECT_EQ(r.diffusion.OnOff(), 0);
    // The surplus release must not stop the requests below from switching the reverb on again.
    r.diffusion.LibereAdrOutput(CDiffusion::kSortieDroite, 0);  // one release too many
    // This reads the output buffers after their release, so they have to remain valid while nobody
    // uses them.
    if (blocEntreDeux) r.Traite(Silence(kBloc));
    r.gauche = r.diffusion.GetAdrOutput(CDiffusion::kSortieGauche, 5);
    r.droite = r.diffusion.GetAdrOutput(CDiffusion::kSortieDroite, 7);
    EXPECT_EQ(r.diffusion.OnOff(), 1);
    const auto [l, d] = r.Traite(Silence(44100));
    EXPECT_TRUE(EstSilencieux(l)) << blocEntreDeux;
    EXPECT_TRUE(EstSilencieux(d)) << blocEntreDeux;
  }
}

// A restart silences the tail, also one played after an earlier restart.
TEST(CDiffusion, EveryRestartSilencesTheTail) {
  Reverb r(44100.0f);
  // The second round plays into tanks that have already been cleared once, so a restart that works
  // only the first time fails here.
  for (int restart = 0; restart < 2; ++restart) {
    r.Traite(Salve(44100.0f, 0.5));
    r.diffusion.ReStart();
    const auto [l, d] = r.Traite(Silence(44100));
    EXPECT_TRUE(EstSilencieux(l)) << restart;
    EXPECT_TRUE(EstSilencieux(d)) << restart;
  }
}

// A restart leaves nothing of what was played, however far it filled the tanks, and tanks made
// ready for a higher rate render there as the tanks of a reverb made at that rate.
TEST(CDiffusion, AfterARestartTheRoomRendersAsANewOne) {
  struct Cas {
    const char* nom;
    float fs;
    double joueS;  // played before the restart
    float fsApres;
    bool reserve;
  };
  // The lengths played run from none to more than a tank holds, because what has to be cleared
  // depends on how far the tanks were filled. At 0 s the burst is empty and no block runs.
  const Cas cas[] = {
      {"nothing played", 44100.0f, 0.0, 44100.0f, false},
      {"less than the room reaches", 44100.0f, 0.05, 44100.0f, false},
      {"half a tank", 44100.0f, 0.7, 44100.0f, false},
      {"more than a tank", 44100.0f, 2.0, 44100.0f, false},
      {"more than a tank at 192 kHz", 192000.0f, 0.5, 192000.0f, false},
      {"a higher rate, made ready", 44100.0f, 0.3, 192000.0f, true},
      {"a higher rate, not made ready", 44100.0f, 0.3, 192000.0f, false},
      {"made ready, then a lower rate", 48000.0f, 0.3, 8000.0f, true},
  };
  for (const Cas& c : cas) {
    Reverb r(c.fs);
    r.Traite(Salve(c.fs, c.joueS));
    if (c.reserve) {
      EXPECT_EQ(r.diffusion.Reserve(c.fsApres), 0) << c.nom;
    }
    if (c.fsApres != c.fs) r.diffusion.ChgtFreq(c.fsApres);
    // The restart follows the rate change, so nothing kept or moved by the change may remain
    // either.
    r.diffusion.ReStart();
    Reverb neuve(c.fsApres);
    const std::vector<float> entree = Salve(c.fsApres, 1.0);
    // The samples must match exactly, without tolerance. Comparing inside EXPECT_TRUE makes a
    // failure print the case name instead of two long vectors.
    EXPECT_TRUE(r.Traite(entree) == neuve.Traite(entree)) << c.nom;
  }
}

TEST(CDiffusion, OutputsAreSharedAndKeepHistory) {
  Reverb r(44100.0f);
  EXPECT_EQ(r.gauche->Commun, 1);
  EXPECT_EQ(r.gauche->Controle, 0);
  EXPECT_EQ(r.gauche->TailleHistorique, kHistorique);
  // Index 9 gives the same buffer as index 0: the output is shared. An unknown output code gives
  // null.
  EXPECT_EQ(r.diffusion.GetAdrOutput(CDiffusion::kSortieGauche, 9), r.gauche);
  EXPECT_EQ(r.diffusion.GetAdrOutput(3, 0), nullptr);
  std::vector<float> entree = Salve(44100.0f, 0.1);
  const auto [l, d] = r.Traite(entree);
  // The samples just before Donnees are the end of the previous block. Here 4400 samples are
  // rendered, so the last block starts at 4356 and Donnees[-1] equals l[4355].
  for (int64_t h = 1; h <= kHistorique; ++h) EXPECT_EQ(r.gauche->Donnees[-h], l[l.size() - kBloc - h]);
}

TEST(CDiffusion, NonFiniteInputNeverReachesTheTanks) {
  Reverb r(44100.0f);
  std::vector<float> entree = Salve(44100.0f, 1.0);
  entree[100] = std::numeric_limits<float>::quiet_NaN();
  entree[200] = -std::numeric_limits<float>::infinity();
  const auto [l, d] = r.Traite(entree);
  // The check starts at index 0, since the outputs carry the reverb alone and not the bad input
  // samples.
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_TRUE(std::isfinite(l[i])) << i;
    ASSERT_TRUE(std::isfinite(d[i])) << i;
  }
}

TEST(CDiffusion, EveryAllocationFailureMakesInitFail) {
  ParamDiffusion p;
  p.TailleBloc = kBloc;
  p.TailleHistorique = kHistorique;
  // Fails a later allocation in each round and stops at the first round in which none fails, so it
  // follows Init if the number of its allocations changes.
  for (int64_t rang = 0;; ++rang) {
    EchecAllocation echec(rang);
    CDiffusion diffusion;
    const int64_t resultat = diffusion.Init(&p, CDiffusion::kCodeTailles, 44100.0f);
    if (!echec.Declenche()) {
      EXPECT_EQ(resultat, 0);
      break;
    }
    EXPECT_EQ(resultat, 1) << rang;
    EXPECT_EQ(diffusion.GetAdrOutput(CDiffusion::kSortieGauche, 0), nullptr);
    // A reverb whose Init failed can still be given a block without crashing.
    diffusion.GestionDiffusion(Silence(kBloc).data());
  }
  // Output buffers that cannot be made fail the same way.
  ParamDiffusion sansBloc;
  CDiffusion diffusion;
  // No allocation is made to fail here; the block and history sizes are simply left at their
  // defaults, and Init has to refuse them.
  EXPECT_EQ(diffusion.Init(&sansBloc, CDiffusion::kCodeTailles, 44100.0f), 1);
  EXPECT_EQ(diffusion.GetAdrOutput(CDiffusion::kSortieGauche, 0), nullptr);
}

}  // namespace c_diffusion_test
