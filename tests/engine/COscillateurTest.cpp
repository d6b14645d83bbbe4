/*
 * Checks COscillateur by rendering through the BancOscillateur bench and measuring the result:
 * pitch from zero crossings, purity and aliasing from a spectrum, pulse width by counting high
 * samples. A typical test connects outputs, starts a note, renders blocks with Synthese, drops the
 * start of the signal and measures the rest. The helpers at the top work on plain sample vectors
 * and hold no state. Later tests cover hard sync between two oscillators, drift, voice handling,
 * modulation inputs, restarts, failed allocations and lookup tables.
 */
#include "engine/COscillateur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "support/BancOscillateur.h"
#include "support/EchecAllocation.h"
#include "support/SourceBloc.h"

namespace c_oscillateur_test {

constexpr int64_t kBloc = Moteur::kTailleBloc;

using Banc = BancOscillateur;

// Frequency from the rising crossings of the middle level, interpolated between samples.
double FrequenceMesuree(const std::vector<float>& x, double fs, size_t debut = 2048) {
  double premier = -1.0, dernier = -1.0;
  // Starts at -1 because the first crossing opens a cycle without closing one. Crossings 400
  // samples apart with 4 cycles between them give 4 * 44100 / 400 = 441 Hz.
  int64_t cycles = -1;
  for (size_t n = debut + 1; n < x.size(); ++n) {
    if (x[n - 1] < 0.0f && x[n] >= 0.0f) {
      const double t = static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]);
      if (premier < 0.0) premier = t;
      dernier = t;
      ++cycles;
    }
  }
  // With fewer than two crossings there is no cycle to time, and the 0 returned fails the caller's
  // check.
  return cycles > 0 ? static_cast<double>(cycles) * fs / (dernier - premier) : 0.0;
}

// Transforms in place, and the length must be a power of two: both the index reversal and the
// doubling of len depend on it.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // j is i with its bits reversed; for n = 8, i = 1 pairs with j = 4. Swapping only when i < j
    // keeps a pair from being exchanged twice, which would undo it.
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins neighbouring transforms of half the length, from pairs up to the whole array; wk turns
  // by one step of w for each k.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Magnitude spectrum (Blackman-Harris window, side lobes below -92 dB) of the last n samples.
std::vector<double> Spectre(const std::vector<float>& x, size_t n) {
  std::vector<std::complex<double>> a(n);
  // x must hold at least n samples: the subtraction is unsigned and would wrap round. Taking the
  // end of the signal leaves out the start of the note.
  const size_t debut = x.size() - n;
  for (size_t i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = w * x[debut + i];
  }
  Fft(a);
  // The input is real, so the upper half mirrors the lower one and is dropped. Magnitudes are not
  // scaled by n, which is why the tests compare ratios of them.
  std::vector<double> m(n / 2);
  for (size_t i = 0; i < n / 2; ++i) m[i] = std::abs(a[i]);
  return m;
}

// The floor of 1e-30 turns a ratio of zero into -600 dB instead of minus infinity.
double Db(double rapport) { return 20.0 * std::log10(std::max(rapport, 1e-30)); }

// Peak magnitude within a few bins of a frequency.
double Pic(const std::vector<double>& m, double frequence, double largeurBin, int64_t marge = 6) {
  // With 65536 samples at 44.1 kHz a bin is 0.673 Hz wide, so 1000 Hz falls at 1486.08 and the
  // search is centred on bin 1486. The window spreads a tone over about four bins on each side,
  // which the default margin of 6 covers.
  const int64_t centre = static_cast<int64_t>(std::lround(frequence / largeurBin));
  double pic = 0.0;
  for (int64_t k = std::max<int64_t>(0, centre - marge); k <= centre + marge && k < static_cast<int64_t>(m.size()); ++k)
    pic = std::max(pic, m[static_cast<size_t>(k)]);
  return pic;
}

// Loudest component between fmin and fmax that lies more than a few bins away from every harmonic.
double PireComposanteNonHarmonique(const std::vector<double>& m, double f0, double largeurBin, double fmin,
                                   double fmax, int64_t marge = 8) {
  double pire = 0.0;
  for (size_t k = 0; k < m.size(); ++k) {
    const double f = static_cast<double>(k) * largeurBin;
    if (f < fmin || f > fmax) continue;
    // For f0 = 1000 Hz, 2003 Hz belongs to harmonic 2 and lies within 8 bins (5.4 Hz) of it, so it
    // is skipped; 2400 Hz is 400 Hz away and counts. Below f0 / 2 the nearest multiple is 0, which
    // leaves the offset out as well.
    const double harmonique = std::round(f / f0) * f0;
    if (std::fabs(f - harmonique) <= static_cast<double>(marge) * largeurBin) continue;
    pire = std::max(pire, m[k]);
  }
  return pire;
}

// ---------------------------------------------------------------------------------------------

struct CasFrequence {
  float fs;
  float frequence;
};

class COscillateurFrequence : public ::testing::TestWithParam<CasFrequence> {};

// Keyboard mode, with the edge jitter at work: the pitch is exact on average.
TEST_P(COscillateurFrequence, JoueLaFrequenceDemandee) {
  const CasFrequence c = GetParam();
  Banc banc(c.fs, 1);
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  const BufferAudio* sinus = banc.osc.GetAdrOutput(COscillateur::kSortieSinus, 0);
  banc.Joue(0, c.frequence);
  std::vector<float> x, s;
  // The jitter moves single edges, so the pitch is read over a long run, where first and last
  // crossings lie many cycles apart and their own errors hardly count.
  for (int64_t b = 0; b < banc.BlocsPour(4.0); ++b) {
    banc.osc.Synthese();
    x.insert(x.end(), carre->Donnees, carre->Donnees + kBloc);
    s.insert(s.end(), sinus->Donnees, sinus->Donnees + kBloc);
  }
  EXPECT_NEAR(FrequenceMesuree(x, c.fs), c.frequence, 0.05);
  EXPECT_NEAR(FrequenceMesuree(s, c.fs), c.frequence, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    TroisFrequencesEchantillonnage, COscillateurFrequence,
    ::testing::Values(CasFrequence{44100.0f, 30.0f}, CasFrequence{44100.0f, 50.0f}, CasFrequence{44100.0f, 110.0f},
                      CasFrequence{44100.0f, 440.0f}, CasFrequence{44100.0f, 1234.5f}, CasFrequence{48000.0f, 30.0f},
                      CasFrequence{48000.0f, 261.63f}, CasFrequence{48000.0f, 1000.0f}, CasFrequence{96000.0f, 30.0f},
                      CasFrequence{96000.0f, 440.0f}, CasFrequence{96000.0f, 1975.5f}),
    [](const auto& cas) {
      // 1234.5 Hz at 44100 Hz: "Fs44100_1234_5Hz"
      std::string hz = std::to_string(cas.param.frequence);
      // std::to_string writes six decimals, and GoogleTest accepts only letters, digits and
      // underscores in these names: "30.000000" becomes "30." and then "30", while "1234.500000"
      // becomes "1234.5" and then "1234_5".
      hz.erase(hz.find_last_not_of('0') + 1);
      if (hz.back() == '.') hz.pop_back();
      std::replace(hz.begin(), hz.end(), '.', '_');
      return "Fs" + std::to_string(static_cast<int>(cas.param.fs)) + "_" + hz + "Hz";
    });

// ---------------------------------------------------------------------------------------------

struct CasRepliement {
  int64_t sortie;
  float frequence;
  // True turns the edge jitter off, as the names SansGigue and AvecGigue of the cases tell.
  bool basseFrequence;
};

class COscillateurRepliement : public ::testing::TestWithParam<CasRepliement> {};

TEST_P(COscillateurRepliement, ComposantesRepliees55dBSousLaFondamentale) {
  const CasRepliement c = GetParam();
  Banc banc(44100.0f, 1);
  banc.BasseFrequence(c.basseFrequence);
  const BufferAudio* sortie = banc.osc.GetAdrOutput(c.sortie, 0);
  banc.Joue(0, c.frequence);
  constexpr size_t kN = 65536;
  // 65536 / 44 is cut to 1489 blocks, 20 samples short of the transform; the 20 extra blocks bring
  // the signal to 66396 samples, enough for Spectre.
  const std::vector<float> x = banc.Rend(sortie, static_cast<int64_t>(kN / kBloc) + 20);
  const std::vector<double> m = Spectre(x, kN);
  const double bin = 44100.0 / kN;
  const double fondamentale = Pic(m, c.frequence, bin);
  // The chosen pitches fold between their own harmonics, where this search can see them: harmonic
  // 43 of 1000 Hz, at 43000 Hz, would come back at 1100 Hz, 100 Hz from the nearest harmonic.
  const double pire = PireComposanteNonHarmonique(m, c.frequence, bin, 100.0, 20000.0);
  EXPECT_LT(Db(pire / fondamentale), -55.0);
}

INSTANTIATE_TEST_SUITE_P(
    ScieEtCarre, COscillateurRepliement,
    ::testing::Values(CasRepliement{COscillateur::kSortieScie, 1000.0f, true},
                      CasRepliement{COscillateur::kSortieScie, 3100.0f, true},
                      CasRepliement{COscillateur::kSortieScie, 7900.0f, true},
                      CasRepliement{COscillateur::kSortieCarre, 1000.0f, true},
                      CasRepliement{COscillateur::kSortieCarre, 3100.0f, true},
                      CasRepliement{COscillateur::kSortieCarre, 7900.0f, true},
                      CasRepliement{COscillateur::kSortieScie, 3100.0f, false},
                      CasRepliement{COscillateur::kSortieCarre, 7900.0f, false}),
    [](const auto& cas) {
      return std::string(cas.param.sortie == COscillateur::kSortieScie ? "Scie" : "Carre") +
             std::to_string(static_cast<int>(cas.param.frequence)) + "Hz" +
             (cas.param.basseFrequence ? "SansGigue" : "AvecGigue");
    });

// ---------------------------------------------------------------------------------------------

TEST(COscillateur, CarreDeLargeurUnQuart) {
  Banc banc(44100.0f, 1);
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  banc.Joue(0, 441.0f, 0.25f);
  const std::vector<float> x = banc.Rend(carre, 500);
  int64_t hauts = 0;
  const size_t debut = 12000;  // once the width has settled; a whole number of 100-sample cycles
  const size_t n = 8000;
  // The 8000 samples are 80 cycles of 100, each with 25 high samples: 2000 / 8000 = 0.25. A window
  // that cut a cycle would shift the ratio.
  for (size_t i = debut; i < debut + n; ++i) hauts += x[i] > 0.0f ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(hauts) / n, 0.25, 0.005);
}

TEST(COscillateur, TriangleHarmoniquesImpairesEnUnSurNCarre) {
  Banc banc(44100.0f, 1);
  const BufferAudio* triangle = banc.osc.GetAdrOutput(COscillateur::kSortieTriangle, 0);
  banc.Joue(0, 220.0f);
  constexpr size_t kN = 32768;
  const std::vector<double> m = Spectre(banc.Rend(triangle, kN / kBloc + 100), kN);
  const double bin = 44100.0 / kN;
  const double h1 = Pic(m, 220.0, bin);
  // The amplitude of harmonic n is 1 / n² of the first: -19.1 dB for 3, -28.0 dB for 5 and -33.8
  // dB for 7. A symmetric triangle has no even harmonics, hence the limit on 2 and 4.
  for (int n : {3, 5, 7}) EXPECT_NEAR(Db(Pic(m, 220.0 * n, bin) / h1), Db(1.0 / (n * n)), 1.5) << n;
  for (int n : {2, 4}) EXPECT_LT(Db(Pic(m, 220.0 * n, bin) / h1), -45.0) << n;
}

TEST(COscillateur, SinusPur) {
  Banc banc(44100.0f, 1);
  const BufferAudio* sinus = banc.osc.GetAdrOutput(COscillateur::kSortieSinus, 0);
  banc.Joue(0, 1000.0f);
  constexpr size_t kN = 65536;
  const std::vector<float> x = banc.Rend(sinus, kN / kBloc + 10);
  const std::vector<double> m = Spectre(x, kN);
  const double bin = 44100.0 / kN;
  const double fondamentale = Pic(m, 1000.0, bin);
  double pire = 0.0;
  // Bin 0, the offset, and 12 bins on each side of the tone are left out. What remains includes
  // the window's own side lobes, below -92 dB, so the -90 dB limit stands just above what this
  // measurement can resolve.
  for (size_t k = 1; k < m.size(); ++k)
    if (std::fabs(static_cast<double>(k) * bin - 1000.0) > 12 * bin) pire = std::max(pire, m[k]);
  EXPECT_LT(Db(pire / fondamentale), -90.0);
  EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 1.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Hard sync: oscillator `maitre` drives `esclave` through its sync output.

struct CasSynchro {
  int64_t mode;
  float frequenceEsclave;
  // Whether the slave is expected to repeat with each master cycle.
  bool verrouille;
};

class COscillateurSynchro : public ::testing::TestWithParam<CasSynchro> {};

TEST_P(COscillateurSynchro, SuitLeCycleDuMaitre) {
  const CasSynchro c = GetParam();
  Banc maitre(44100.0f, 1, 2), esclave(44100.0f, 1, 1);
  maitre.BasseFrequence(true);  // no jitter: the master repeats exactly every 441 samples
  esclave.BasseFrequence(true);
  BufferAudio* tops = maitre.osc.GetAdrOutput(COscillateur::kSortieSynchro, 0);
  esclave.osc.SetAdrBufferInput(COscillateur::kEntreeSynchro, tops, 0);
  const BufferAudio* scie = esclave.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  maitre.Joue(0, 100.0f);
  esclave.Note(0, c.frequenceEsclave, 0.5f, c.mode);
  esclave.Etat(0, Moteur::kVoixActive);
  std::vector<float> x;
  for (int64_t b = 0; b < 400; ++b) {
    esclave.osc.Synthese();  // reads the master's previous block, as in the engine's order
    maitre.osc.Synthese();
    x.insert(x.end(), scie->Donnees, scie->Donnees + kBloc);
  }
  double ecartMax = 0.0;
  // Each sample is compared with the one a master cycle (441 samples) later, starting after ten
  // such cycles. A free slave at 150 Hz has a period of 294 samples; 441 / 294 = 1.5, so it is
  // half a cycle off and the difference is large.
  for (size_t i = 4410; i + 441 < x.size(); ++i) ecartMax = std::max(ecartMax, static_cast<double>(std::fabs(x[i] - x[i + 441])));
  if (c.verrouille) {
    EXPECT_LT(ecartMax, 5e-3);  // an edge may land one tick apart from one cycle to the next
    constexpr size_t kN = 8192;
    const std::vector<double> m = Spectre(x, kN);
    const double bin = 44100.0 / kN;
    // A locked slave repeats at the master's rate, so its harmonics are multiples of 100 Hz
    // whatever its own pitch. With 8192 samples a bin is 5.4 Hz; the margin of 6 bins, 32 Hz,
    // leaves a gap to search between harmonics, whose midpoint is 50 Hz away.
    EXPECT_LT(Db(PireComposanteNonHarmonique(m, 100.0, bin, 100.0, 20000.0, 6) / Pic(m, 100.0, bin)), -55.0);
  } else {
    EXPECT_GT(ecartMax, 0.1);
  }
}

// Take a slave cycle that begins together with the master's. At 90 Hz it lasts 490 samples, and
// the next master start falls at 441 / 490 = 0.9 of it, so mode 2 accepts it. At 160 Hz it lasts
// 275.6 samples, and that start falls 0.6 of the way through the second cycle, so it is ignored.
INSTANTIATE_TEST_SUITE_P(DeuxModes, COscillateurSynchro,
                         ::testing::Values(CasSynchro{0, 150.0f, false}, CasSynchro{1, 150.0f, true},
                                           CasSynchro{1, 237.0f, true}, CasSynchro{2, 90.0f, true},
                                           // mode 2 ignores master starts before 3/4 of its own cycle
                                           CasSynchro{2, 160.0f, false}),
                         [](const auto& cas) {
                           return "Mode" + std::to_string(cas.param.mode) + "_Esclave" +
                                  std::to_string(static_cast<int>(cas.param.frequenceEsclave)) + "Hz";
                         });

TEST(COscillateur, SynchroSansEntreeOuEntreeNonSynchroTourneLibre) {
  // Both passes ask for sync mode 1, first with nothing connected and then with an ordinary
  // signal. Neither supplies ticks, so the voice must keep its own 441 Hz.
  for (bool entreeOrdinaire : {false, true}) {
    Banc banc(44100.0f, 1);
    banc.BasseFrequence(true);
    SourceBloc ordinaire;
    if (entreeOrdinaire) banc.osc.SetAdrBufferInput(COscillateur::kEntreeSynchro, &ordinaire.descripteur, 0);
    const BufferAudio* scie = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
    banc.Note(0, 441.0f, 0.5f, 1);
    banc.Etat(0, Moteur::kVoixActive);
    EXPECT_NEAR(FrequenceMesuree(banc.Rend(scie, 500), 44100.0), 441.0, 0.05);
  }
}

// A master that keeps only one sample of history: the slave never reads before it.
TEST(COscillateur, SynchroSurUnMaitreAHistoriqueCourt) {
  constexpr int64_t kHistorique = 1;
  constexpr int64_t kPeriode = 100;  // samples
  std::vector<int64_t> tops(kHistorique + kBloc);
  BufferAudio maitre;
  // The pointer is set past the history, so index -1 is the single older sample and -2 would lie
  // outside the vector.
  maitre.DonneesEntieres = tops.data() + kHistorique;
  maitre.TailleHistorique = kHistorique;
  maitre.TailleBloc = kBloc;
  maitre.TypeSignal = TypeSignal::kTopsSync;
  maitre.PeriodeSync = static_cast<float>(kPeriode) / 44100.0f;
  Banc esclave(44100.0f, 1);
  esclave.BasseFrequence(true);
  esclave.osc.SetAdrBufferInput(COscillateur::kEntreeSynchro, &maitre, 0);
  const BufferAudio* scie = esclave.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  esclave.Note(0, 300.0f, 0.5f, 1);
  esclave.Etat(0, Moteur::kVoixActive);
  std::vector<float> x;
  for (int64_t b = 0; b < 500; ++b) {
    // Each value is the time since the master's last start, at 512 ticks to the sample: 3 samples
    // after a start it is 1536. Counting from b * kBloc makes sample -1 repeat the last sample of
    // the previous block, as a real history would.
    for (int64_t j = -kHistorique; j < kBloc; ++j) maitre.DonneesEntieres[j] = ((b * kBloc + j) % kPeriode) * 512;
    esclave.osc.Synthese();
    x.insert(x.end(), scie->Donnees, scie->Donnees + kBloc);
  }
  // The slave's own 300 Hz cycle lasts 147 samples, but it is restarted every 100, which gives
  // 44100 / 100 = 441 Hz.
  EXPECT_NEAR(FrequenceMesuree(x, 44100.0), 441.0, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Analog variation

// Edge jitter must not make the square's levels wander, however long a voice runs.
TEST(COscillateur, NiveauDuCarreBorneSurUnMillionDeFronts) {
  Banc banc(44100.0f, 1);
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  banc.Joue(0, 1400.0f);  // jittered, and fast enough to reach a million edges
  constexpr int64_t kBlocsParSeconde = 44100 / kBloc;  // 1002 blocks, 44088 samples
  std::vector<float> x(static_cast<size_t>(kBlocsParSeconde * kBloc));
  // 360 passes of almost a second at 1400 Hz, with two edges a cycle, make about 1,008,000 edges.
  // x is overwritten on each pass, so memory does not grow with the run.
  for (int seconde = 0; seconde < 360; ++seconde) {
    for (int64_t b = 0; b < kBlocsParSeconde; ++b) {
      banc.osc.Synthese();
      std::copy_n(carre->Donnees, kBloc, x.begin() + b * kBloc);
    }
    // 4410 samples hold exactly 140 cycles: their mean is the levels' offset.
    double somme = 0.0;
    for (size_t i = 0; i < 4410; ++i) somme += x[i + 1000];
    ASSERT_LT(std::fabs(somme / 4410.0), 1e-3) << seconde;
  }
}

// The start phase is drawn per note: two notes on two voices start at different points.
TEST(COscillateur, PhaseDeDepartAleatoire) {
  Banc banc(44100.0f, 2);
  const BufferAudio* a = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  const BufferAudio* b = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 1);
  banc.Joue(0, 100.0f);
  banc.Joue(1, 100.0f);
  banc.osc.Synthese();
  // Both voices play the same pitch from the same block, so only their start phases can set these
  // two samples apart.
  EXPECT_GT(std::fabs(a->Donnees[0] - b->Donnees[0]), 1e-3f);
}

// Drift: once per generated chunk the base frequency moves with the smoothed noise.
TEST(COscillateur, DeriveDecaleLaFrequence) {
  Banc banc(44100.0f, 1);
  banc.p.LissageDerive = 0.5f;
  banc.p.Derive = 0.01f;
  banc.osc.Parametrage(&banc.p, COscillateur::kCodeDerive);
  const BufferAudio* sinus = banc.osc.GetAdrOutput(COscillateur::kSortieSinus, 0);
  banc.Joue(0, 440.0f);
  std::vector<float> x;
  for (int64_t b = 0; b < 300; ++b) {
    banc.Note(0, 440.0f);  // the engine resends the frequency every block
    banc.osc.Synthese();
    x.insert(x.end(), sinus->Donnees, sinus->Donnees + kBloc);
  }
  const double f = FrequenceMesuree(x, 44100.0);
  // The tests without drift allow an error of 0.05 Hz, so a larger one is the drift at work. The
  // upper limit is 2 percent, 8.8 Hz.
  EXPECT_GT(std::fabs(f - 440.0), 0.05);
  EXPECT_LT(std::fabs(f - 440.0), 440.0 * 0.02);
}

// ---------------------------------------------------------------------------------------------
// Notes and voices

// A note on a voice that was idle starts with its own pitch, not the idle one.
TEST(COscillateur, NoteSurVoixAuReposPartAvecSaFrequence) {
  Banc banc(44100.0f, 1);
  const BufferAudio* tops = banc.osc.GetAdrOutput(COscillateur::kSortieSynchro, 0);
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  banc.osc.Synthese();  // the voice is idle: cleared
  banc.Joue(0, 1000.0f, 0.5f);
  banc.osc.Synthese();
  // A cycle is 44.1 samples of 512 ticks, 22579 in whole numbers. Multiplying first matters: 441 /
  // 10 alone would be cut to 44.
  const int64_t periode = 512 * 441 / 10;  // ticks in a 1 kHz cycle
  for (int64_t j = 0; j < kBloc; ++j) {
    EXPECT_GE(tops->DonneesEntieres[j], -2 * 512);  // just before a corrected edge
    EXPECT_LE(tops->DonneesEntieres[j], periode + 512);
  }
  // Its first cycle already has the requested width: ~22 of 44 samples high.
  int64_t hauts = 0;
  for (int64_t j = 0; j < kBloc; ++j) hauts += carre->Donnees[j] > 0.0f ? 1 : 0;
  EXPECT_NEAR(hauts, 22, 2);
}

TEST(COscillateur, AdressageDesVoix) {
  Banc banc(44100.0f, 4);
  const BufferAudio* premiere = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  const BufferAudio* derniere = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 3);
  // Voice numbers out of range are brought to the nearest voice, not refused. The two pitches
  // differ so that each output shows which request reached it.
  banc.Joue(-1, 441.0f);   // voice 0
  banc.Joue(99, 882.0f);   // the last voice
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(premiere, 300), 44100.0), 441.0, 0.05);
  banc.osc.Synthese();
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(derniere, 300), 44100.0), 882.0, 0.05);
}

TEST(COscillateur, ChangementDuNombreDeVoix) {
  Banc banc(44100.0f, 4);
  BufferAudio* scie[4];
  BufferAudio* tops[4];
  for (int64_t v = 0; v < 4; ++v) {
    scie[v] = banc.osc.GetAdrOutput(COscillateur::kSortieScie, v);
    tops[v] = banc.osc.GetAdrOutput(COscillateur::kSortieSynchro, v);
    banc.Joue(v, 300.0f + 100.0f * v);
  }
  for (int b = 0; b < 10; ++b) banc.osc.Synthese();
  banc.p.NbVoix = 1;
  banc.osc.Parametrage(&banc.p, COscillateur::kCodeNbVoix);
  // No Synthese runs in between: the message itself must clear the dropped voices, history
  // included. Sync outputs receive kTopsAbsents rather than 0, because 0 is a real tick value, the
  // start of a cycle.
  for (int64_t v = 1; v < 4; ++v)
    for (int64_t j = -banc.osc.GetNbrEchGarde(); j < kBloc; ++j) {
      ASSERT_EQ(scie[v]->Donnees[j], 0.0f);
      ASSERT_EQ(tops[v]->DonneesEntieres[j], COscillateur::kTopsAbsents);
    }
  // The dropped voices are idle: raising the count again renders nothing until a note comes.
  banc.p.NbVoix = 40;
  banc.osc.Parametrage(&banc.p, COscillateur::kCodeNbVoix);
  banc.osc.Synthese();
  for (int64_t j = 0; j < kBloc; ++j) ASSERT_EQ(scie[3]->Donnees[j], 0.0f);
  // A note on one of them plays cleanly from its first block.
  banc.Joue(3, 441.0f);
  const std::vector<float> x = banc.Rend(scie[3], 100);
  // Measured from the very first sample, without the usual 2048 skipped, since the first block is
  // what is being tested.
  EXPECT_NEAR(FrequenceMesuree(x, 44100.0, 0), 441.0, 0.05);
  // The saw falls by 1 in a cycle, so its own edge is a step of about 1 and passes; a jump beyond
  // 1.2 would be a click left by the voice's earlier state.
  for (size_t i = 1; i < x.size(); ++i) ASSERT_LT(std::fabs(x[i] - x[i - 1]), 1.2f) << i;
  // Forty voices are thirty-two: voice 31 answers, and a voice beyond it means the last one.
  BufferAudio* derniere = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 31);
  // The count of 40 was cut to 32, so request 500 ends at voice 31, whose output is read here.
  banc.Joue(500, 441.0f);
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(derniere, 200), 44100.0), 441.0, 0.05);
}

TEST(COscillateur, BornesDeFrequenceEtDeLargeur) {
  struct Cas {
    float demandee;
    float jouee;
  };
  // At 96 kHz a tone of 30000 Hz could still be represented, so the result shows a fixed ceiling
  // of 20000 Hz and not one set by the sampling rate.
  for (const Cas c : {Cas{30000.0f, 20000.0f}, Cas{std::numeric_limits<float>::infinity(), 20000.0f}}) {
    Banc banc(96000.0f, 1);
    const BufferAudio* sinus = banc.osc.GetAdrOutput(COscillateur::kSortieSinus, 0);
    banc.Joue(0, c.demandee);
    EXPECT_NEAR(FrequenceMesuree(banc.Rend(sinus, 400), 96000.0), c.jouee, 0.05);
  }
  // Too low, negative or not a number: the lowest frequency, 0.0107 Hz (a cycle in 93 s).
  for (const float f : {0.001f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Banc banc(44100.0f, 1);
    banc.BasseFrequence(true);
    const BufferAudio* scie = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
    banc.Joue(0, f);
    const std::vector<float> x = banc.Rend(scie, 1000);
    // The saw falls by 1 in a cycle, so its slope is -f / fs a sample, here about -2.4e-7. A slope
    // is measured because a second of signal is far too short to hold one cycle.
    const double pente = (x[x.size() - 1] - x[1000]) / static_cast<double>(x.size() - 1 - 1000);
    EXPECT_NEAR(pente, -0.0107 / 44100.0, 0.0107 / 44100.0 * 0.01) << f;
  }
  // A width of 1 plays 0.95.
  Banc banc(44100.0f, 1);
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  banc.Joue(0, 441.0f, 1.0f);
  const std::vector<float> x = banc.Rend(carre, 500);
  int64_t hauts = 0;
  for (size_t i = 12000; i < 20000; ++i) hauts += x[i] > 0.0f ? 1 : 0;  // once the width has settled
  EXPECT_NEAR(hauts / 8000.0, 0.95, 0.005);
}

// ---------------------------------------------------------------------------------------------
// Modulation inputs

TEST(COscillateur, ModulationDeFrequence) {
  // The product of value and depth sets the shift: 1 * 0.25 goes one octave up to 880 Hz and -0.5
  // * 0.5 = -0.25 one octave down to 220 Hz. Both control and audio sources are tried with the
  // same product.
  struct Cas {
    bool controle;
    float valeur;
    float profondeur;
    double attendue;
  };
  // Depth-weighted 0.25 is one octave up; a sum of exactly 0 leaves the pitch alone.
  for (const Cas c : {Cas{true, 1.0f, 0.25f, 880.0}, Cas{false, 1.0f, 0.25f, 880.0}, Cas{true, -0.5f, 0.5f, 220.0},
                      Cas{true, 0.0f, 1.0f, 440.0}, Cas{true, 1.0f, 0.0f, 440.0}}) {
    Banc banc(44100.0f, 1);
    SourceBloc fm(c.controle, false, 2);  // a shorter history than the oscillator's
    fm.Remplit(c.valeur);
    // The whole vector is set, not just the current block, because the oscillator can step back
    // and read samples in front of it.
    std::fill(fm.echantillons.begin(), fm.echantillons.end(), c.valeur);
    banc.p.Profondeur1 = 0.0f;
    banc.p.Profondeur2 = 0.0f;
    banc.p.Profondeur3 = c.profondeur;
    banc.p.Profondeur4 = 0.0f;
    banc.osc.Parametrage(&banc.p, COscillateur::kCodeProfondeursFm);
    // kEntreeFm1 + 2 is the input weighted by Profondeur3. The other three depths are zero, so a
    // mix-up of inputs and depths would leave the pitch at 440 Hz.
    banc.osc.SetAdrBufferInput(COscillateur::kEntreeFm1 + 2, &fm.descripteur, 0);
    const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
    banc.Joue(0, 440.0f);
    EXPECT_NEAR(FrequenceMesuree(banc.Rend(carre, 500), 44100.0), c.attendue, 0.1) << c.controle << c.valeur;
  }
}

TEST(COscillateur, ModulationDeFrequenceAudioEtSourcePartagee) {
  // A shared source is read through voice 0's binding, whatever voice 1 was given.
  Banc banc(44100.0f, 2);
  SourceBloc commun(false, true), autre(false, false);
  std::fill(commun.echantillons.begin(), commun.echantillons.end(), 0.25f);
  banc.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &commun.descripteur, 0);
  banc.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &commun.descripteur, 1);
  // Voice 1 is the one listened to, so the octave up shows that the shared source reaches a voice
  // other than 0.
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 1);
  banc.Joue(1, 440.0f);
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(carre, 500), 44100.0), 880.0, 0.1);
  // Voice 0 keeps the shared source while voice 1 changes to one of its own that is not shared and
  // carries no modulation, so its pitch goes back to 440 Hz.
  banc.osc.LibereAdrInput(COscillateur::kEntreeFm1, 1);
  banc.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &autre.descripteur, 1);
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(carre, 500), 44100.0), 440.0, 0.1);
}

TEST(COscillateur, ModulationDeLargeur) {
  Banc banc(44100.0f, 1);
  SourceBloc pwm(true);
  pwm.Remplit(0.5f);
  banc.p.Profondeur1 = 0.5f;  // adds 0.25 to the width
  banc.osc.Parametrage(&banc.p, COscillateur::kCodeProfondeurPwm);
  banc.osc.SetAdrBufferInput(COscillateur::kEntreePwm, &pwm.descripteur, 0);
  const BufferAudio* carre = banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  banc.Joue(0, 441.0f, 0.25f);
  const std::vector<float> x = banc.Rend(carre, 300);
  int64_t hauts = 0;
  // The window holds 80 cycles of 100 samples. The width is 0.25 + 0.5 * 0.5 = 0.5, so about 4000
  // of the 8000 samples are high.
  for (size_t i = 5000; i < 13000; ++i) hauts += x[i] > 0.0f ? 1 : 0;
  EXPECT_NEAR(hauts / 8000.0, 0.5, 0.005);
}

// An oscillator Init'd at 96 kHz keeps a 5-sample history; moved to 44.1 kHz it must still never
// step back (and read its inputs) further than that.
TEST(COscillateur, ChangementDeFrequenceGardeLHistoriqueDeLInit) {
  Banc banc(96000.0f, 1);
  EXPECT_EQ(banc.osc.GetNbrEchGarde(), 5);
  banc.osc.ChgtFreq(44100.0f);
  EXPECT_EQ(banc.osc.GetNbrEchGarde(), 5);
  // The source has exactly 5 samples of history, as many as the oscillator announced at Init.
  // Going back 9, as one initialised at 44.1 kHz may, would read in front of its buffer.
  SourceBloc fm(false, false, 5);
  fm.Remplit(0.0f);
  banc.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &fm.descripteur, 0);
  const BufferAudio* scie = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  banc.Joue(0, 5000.0f);
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(scie, 500), 44100.0), 5000.0, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Set-up, outputs and connections

TEST(COscillateur, HistoriqueSelonLaFrequence) {
  struct Cas {
    float fs;
    int64_t historique;
  };
  // 48000 and 48001 stand on the two sides of the change from 9 samples of history to 5.
  for (const Cas c : {Cas{44100.0f, 9}, Cas{48000.0f, 9}, Cas{48001.0f, 5}, Cas{0.0f, 9}, Cas{-1.0f, 9},
                      Cas{std::numeric_limits<float>::quiet_NaN(), 9}}) {
    Banc banc(c.fs, 1);
    EXPECT_EQ(banc.osc.GetNbrEchGarde(), c.historique) << c.fs;
    EXPECT_EQ(banc.osc.GetNbrEchSynthese(), 44);
  }
  // An unusable rate plays as 44.1 kHz.
  Banc banc(-1.0f, 1);
  const BufferAudio* sinus = banc.osc.GetAdrOutput(COscillateur::kSortieSinus, 0);
  banc.Joue(0, 441.0f);
  EXPECT_NEAR(FrequenceMesuree(banc.Rend(sinus, 300), 44100.0), 441.0, 0.05);
}

TEST(COscillateur, SortiesEtActivite) {
  Banc banc(44100.0f, 1);
  EXPECT_EQ(banc.osc.OnOff(), 0);
  EXPECT_EQ(banc.osc.GetAdrOutput(5, 0), nullptr);
  BufferAudio* scie = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  BufferAudio* tops = banc.osc.GetAdrOutput(COscillateur::kSortieSynchro, 0);
  ASSERT_NE(scie, nullptr);
  EXPECT_EQ(tops->TypeSignal, TypeSignal::kTopsSync);
  EXPECT_EQ(scie->TailleHistorique, 9);
  EXPECT_EQ(banc.osc.OnOff(), 1);
  banc.Joue(0, 441.0f);
  for (int b = 0; b < 5; ++b) banc.osc.Synthese();
  EXPECT_FLOAT_EQ(tops->FrequenceSync, 441.0f);
  EXPECT_FLOAT_EQ(tops->PeriodeSync, 1.0f / 441.0f);
  // Slow outputs flag the voice's descriptors as control signals.
  banc.p.NumVoix = 0;
  banc.p.SortiesLentes = 1;
  banc.osc.Parametrage(&banc.p, COscillateur::kCodeNote);
  EXPECT_EQ(scie->Controle, 1);

  banc.osc.LibereAdrOutput(COscillateur::kSortieSynchro, 0);
  // The release itself fills the ticks with kTopsAbsents; no Synthese runs before they are read.
  for (int64_t j = 0; j < kBloc; ++j) ASSERT_EQ(tops->DonneesEntieres[j], COscillateur::kTopsAbsents);
  // Releasing an output that is no longer connected must not use up the saw's connection: OnOff
  // still answers 1 until the saw is released too.
  banc.osc.LibereAdrOutput(COscillateur::kSortieSynchro, 0);  // not below 0
  EXPECT_EQ(banc.osc.OnOff(), 1);
  banc.osc.LibereAdrOutput(COscillateur::kSortieScie, 0);
  EXPECT_EQ(banc.osc.OnOff(), 0);
  banc.osc.Synthese();
  for (int64_t j = 0; j < kBloc; ++j) ASSERT_EQ(scie->Donnees[j], 0.0f);
}

// A restart leaves no trace of what the voices played before it: the same notes then render
// sample for sample as on a twin restarted without ever playing, sync ticks included.
TEST(COscillateur, UneRelanceRendChaqueVoixCommeAuDepart) {
  Banc joue(44100.0f, 4), neuf(44100.0f, 4);
  std::vector<const BufferAudio*> sortiesJoue, sortiesNeuf;
  for (int64_t v = 0; v < 4; ++v) {
    for (const BufferAudio* sortie : joue.Branche(v)) sortiesJoue.push_back(sortie);
    for (const BufferAudio* sortie : neuf.Branche(v)) sortiesNeuf.push_back(sortie);
    sortiesJoue.push_back(joue.osc.GetAdrOutput(COscillateur::kSortieSynchro, v));
    sortiesNeuf.push_back(neuf.osc.GetAdrOutput(COscillateur::kSortieSynchro, v));
  }
  // The twin is restarted as well, so both sides go through ReStart and differ only in what was
  // played before it.
  neuf.osc.ReStart();
  joue.Joue(0, 330.0f, 0.3f);
  joue.Joue(2, 1250.0f, 0.7f);
  for (int b = 0; b < 40; ++b) joue.osc.Synthese();
  // The voices are put to rest before the restart, so that both instances meet the notes below
  // with the same voice states.
  for (int64_t v = 0; v < 4; ++v) joue.Etat(v, Moteur::kVoixInactive);
  joue.osc.ReStart();
  // Notes draw a random start phase, so equal samples also require the restart to bring the draw
  // back to the same point.
  for (Banc* banc : {&joue, &neuf})
    for (int64_t v = 0; v < 4; ++v) banc->Joue(v, 200.0f + 150.0f * static_cast<float>(v), 0.4f);
  for (int b = 0; b < 20; ++b) {
    joue.osc.Synthese();
    neuf.osc.Synthese();
    for (size_t s = 0; s < sortiesJoue.size(); ++s)
      for (int64_t j = -joue.osc.GetNbrEchGarde(); j < kBloc; ++j) {
        ASSERT_EQ(sortiesJoue[s]->Donnees[j], sortiesNeuf[s]->Donnees[j]) << "output " << s << " block " << b;
        // The integer pointer is tested first because it is null on outputs that carry no ticks.
        if (sortiesJoue[s]->DonneesEntieres) {
          ASSERT_EQ(sortiesJoue[s]->DonneesEntieres[j], sortiesNeuf[s]->DonneesEntieres[j]) << "ticks " << s;
        }
      }
  }
}

// The generation runs for every connected output, so a newly connected saw is clean at once.
TEST(COscillateur, ScieConnecteeApresLeCarreEstPropreDesLePremierBloc) {
  Banc banc(44100.0f, 1);
  banc.BasseFrequence(true);
  banc.osc.GetAdrOutput(COscillateur::kSortieCarre, 0);
  banc.Joue(0, 100.0f);
  for (int b = 0; b < 20; ++b) banc.osc.Synthese();
  // The saw is connected while the voice is already sounding, and only the next block is examined,
  // so there is no time for a transient to die away unseen.
  const BufferAudio* scie = banc.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
  banc.osc.Synthese();
  // The saw falls by 100 / 44100 = 0.00227 a sample; adding this back to each step leaves about 0
  // wherever no edge is being corrected.
  const double increment = 100.0 / 44100.0;
  int64_t pasReguliers = 0;
  for (int64_t j = 1; j < kBloc; ++j)
    pasReguliers += std::fabs(scie->Donnees[j] - scie->Donnees[j - 1] + increment) < 1e-3 ? 1 : 0;
  // The block has 43 steps, and a cycle of 441 samples puts at most one edge in it. Allowing 32
  // steps for that edge leaves 11 that must be regular.
  EXPECT_GE(pasReguliers, kBloc - 1 - 32);  // at most one corrected edge in the block
  EXPECT_GT(pasReguliers, 0);
}

// The low-frequency triangle follows the waveform through note starts and pitch changes.
TEST(COscillateur, TriangleBasseFrequenceResteBorne) {
  Banc banc(44100.0f, 1);
  banc.BasseFrequence(true);
  const BufferAudio* triangle = banc.osc.GetAdrOutput(COscillateur::kSortieTriangle, 0);
  banc.Joue(0, 20.0f, 0.25f);
  for (const float frequence : {20.0f, 35.0f, 12.0f}) {
    // The pitch changes on a sounding voice, with no new start, so the triangle has to carry its
    // level over from one frequency to the next.
    banc.Note(0, frequence, 0.25f);
    float mini = 0.0f, maxi = 0.0f;
    for (int b = 0; b < 5000; ++b) {
      banc.osc.Synthese();
      for (int64_t j = 0; j < kBloc; ++j) {
        mini = std::min(mini, triangle->Donnees[j]);
        maxi = std::max(maxi, triangle->Donnees[j]);
      }
    }
    // The extremes are reset for each pitch and must come back to 0.5 and -0.5: an offset left by
    // the change, or a height that depended on the pitch, would show here.
    EXPECT_NEAR(maxi, 0.5f, 0.005f) << frequence;
    EXPECT_NEAR(mini, -0.5f, 0.005f) << frequence;
  }
}

TEST(COscillateur, EchecDAllocationLibereTout) {
  // Each pass makes one later allocation fail. The loop ends at the first pass where none failed,
  // which means that rang has gone past the last allocation of Init, and there Init must succeed.
  for (int64_t rang = 0;; ++rang) {
    ParamOscillateur p;
    p.NbVoix = 2;
    COscillateur osc;
    // Created after the record and the oscillator, so that it acts on what Init allocates and not
    // on their construction.
    EchecAllocation echec(rang);
    const int64_t r = osc.Init(&p, 0, 44100.0f, 1);
    if (!echec.Declenche()) {
      EXPECT_EQ(r, 0);
      break;
    }
    EXPECT_EQ(r, 1) << rang;
    EXPECT_EQ(osc.GetAdrOutput(COscillateur::kSortieScie, 0), nullptr);
  }
}

TEST(COscillateur, TablesDonneesOuPropres) {
  std::vector<float> sinus(4097), p10(8192), p16(8192);
  for (size_t i = 0; i < sinus.size(); ++i) sinus[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 4096.0));
  for (size_t i = 0; i < p10.size(); ++i) {
    // Entry i holds the power for -3 + 6i / 8192. The exponent 2 falls at 6826.67, between
    // entries; entry 6826 alone is about 99.89, so the margin of 0.01 around 100 can only be met
    // by interpolating.
    p10[i] = static_cast<float>(std::pow(10.0, -3.0 + 6.0 * i / 8192.0));
    p16[i] = static_cast<float>(std::pow(16.0, -3.0 + 6.0 * i / 8192.0));
  }
  ParamOscillateur p;
  p.NbVoix = 1;
  p.TailleSinus = 4096;
  p.TableSinus = sinus.data();
  p.TablePuissance10 = p10.data();
  p.TaillePuissance10 = 8192;
  p.MinPuissance10 = -3.0f;
  p.MaxPuissance10 = 3.0f;
  p.TablePuissance16 = p16.data();
  p.TaillePuissance16 = 8192;
  p.MinPuissance16 = -3.0f;
  p.MaxPuissance16 = 3.0f;
  COscillateur donnees, propres;
  ASSERT_EQ(donnees.Init(&p, 0, 44100.0f, 1), 0);
  ParamOscillateur vide;
  vide.NbVoix = 1;
  // This record lends no tables, so the second oscillator has to build its own; the loop below
  // holds both to the same values.
  ASSERT_EQ(propres.Init(&vide, 0, 44100.0f, 1), 0);
  for (const COscillateur* o : {&donnees, &propres}) {
    EXPECT_NEAR(o->Puissance10(2.0f), 100.0f, 0.01f);
    EXPECT_NEAR(o->Puissance16(0.5f), 4.0f, 1e-3f);
    EXPECT_NEAR(o->Puissance16(-0.25f), 0.5f, 1e-4f);
    // Beyond the range the end entries are returned. The last one is 10 to the power 2.99927,
    // about 998.3, and not 1000, hence the comparison with the table itself.
    EXPECT_FLOAT_EQ(o->Puissance10(5.0f), p10.back());
    EXPECT_FLOAT_EQ(o->Puissance10(-7.0f), p10.front());
  }
  // The lent tables belong to the caller: after Fin the sine must still be readable and unchanged.
  donnees.Fin();
  EXPECT_EQ(sinus[1024], static_cast<float>(std::sin(std::numbers::pi / 2.0)));  // left alone
}

}  // namespace c_oscillateur_test
