#pragma once
// The ring modulator's band-limiting filter for a product computed at twice the sample rate: one
// 66-tap linear-phase low-pass (at the doubled rate: flat to 0.17, at least 78 dB down from 0.25)
// serves both as the two-phase interpolator in front of the product and as the decimator behind it.
//
// Each object is one history (an interpolator's or a decimator's). Values are written twice, so the
// newest kFenetre values always lie contiguous and every convolution runs without wrapping.

#include <array>
#include <cstdint>

class CFiltreSurEchantillonnage {
 public:
  static constexpr int64_t kNbCoefficients = 66;
  static constexpr int64_t kFacteur = 2;  // interpolation factor
  static constexpr int64_t kTapsParPhase = kNbCoefficients / kFacteur;

  static const std::array<double, kNbCoefficients>& Coefficients();

  CFiltreSurEchantillonnage() = default;
  ~CFiltreSurEchantillonnage() { Fin(); }
  CFiltreSurEchantillonnage(const CFiltreSurEchantillonnage&) = delete;
  CFiltreSurEchantillonnage& operator=(const CFiltreSurEchantillonnage&) = delete;

  // Allocates the zeroed history; 0, or 1 when the memory cannot be had.
  int64_t Init();
  void Fin();
  void Efface();

  // Interpolator: one value at the base rate in, two at the doubled rate out (in time order).
  void Interpole(float x, float& premier, float& second);
  // Decimator: two values at the doubled rate in, one low-passed value at the base rate out.
  float Decime(float premier, float second);

 private:
  static constexpr int64_t kFenetre = 256;            // newest values kept contiguous
  static constexpr int64_t kTaille = 2 * kFenetre;

  void Ecrit(float x);
  // The newest value written; older ones lie before it.
  const float* Dernier() const { return m_historique + m_ecriture - 1; }

  float* m_historique = nullptr;
  int64_t m_ecriture = kFenetre;  // runs over kFenetre..kTaille-1; its copy lies kFenetre lower
};
