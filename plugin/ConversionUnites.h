#pragma once
// Converters from a normalised knob value (0..1) into engine units. Each is a piecewise-linear
// curve through N + 1 points over N equal segments of 0..1; values of 1 or more give the last
// point, values below 0 (and NaN) the first. The point tables are shared with the value texts.

#include <cstdint>
#include <span>

namespace ConversionUnites {

// The points of one converter: points.size() - 1 equal segments.
float Interpole(std::span<const float> points, float x);

std::span<const float> PointsAmount();
std::span<const float> PointsAmountSym();
std::span<const float> PointsPanoramique();
std::span<const float> PointsDryWet();
std::span<const float> PointsFineTune();
std::span<const float> PointsCoarseTuneLfo();
std::span<const float> PointsWidth();
std::span<const float> PointsWidthSeq();
std::span<const float> PointsCoarseFreqFiltre();
std::span<const float> PointsNotchFreq();
std::span<const float> PointsResonnanceFiltre();
std::span<const float> PointsResonnanceFiltreMoog();
std::span<const float> PointsEnvAttack();
std::span<const float> PointsEnvDecay();
std::span<const float> PointsEnvRelease();
std::span<const float> PointsDelaiMs();
std::span<const float> PointsTempsSuiveur();
std::span<const float> PointsRateSampleHold();
std::span<const float> PointsCutOffNoise();
std::span<const float> PointsdBGain();

inline float ParamToAmount(float x) { return Interpole(PointsAmount(), x); }
inline float ParamToAmountSym(float x) { return Interpole(PointsAmountSym(), x); }
inline float ParamToPanoramique(float x) { return Interpole(PointsPanoramique(), x); }
inline float ParamToDryWet(float x) { return Interpole(PointsDryWet(), x); }
inline float ParamToFineTune(float x) { return Interpole(PointsFineTune(), x); }
inline float ParamToCoarseTuneLfo(float x) { return Interpole(PointsCoarseTuneLfo(), x); }
inline float ParamToWidth(float x) { return Interpole(PointsWidth(), x); }
inline float ParamToWidthSeq(float x) { return Interpole(PointsWidthSeq(), x); }
inline float ParamToCoarseFreqFiltre(float x) { return Interpole(PointsCoarseFreqFiltre(), x); }
inline float ParamToNotchFreq(float x) { return Interpole(PointsNotchFreq(), x); }
inline float ParamToResonnanceFiltre(float x) { return Interpole(PointsResonnanceFiltre(), x); }
inline float ParamToResonnanceFiltreMoog(float x) { return Interpole(PointsResonnanceFiltreMoog(), x); }
inline float ParamToEnvAttack(float x) { return Interpole(PointsEnvAttack(), x); }
inline float ParamToEnvDecay(float x) { return Interpole(PointsEnvDecay(), x); }
inline float ParamToEnvRelease(float x) { return Interpole(PointsEnvRelease(), x); }
inline float ParamToDelaiMs(float x) { return Interpole(PointsDelaiMs(), x); }
inline float ParamToTempsSuiveur(float x) { return Interpole(PointsTempsSuiveur(), x); }
inline float ParamToRateSampleHold(float x) { return Interpole(PointsRateSampleHold(), x); }
inline float ParamToCutOffNoise(float x) { return Interpole(PointsCutOffNoise(), x); }
inline float ParamTodBGain(float x) { return Interpole(PointsdBGain(), x); }

// Inverse of ParamToAmount: 1 and above give 1, below 0 (and NaN) give 0.
float AmountToParam(float amount);

// Note-value index of a tempo-synchronised rate, sixteen equal steps of x: -8 .. -2, then 1 .. 9.
int64_t ParamToSyncLfo(float x);

}  // namespace ConversionUnites
