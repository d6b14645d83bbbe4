#pragma once
// Classical multidimensional scaling: the squared distances doubly centred, and the eigenvectors
// of the two largest eigenvalues, each scaled by the root of its value, as the map's x and y.

#include "soundmap/CBasicScalerEngine.h"

class CMDSScalerEngine : public CBasicScalerEngine {
 public:
  // An eigenvalue below this fraction of the largest is rounding noise of a flat layout (one or
  // two presets, presets on one line): it counts as 0, as a negative one does.
  static constexpr float kNegligibleEigenvalue = 1e-5f;

  void normalizeDistances(Matrix& normalised, const Matrix& distances) override;
  void extractResult(std::vector<MapPoint>& points, const Matrix& eigenvectors, const Vector& eigenvalues) override;
};
