/*
 * Supplies the two steps that make the base engine's scale() a multidimensional scaling: one
 * prepares the matrix to decompose, the other reads the axes from its last two columns.
 */
#include "soundmap/CMDSScalerEngine.h"

#include <cmath>

void CMDSScalerEngine::normalizeDistances(Matrix& normalised, const Matrix& distances) {
  const Eigen::Index n = distances.rows();
  normalised = distances.cwiseProduct(distances);
  if (n == 0) return;
  const Vector rowSums = normalised.rowwise().sum();
  const float total = rowSums.sum();
  const float count = static_cast<float>(n);
  for (Eigen::Index j = 0; j < n; ++j) {
    for (Eigen::Index k = 0; k < n; ++k) {
      // Symmetry lets the row sums serve as column sums too. Two presets at distance 2 have
      // squares 0 and 4, row sums 4 and total 8, which gives 1 on the diagonal and -1 beside it.
      normalised(j, k) =
          -0.5f * (normalised(j, k) - rowSums(j) / count - rowSums(k) / count + total / (count * count));
    }
  }
}

void CMDSScalerEngine::extractResult(std::vector<MapPoint>& points, const Matrix& eigenvectors,
                                     const Vector& eigenvalues) {
  const Eigen::Index n = eigenvectors.cols();
  if (n == 0) return;
  // Eigenvalues come in increasing order, so the largest is last. If all presets are equal it is
  // not positive, and both scales become 0.
  const float largest = eigenvalues(n - 1);
  const auto axisScale = [&](Eigen::Index c) {
    const float value = eigenvalues(c);
    return value > 0.0f && value > largest * kNegligibleEigenvalue ? std::sqrt(value) : 0.0f;
  };
  const float scaleX = axisScale(n - 1);
  // One preset has no second axis.
  const float scaleY = n >= 2 ? axisScale(n - 2) : 0.0f;
  for (Eigen::Index i = 0; i < n; ++i) {
    const float y = n >= 2 ? scaleY * eigenvectors(i, n - 2) : 0.0f;
    points.push_back({scaleX * eigenvectors(i, n - 1), y});
  }
}
