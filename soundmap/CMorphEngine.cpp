/*
 * Blends programmes one parameter at a time: morph walks the ids the support hands out and writes
 * each result back through it, while mixedValue does the arithmetic for the parameter's own
 * method. stringify stands apart as a number formatter.
 */
#include "soundmap/CMorphEngine.h"

#include <cmath>
#include <locale>
#include <sstream>

void CMorphEngine::morph(ParamProgramme* result, ParamProgramme** programmes, const float* weights, int n) {
  if (support_ == nullptr) return;
  float sum = 0.0f;
  for (int j = 0; j < n; ++j) sum += weights[j];
  // Written as a negation so that a NaN sum is refused along with zero, which keeps the later
  // division meaningful.
  if (!(sum > 0.0f)) return;
  for (int id = support_->getNextParameterID(ISoundMapSupport::kStartOfWalk); id >= 0; id = support_->getNextParameterID(id)) {
    const int method = support_->getMorphingMethod(id);
    support_->setParameterValue(id, result, mixedValue(method, id, programmes, weights, n, sum));
  }
}

float CMorphEngine::mixedValue(int method, int id, ParamProgramme** programmes, const float* weights, int n,
                               float sum) const {
  switch (method) {
    case ISoundMapSupport::kMorphMean:
    case ISoundMapSupport::kMorphRoundedMean: {
      float weighted = 0.0f;
      for (int j = 0; j < n; ++j) {
        if (weights[j] > 0.0f) weighted += weights[j] * support_->getParameterValue(id, programmes[j]);
      }
      const float mean = weighted / sum;
      // Weights 3 and 1 on values 10 and 20 give 50 / 4 = 12.5; the rounded method makes that
      // floor(13.0) = 13.
      return method == ISoundMapSupport::kMorphRoundedMean ? std::floor(mean + 0.5f) : mean;
    }
    case ISoundMapSupport::kMorphHeaviest: {
      int heaviest = -1;
      for (int j = 0; j < n; ++j) {
        // The strict comparison leaves a tie with the lowest index.
        if (weights[j] > 0.0f && (heaviest < 0 || weights[j] > weights[heaviest])) heaviest = j;
      }
      return heaviest < 0 ? 0.0f : support_->getParameterValue(id, programmes[heaviest]);
    }
    default:
      return 0.0f;
  }
}

std::string stringify(double value, int width, int precision, std::ios::fmtflags flags, char fill) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  if (width > 0) stream.width(width);
  if (precision > 0) stream.precision(precision);
  if (flags != std::ios::fmtflags{}) stream.flags(flags);
  if (fill != 0) stream.fill(fill);
  stream << value;
  return stream.str();
}
