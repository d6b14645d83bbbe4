#pragma once
// Mixes up to four programmes into one, parameter by parameter, each weighing as much as it is
// near to the pointer. Only the parameters of the walk are mixed; everything else of the result
// stays as the caller set it.

#include <ios>
#include <string>

#include "presets/ParamProgramme.h"
#include "soundmap/ISoundMapSupport.h"

class CMorphEngine {
 public:
  explicit CMorphEngine(ISoundMapSupport* support = nullptr) : support_(support) {}
  virtual ~CMorphEngine() = default;

  void setSupport(ISoundMapSupport* support) { support_ = support; }

  // Programmes whose weight is not above 0 are never read. Nothing changes when the weights do
  // not add up to more than 0.
  void morph(ParamProgramme* result, ParamProgramme** programmes, const float* weights, int n);

 private:
  float mixedValue(int method, int id, ParamProgramme** programmes, const float* weights, int n, float sum) const;

  ISoundMapSupport* support_;
};

// The value written into a string stream: width and precision applied only when above 0, the
// flags only when not 0 (replacing the stream's own), the fill only when not 0. Numbers are
// written the C way, with a decimal point, whatever the locale.
std::string stringify(double value, int width, int precision, std::ios::fmtflags flags, char fill);
