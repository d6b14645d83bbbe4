#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace Loudness {

namespace {

constexpr double kDefinitionRate = 48000.0;
// The standard's two stages at 48 kHz: the shelf, then the high-pass.
constexpr std::array<Biquad, 2> kAt48k{{
    {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
    {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621},
}};

constexpr double kOffset = -0.691;  // makes a full-scale 1 kHz sine in one channel read -3.01
constexpr double kBlockSeconds = 0.4;
constexpr double kHopSeconds = 0.1;
constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

// s = (1 - 1/z) / (1 + 1/z) with the bilinear constant taken as 1, and the same analog section
// back at a rate `ratio` times the definition's: the polynomial in s of a section is
// p2 s^2 + p1 s + p0 with p2 = c0 - c1 + c2, p1 = 2 (c0 - c2), p0 = c0 + c1 + c2.
Biquad Resampled(const Biquad& at48k, double ratio) {
  struct Analog {
    double p2, p1, p0;
  };
  const auto analog = [](double c0, double c1, double c2) { return Analog{c0 - c1 + c2, 2.0 * (c0 - c2), c0 + c1 + c2}; };
  const auto digital = [ratio](const Analog& p) {
    const double k = ratio, k2 = ratio * ratio;
    return std::array<double, 3>{p.p2 * k2 + p.p1 * k + p.p0, 2.0 * (p.p0 - p.p2 * k2), p.p2 * k2 - p.p1 * k + p.p0};
  };
  const auto b = digital(analog(at48k.b0, at48k.b1, at48k.b2));
  const auto a = digital(analog(1.0, at48k.a1, at48k.a2));
  return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
}

std::vector<double> Weighted(std::span<const float> signal, const std::array<Biquad, 2>& stages) {
  std::vector<double> out(signal.begin(), signal.end());
  for (const Biquad& s : stages) {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : out) {
      const double y = s.b0 * v + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = y;
    }
  }
  return out;
}

double Lufs(double meanSquare) { return kOffset + 10.0 * std::log10(meanSquare); }

}  // namespace

std::array<Biquad, 2> KWeighting(double fs) {
  const double ratio = fs / kDefinitionRate;
  return {Resampled(kAt48k[0], ratio), Resampled(kAt48k[1], ratio)};
}

double ResponseDb(std::span<const Biquad> stages, double frequency, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / fs);
  const std::complex<double> z2 = z1 * z1;
  double db = 0.0;
  for (const Biquad& s : stages)
    db += 20.0 * std::log10(std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2)));
  return db;
}

double Integrated(std::span<const float> left, std::span<const float> right, double fs) {
  const auto stages = KWeighting(fs);
  const std::vector<double> l = Weighted(left, stages), r = Weighted(right, stages);
  const auto block = static_cast<size_t>(std::lround(kBlockSeconds * fs));
  const auto hop = static_cast<size_t>(std::lround(kHopSeconds * fs));
  const size_t frames = std::min(l.size(), r.size());
  std::vector<double> powers;  // the sum over both channels of each block's mean square
  for (size_t start = 0; start + block <= frames; start += hop) {
    double sum = 0.0;
    for (size_t i = start; i < start + block; ++i) sum += l[i] * l[i] + r[i] * r[i];
    powers.push_back(sum / static_cast<double>(block));
  }
  const auto gatedMean = [&powers](double gate) {
    double sum = 0.0;
    size_t count = 0;
    for (double p : powers) {
      if (p > 0.0 && Lufs(p) > gate) {
        sum += p;
        ++count;
      }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
  };
  const double aboveSilence = gatedMean(kAbsoluteGate);
  if (aboveSilence <= 0.0) return -std::numeric_limits<double>::infinity();
  return Lufs(gatedMean(Lufs(aboveSilence) + kRelativeGate));
}

}  // namespace Loudness
