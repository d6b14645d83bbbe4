#pragma once
// The ring modulator's band-limiting filter for a product computed at twice the sample rate: one
// 66-tap linear-phase low-pass (at the doubled rate: flat to 0.17, at least 78 dB down from 0.25)
// serves both as the two-phase interpolator in front of the product and as the decimator behind it.
//
// The filter runs in polyphase form, in single precision, a block at a time: each phase of the
// doubled rate is a 33-tap filter at the base rate over a history kept in front of the block, so
// every output of a block is one plain multiply-add per tap, without branches, that the compiler
// turns into vector instructions across the outputs. Each object is one interpolator or one
// decimator.

#include <array>
#include <cstdint>

class CFiltreSurEchantillonnage {
 public:
  static constexpr int64_t kNbCoefficients = 66;
  static constexpr int64_t kFacteur = 2;  // interpolation factor
  static constexpr int64_t kTapsParPhase = kNbCoefficients / kFacteur;
  static constexpr int64_t kBlocMax = 64;  // base-rate samples per call at most

  static const std::array<double, kNbCoefficients>& Coefficients();

  void Efface();

  // Interpolator: n (at most kBlocMax) values at the base rate in; for each x[j], the two values
  // at the doubled rate that follow it, premiers[j] then seconds[j].
  void Interpole(const float* x, float* premiers, float* seconds, int64_t n);
  // Decimator: n (at most kBlocMax) pairs at the doubled rate in, premiers[j] then seconds[j] in
  // time order; one low-passed value at the base rate out for each pair.
  void Decime(const float* premiers, const float* seconds, float* sortie, int64_t n);

 private:
  // The interpolator's odd phase reaches one input further back than its even phase.
  static constexpr int64_t kRetard = kTapsParPhase;

  // Each history: the last kRetard values of a phase, then the current block.
  float* Bloc(std::array<float, kRetard + kBlocMax>& h) { return h.data() + kRetard; }
  static void Avance(std::array<float, kRetard + kBlocMax>& h, int64_t n);

  std::array<float, kRetard + kBlocMax> m_premiers{};  // the interpolator's input
  std::array<float, kRetard + kBlocMax> m_seconds{};   // the decimator's second phase
};
