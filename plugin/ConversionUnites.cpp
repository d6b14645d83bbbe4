/*
 * Turns knob positions into engine values by linear interpolation in constant tables, and holds
 * the one inverse and the one stepped conversion. The header's inline converters pair a table
 * accessor with Interpole, so a curve's shape lives entirely in its table. AmountToParam solves
 * the same line equation backwards on the amount table, while ParamToSyncLfo uses no table and
 * cuts the range into whole steps. There is no mutable state, so calls need no order and no
 * locking.
 */
#include "plugin/ConversionUnites.h"

#include <array>

namespace ConversionUnites {
namespace {

// Points sit at equal distances in x, so adding or removing one moves the knob position of the
// others. This table must also keep rising strictly from 0 to 1, because AmountToParam searches it
// and divides by the gap between neighbours.
constexpr std::array<float, 11> kAmount{0.0f, 0.01f, 0.025f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.8f, 1.0f};
// The amount table mirrored around its eleventh point, so x = 0.5 gives exactly 0.
constexpr std::array<float, 21> kAmountSym{-1.0f, -0.8f, -0.7f, -0.5f, -0.3f, -0.2f, -0.1f,
                                           -0.05f, -0.025f, -0.01f, 0.0f, 0.01f, 0.025f, 0.05f,
                                           0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.8f, 1.0f};
constexpr std::array<float, 11> kPanoramique{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
constexpr std::array<float, 11> kDryWet{0.0f, 0.01f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f};
constexpr std::array<float, 11> kFineTune{0.9438743f, 0.9615f, 0.9804f, 0.9852f, 0.99f, 1.0f,
                                          1.01f, 1.015f, 1.02f, 1.04f, 1.0594631f};
constexpr std::array<float, 11> kCoarseTuneLfo{0.03f, 0.05f, 0.1f, 0.3f, 0.5f, 1.0f, 3.0f, 5.0f, 10.0f, 20.0f, 30.0f};
// Falls as x rises; Interpole does not need rising points.
constexpr std::array<float, 11> kWidth{0.95f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.46f, 0.38f, 0.3f, 0.2f, 0.02f};
constexpr std::array<float, 11> kWidthSeq{0.001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.99f};
// Six segments, linear inside each: x = 0.25 lands halfway between 30 and 100 and gives 65.
constexpr std::array<float, 7> kCoarseFreqFiltre{10.0f, 30.0f, 100.0f, 300.0f, 1000.0f, 3000.0f, 20000.0f};
constexpr std::array<float, 7> kNotchFreq{0.25f, 0.3333333f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
constexpr std::array<float, 11> kResonnanceFiltre{0.0f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 15.0f, 20.0f};
constexpr std::array<float, 11> kResonnanceFiltreMoog{0.0f, 1.0f, 5.0f, 12.0f, 17.0f, 19.0f,
                                                      19.2f, 19.6f, 19.8f, 19.99f, 20.0f};
constexpr std::array<float, 9> kEnvAttack{0.5f, 5.0f, 10.0f, 50.0f, 100.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f};
constexpr std::array<float, 9> kEnvDecay{1.0f, 7.0f, 20.0f, 50.0f, 100.0f, 500.0f, 1000.0f, 5000.0f, 30000.0f};
constexpr std::array<float, 9> kEnvRelease{1.0f, 7.0f, 20.0f, 50.0f, 100.0f, 500.0f, 1000.0f, 5000.0f, 30000.0f};
constexpr std::array<float, 11> kDelaiMs{1.0f, 20.0f, 50.0f, 70.0f, 100.0f, 200.0f, 500.0f, 700.0f, 1000.0f, 2000.0f, 3000.0f};
constexpr std::array<float, 11> kTempsSuiveur{0.01f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 5000.0f};
constexpr std::array<float, 11> kRateSampleHold{0.001f, 0.1f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 12.0f, 15.0f, 20.0f, 100.0f};
constexpr std::array<float, 11> kCutOffNoise{0.99f, 0.98f, 0.95f, 0.9f, 0.85f, 0.8f, 0.7f, 0.6f, 0.5f, 0.3f, 0.0f};
// 0 dB sits at x = 0.7, not at the middle of the range.
constexpr std::array<float, 11> kdBGain{-200.0f, -80.0f, -60.0f, -40.0f, -30.0f, -20.0f, -10.0f, 0.0f, 5.0f, 10.0f, 20.0f};

constexpr int kSyncSteps = 16;
constexpr int kFirstFastSyncStep = 7;  // steps 0..6 give -8..-2, steps 7..15 give 1..9
constexpr int64_t kSlowestSync = -8;
constexpr int64_t kFirstFastSync = 1;

}  // namespace

// Needs at least one point. With the eleven amount points, x = 0.25 gives position 2.5, so k = 2,
// f = 0.5 and the result is halfway between 0.025 and 0.05: 0.0375.
float Interpole(std::span<const float> points, float x) {
  const int segments = static_cast<int>(points.size()) - 1;
  // Written as a negation so that NaN is caught too; converting it to int below would be
  // undefined.
  if (!(x >= 0.0f)) return points.front();
  if (x >= 1.0f) return points.back();
  const float position = x * static_cast<float>(segments);
  const int k = static_cast<int>(position);
  // The last line reads point k + 1, so k must stay below segments; a one-point table, with zero
  // segments, ends here.
  if (k >= segments) return points.back();
  const float f = position - static_cast<float>(k);
  return (1.0f - f) * points[static_cast<size_t>(k)] + f * points[static_cast<size_t>(k) + 1];
}

// The spans view tables of static storage, so callers may keep them; their size is what sets the
// segment count.
std::span<const float> PointsAmount() { return kAmount; }
std::span<const float> PointsAmountSym() { return kAmountSym; }
std::span<const float> PointsPanoramique() { return kPanoramique; }
std::span<const float> PointsDryWet() { return kDryWet; }
std::span<const float> PointsFineTune() { return kFineTune; }
std::span<const float> PointsCoarseTuneLfo() { return kCoarseTuneLfo; }
std::span<const float> PointsWidth() { return kWidth; }
std::span<const float> PointsWidthSeq() { return kWidthSeq; }
std::span<const float> PointsCoarseFreqFiltre() { return kCoarseFreqFiltre; }
std::span<const float> PointsNotchFreq() { return kNotchFreq; }
std::span<const float> PointsResonnanceFiltre() { return kResonnanceFiltre; }
std::span<const float> PointsResonnanceFiltreMoog() { return kResonnanceFiltreMoog; }
std::span<const float> PointsEnvAttack() { return kEnvAttack; }
std::span<const float> PointsEnvDecay() { return kEnvDecay; }
std::span<const float> PointsEnvRelease() { return kEnvRelease; }
std::span<const float> PointsDelaiMs() { return kDelaiMs; }
std::span<const float> PointsTempsSuiveur() { return kTempsSuiveur; }
std::span<const float> PointsRateSampleHold() { return kRateSampleHold; }
std::span<const float> PointsCutOffNoise() { return kCutOffNoise; }
std::span<const float> PointsdBGain() { return kdBGain; }

float AmountToParam(float amount) {
  if (amount >= 1.0f) return 1.0f;
  if (!(amount >= 0.0f)) return 0.0f;
  const int segments = static_cast<int>(kAmount.size()) - 1;
  // Finds the first point above the amount. An amount equal to a point falls in the segment that
  // starts there.
  for (int i = 1; i <= segments; ++i) {
    const float upper = kAmount[static_cast<size_t>(i)];
    if (amount < upper) {
      const float lower = kAmount[static_cast<size_t>(i) - 1];
      const float c = static_cast<float>(segments) * (upper - lower);
      // Interpole's line solved for x. For 0.0375, i = 3 and c = 10 * 0.025 = 0.25, giving 0.15 +
      // 0.1 = 0.25, the x it came from.
      return amount / c + (static_cast<float>(i - 1) * upper - static_cast<float>(i) * lower) / c;
    }
  }
  return 1.0f;
}

int64_t ParamToSyncLfo(float x) {
  // Zero, negative and NaN inputs fail both tests and keep step 0, which gives -8.
  int step = 0;
  if (x >= 1.0f) {
    step = kSyncSteps - 1;
  } else if (x > 0.0f) {
    step = static_cast<int>(x * static_cast<float>(kSyncSteps));
    if (step > kSyncSteps - 1) step = kSyncSteps - 1;
  }
  // The result jumps from -2 to 1, so -1 and 0 never occur: x = 0.25 is step 4 and gives -4, x =
  // 0.5 is step 8 and gives 2.
  if (step < kFirstFastSyncStep) return kSlowestSync + step;
  return kFirstFastSync + (step - kFirstFastSyncStep);
}

}  // namespace ConversionUnites
