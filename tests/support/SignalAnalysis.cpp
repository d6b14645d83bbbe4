/*
 * Measures the pitch, level and timbre of a block of samples, holding no state between calls.
 * Pitch comes by three routes: matching the signal against delayed copies of itself, timing its
 * rising zero crossings, or finding the peak of a spectrum. The spectral measures go through
 * Spectre, which windows the samples with Hann and transforms them with Fft. The frequency
 * functions answer 0 when they cannot measure, so a caller has to tell that apart from a pitch.
 * Sums are kept in double although the samples are float.
 */
#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace SignalAnalysis {

namespace {

constexpr double kPlancherDb = -300.0;
constexpr double kDemiTonMoitie = 1.03;          // half a semitone either way, roughly
constexpr double kDureeAutocorrelation = 0.05;   // seconds of whole periods compared,
constexpr double kPeriodesMax = 16.0;            // but no more periods than this
// Share of the one-period correlation that the half-period one must reach for FrequencePeriodique
// to give up with 0.
constexpr double kRessemblanceDemiPeriode = 0.9;
// Relative to the whole lag, not to one period: at 16 periods it spans 0.32 of a period either
// way, so raising it or kPeriodesMax brings the neighbouring periods into the search.
constexpr double kMargeMultiple = 0.02;
// Lower values let FrequenceFenetre accept weaker, shorter lags; higher ones let a multiple of the
// period win.
constexpr double kPresqueMeilleure = 0.9;

// Periodic form, divided by n and not n - 1: for n = 4 the weights are 0, 0.5, 1, 0.5.
double Hann(size_t i, size_t n) {
  return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
}

// In-place radix-2 transform, without scaling. The length must be a power of two, which Spectre
// ensures.
void Fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  // Bit-reversal order: j counts with its carry running from the top bit down, so for n = 8 it
  // takes 4, 2, 6, 1... as i goes 1, 2, 3, 4.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j moves each pair once; a second swap would undo the first.
    if (i < j) std::swap(x[i], x[j]);
  }
  // Each pass joins neighbouring half-blocks into blocks twice as long, with w stepping round the
  // unit circle by `pas`.
  for (size_t longueur = 2; longueur <= n; longueur <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(longueur);
    const std::complex<double> pas(std::cos(angle), std::sin(angle));
    for (size_t debut = 0; debut < n; debut += longueur) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < longueur / 2; ++k) {
        const auto a = x[debut + k];
        const auto b = x[debut + k + longueur / 2] * w;
        x[debut + k] = a + b;
        x[debut + k + longueur / 2] = a - b;
        w *= pas;
      }
    }
  }
}

// The spectrum of the longest power-of-two start of the signal, under a Hann window; empty for
// fewer than four samples.
std::vector<std::complex<double>> Spectre(std::span<const float> signal) {
  if (signal.size() < 4) return {};
  // 1000 samples give n = 512, and the remaining 488 are not looked at.
  size_t n = 1;
  while (n * 2 <= signal.size()) n *= 2;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(signal[i]) * Hann(i, n);
  Fft(x);
  return x;
}

}  // namespace

double FrequencePeriodique(std::span<const float> signal, double fs, double approchee) {
  if (approchee <= 0.0) return 0.0;
  // 100 Hz gives 5 periods, 440 Hz gives 22 and is held to 16, and 5 Hz rounds to 0 and is raised
  // to 1.
  const double periodes = std::clamp(std::round(kDureeAutocorrelation * approchee), 1.0, kPeriodesMax);
  // The longest lag looked at: the periods, each up to half a semitone long, and the margin.
  const auto plusLong =
      static_cast<size_t>(std::ceil(periodes * fs / approchee * kDemiTonMoitie * (1.0 + kMargeMultiple))) + 2;
  // At 48000 Hz and 440 Hz, plusLong is 1836 samples, and the signal must be longer than that.
  if (plusLong >= signal.size()) return 0.0;
  // The same number of products at each lag keeps the correlations comparable without normalising,
  // and keeps i + decalage inside the signal up to plusLong.
  const size_t produits = signal.size() - plusLong;
  auto correlation = [&](size_t decalage) {
    double somme = 0.0;
    for (size_t i = 0; i < produits; ++i) somme += static_cast<double>(signal[i]) * signal[i + decalage];
    return somme;
  };
  // The lag of the best match from `bas` to `haut` samples, with its correlation.
  auto meilleur = [&](double bas, double haut) {
    std::pair<size_t, double> best{0, 0.0};
    // Starting at lag 1 or above keeps the decalage - 1 in `affine` from wrapping below zero.
    for (auto decalage = std::max<size_t>(1, static_cast<size_t>(bas)); decalage <= static_cast<size_t>(std::ceil(haut));
         ++decalage) {
      const double r = correlation(decalage);
      // A lag of 0 means nothing has been tried yet, so the first candidate is taken even if its
      // correlation is negative.
      if (best.first == 0 || r > best.second) best = {decalage, r};
    }
    return best;
  };
  // Between samples: the top of the parabola through the correlations around `decalage`.
  auto affine = [&](size_t decalage, double r) {
    // With a = 6, r = 10, c = 8 the shift is 0.5 * (-2) / (-6), a sixth of a sample towards the
    // larger neighbour. Three equal values have no top, and the whole lag is kept.
    const double a = correlation(decalage - 1), c = correlation(decalage + 1);
    const double denominateur = a - 2.0 * r + c;
    return static_cast<double>(decalage) + (denominateur != 0.0 ? 0.5 * (a - c) / denominateur : 0.0);
  };
  // One period first, within half a semitone; then the lag of many periods around as many times
  // that, for the precision.
  const double periode = fs / approchee;
  // For 440 Hz at 48000 Hz the period is 109.09 samples, and lags 105 to 113 are tried.
  const auto [une, rUne] = meilleur(periode / kDemiTonMoitie, periode * kDemiTonMoitie);
  // Silence correlates to 0 and stops here. A signal an octave higher matches at half the lag too:
  // with rUne = 100, a half-period match of 90 or more is refused.
  if (rUne <= 0.0 || meilleur(periode / 2.0 / kDemiTonMoitie, periode / 2.0 * kDemiTonMoitie).second >=
                         kRessemblanceDemiPeriode * rUne)
    return 0.0;
  const double unePeriode = affine(une, rUne);
  const double centre = periodes * unePeriode;
  const double marge = kMargeMultiple * centre;  // well within half a period of the neighbours
  const auto [decalage, r] = meilleur(centre - marge, centre + marge);
  const double fin = affine(decalage, r);
  // Dividing the long lag by its number of periods divides the error left in it by as much.
  return fs * periodes / fin;
}

double FrequenceFenetre(std::span<const float> signal, double fs, size_t debut, size_t longueur, double plusBasse,
                        double plusHaute) {
  // The highest frequency gives the shortest lag. Both limits divide fs, so they must be above
  // zero.
  const auto plusCourt = static_cast<size_t>(fs / plusHaute);
  const auto plusLong = static_cast<size_t>(fs / plusBasse) + 1;
  // The search reads one lag beyond each limit for the neighbours of a peak: plusCourt - 1 must
  // stay at least 1, and the last sample read is at debut + longueur + plusLong.
  if (plusCourt < 2 || debut + longueur + plusLong + 1 > signal.size()) return 0.0;
  // Indexed by the lag itself; entries below plusCourt - 1 stay 0 and are not read.
  std::vector<double> ressemblance(plusLong + 2, 0.0);
  double energie = 0.0;
  for (size_t i = debut; i < debut + longueur; ++i) energie += static_cast<double>(signal[i]) * signal[i];
  double meilleure = 0.0;
  for (size_t decalage = plusCourt - 1; decalage <= plusLong + 1; ++decalage) {
    double produit = 0.0, decale = 0.0;
    for (size_t i = debut; i < debut + longueur; ++i) {
      produit += static_cast<double>(signal[i]) * signal[i + decalage];
      decale += static_cast<double>(signal[i + decalage]) * signal[i + decalage];
    }
    // Dividing by the energies of both stretches keeps a swelling or fading level from favouring a
    // lag. The tiny term makes silence 0 instead of 0 / 0.
    ressemblance[decalage] = produit / std::sqrt(energie * decale + 1e-30);
    meilleure = std::max(meilleure, ressemblance[decalage]);
  }
  for (size_t decalage = plusCourt; decalage <= plusLong; ++decalage) {
    const double a = ressemblance[decalage - 1], b = ressemblance[decalage], c = ressemblance[decalage + 1];
    // Multiples of the period match about as well, so the first good local peak wins over the best
    // one: with 0.95 at lag 100 and 0.99 at lag 200, 0.95 passes the 0.891 threshold and the
    // answer is fs / 100.
    if (meilleure <= 0.0 || b < kPresqueMeilleure * meilleure || b < a || b < c) continue;
    const double courbure = a - 2.0 * b + c;
    return fs / (static_cast<double>(decalage) + (courbure != 0.0 ? 0.5 * (a - c) / courbure : 0.0));
  }
  return 0.0;
}

double FrequenceParPassagesZero(std::span<const float> signal, double fs) {
  double premier = -1.0, dernier = -1.0;
  int64_t passages = 0;
  for (size_t i = 1; i < signal.size(); ++i) {
    const double a = signal[i - 1], b = signal[i];
    // A sample of exactly 0 ends a crossing but cannot start one, so it counts once; b - a is then
    // above zero too.
    if (a < 0.0 && b >= 0.0) {
      // For a = -1 and b = 3 the crossing lies a quarter of the way from sample i - 1.
      const double t = static_cast<double>(i - 1) + (-a) / (b - a);
      if (premier < 0.0) premier = t;
      dernier = t;
      ++passages;
    }
  }
  if (passages < 2 || dernier <= premier) return 0.0;
  // N crossings enclose N - 1 periods: 11 crossings spread over 1000 samples at 48000 Hz give 480
  // Hz.
  return static_cast<double>(passages - 1) * fs / (dernier - premier);
}

double FrequenceDominante(std::span<const float> signal, double fs) {
  const std::vector<std::complex<double>> x = Spectre(signal);
  const size_t n = x.size();
  if (n < 4) return 0.0;
  size_t pic = 1;
  // Bins from n / 2 up mirror the lower ones for a real signal.
  for (size_t k = 2; k < n / 2; ++k)
    if (std::abs(x[k]) > std::abs(x[pic])) pic = k;
  double decalage = 0.0;
  if (pic + 1 < n / 2) {
    // The parabola goes through the logarithms of the magnitudes; the added 1e-300 keeps an empty
    // bin's logarithm finite.
    const double a = std::log(std::abs(x[pic - 1]) + 1e-300);
    const double b = std::log(std::abs(x[pic]) + 1e-300);
    const double c = std::log(std::abs(x[pic + 1]) + 1e-300);
    const double denominateur = a - 2.0 * b + c;
    if (denominateur != 0.0) decalage = 0.5 * (a - c) / denominateur;
  }
  return (static_cast<double>(pic) + decalage) * fs / static_cast<double>(n);
}

double CentroideSpectral(std::span<const float> signal, double fs) {
  const std::vector<std::complex<double>> x = Spectre(signal);
  const size_t n = x.size();
  if (n < 4) return 0.0;
  double moment = 0.0, total = 0.0;
  for (size_t k = 1; k < n / 2; ++k) {
    const double magnitude = std::abs(x[k]);
    moment += magnitude * static_cast<double>(k);
    total += magnitude;
  }
  // Magnitudes 1 at bin 2 and 3 at bin 4 balance at bin 3.5, which fs / n turns into Hz.
  return total > 0.0 ? moment / total * fs / static_cast<double>(n) : 0.0;
}

double Rms(std::span<const float> signal) {
  if (signal.empty()) return 0.0;
  double somme = 0.0;
  for (float x : signal) somme += static_cast<double>(x) * x;
  return std::sqrt(somme / static_cast<double>(signal.size()));
}

double Crete(std::span<const float> signal) {
  double crete = 0.0;
  // A NaN compares false and leaves the peak as it was, so ToutFini is the check that notices one.
  for (float x : signal) crete = std::max(crete, std::fabs(static_cast<double>(x)));
  return crete;
}

double Moyenne(std::span<const float> signal) {
  if (signal.empty()) return 0.0;
  double somme = 0.0;
  for (float x : signal) somme += x;
  return somme / static_cast<double>(signal.size());
}

double NiveauTonDb(std::span<const float> signal, double fs, double frequence) {
  const size_t n = signal.size();
  if (n == 0) return kPlancherDb;
  std::complex<double> somme = 0.0;
  double poids = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double w = Hann(i, n);
    const double phase = -2.0 * std::numbers::pi * frequence * static_cast<double>(i) / fs;
    somme += static_cast<double>(signal[i]) * w * std::complex<double>(std::cos(phase), std::sin(phase));
    poids += w;
  }
  // A real sinusoid puts half its amplitude at the negative frequency, hence the 2; dividing by
  // the summed weights undoes the window's loss.
  return EnDb(2.0 * std::abs(somme) / poids);
}

// 0.1 gives -20 dB. The floor also holds for positive amplitudes below 1e-15, and for negative
// ones.
double EnDb(double amplitude) { return amplitude > 0.0 ? std::max(20.0 * std::log10(amplitude), kPlancherDb) : kPlancherDb; }

// True for an empty signal.
bool ToutFini(std::span<const float> signal) {
  return std::all_of(signal.begin(), signal.end(), [](float x) { return std::isfinite(x); });
}

}  // namespace SignalAnalysis
