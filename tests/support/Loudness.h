#pragma once
// Loudness as broadcast meters measure it (ITU-R BS.1770): the signal through the K-weighting
// (a high shelf for the head's effect, then a high-pass), mean squares over 400 ms blocks that
// overlap by three quarters, and the mean of the blocks that pass an absolute gate at -70 LUFS and
// a relative gate 10 LU below the loudness of those.

#include <array>
#include <span>

namespace Loudness {

// One second-order section: y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// The two stages of the K-weighting at `fs`. The standard gives them at 48 kHz; other rates
// take the same analog filter, which that definition is the bilinear transform of.
std::array<Biquad, 2> KWeighting(double fs);

// Gain in dB of the stages at `frequency`.
double ResponseDb(std::span<const Biquad> stages, double frequency, double fs);

// The gated loudness of a stereo signal in LUFS (left and right of equal length, both weighted
// 1); minus infinity when no block passes the gates or the signal is shorter than one block.
double Integrated(std::span<const float> left, std::span<const float> right, double fs);

}  // namespace Loudness
