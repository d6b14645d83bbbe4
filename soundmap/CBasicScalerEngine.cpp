/*
 * Turns feature vectors into map points through a chain of overridable steps, with scale() owning
 * the matrices that pass from one step to the next. The base extractResult() adds no points, so an
 * engine must override it to place presets. postNormalize() then works on the whole list,
 * including points it held before the call.
 */
#include "soundmap/CBasicScalerEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the search for each axis's extent starts.
constexpr float kSearchLow = -100000.0f;
constexpr float kSearchHigh = 100000.0f;

}  // namespace

void CBasicScalerEngine::computeDistances(Matrix& distances, const Features& vectors) {
  const Eigen::Index n = static_cast<Eigen::Index>(vectors.size());
  distances.setZero(n, n);
  if (n == 0) return;
  // The first vector sets the length for all of them; a shorter one would be read past its end.
  const size_t length = vectors.front().size();
  for (Eigen::Index i = 0; i < n; ++i) {
    for (Eigen::Index j = 0; j < i; ++j) {
      const std::vector<float>& a = vectors[static_cast<size_t>(i)];
      const std::vector<float>& b = vectors[static_cast<size_t>(j)];
      float sum = 0.0f;
      for (size_t k = 0; k < length; ++k) {
        const float difference = a[k] - b[k];
        sum += difference * difference;
      }
      // The distance is symmetric, so each pair is computed once and written twice; the diagonal
      // keeps the 0 from setZero(). Vectors (0, 0) and (3, 4) give the sum 25 and the distance 5.
      distances(i, j) = distances(j, i) = std::sqrt(sum);
    }
  }
}

void CBasicScalerEngine::normalizeDistances(Matrix& normalised, const Matrix& distances) { normalised = distances; }

void CBasicScalerEngine::computeEigenVectors(Matrix& eigenvectors, Vector& eigenvalues, const Matrix& normalised) {
  if (normalised.rows() == 0) {
    eigenvectors.resize(0, 0);
    eigenvalues.resize(0);
    return;
  }
  // Eigen reads only the lower triangle here, so an overridden normalizeDistances() must leave the
  // matrix symmetric.
  const Eigen::SelfAdjointEigenSolver<Matrix> solver(normalised, Eigen::ComputeEigenvectors);
  eigenvalues = solver.eigenvalues();
  eigenvectors = solver.eigenvectors();
}

void CBasicScalerEngine::extractResult(std::vector<MapPoint>&, const Matrix&, const Vector&) {}

void CBasicScalerEngine::postNormalize(std::vector<MapPoint>& points) {
  // Each minimum starts at the high end and each maximum at the low end, so the first point within
  // the search range replaces both.
  float minX = kSearchHigh, minY = kSearchHigh, maxX = kSearchLow, maxY = kSearchLow;
  for (const MapPoint& point : points) {
    minX = std::min(minX, point.x);
    maxX = std::max(maxX, point.x);
    minY = std::min(minY, point.y);
    maxY = std::max(maxY, point.y);
  }
  // With one preset, or presets that differ along one axis only, an axis has no extent to stretch.
  const bool spreadX = maxX > minX;
  const bool spreadY = maxY > minY;
  // In double precision the extremes land on exactly 0 and 1023 and nothing falls outside.
  const auto stretch = [](float value, float low, float high) {
    // For values from -2 to 6, 0 becomes 1023 * 2 / 8 = 255.75.
    return static_cast<float>(static_cast<double>(MapPoint::kLast) * (static_cast<double>(value) - low) /
                              (static_cast<double>(high) - low));
  };
  for (MapPoint& point : points) {
    // An axis without extent would make stretch() divide by zero, so its points go to the middle
    // instead.
    point.x = spreadX ? stretch(point.x, minX, maxX) : MapPoint::kMiddle;
    point.y = spreadY ? stretch(point.y, minY, maxY) : MapPoint::kMiddle;
  }
}

void CBasicScalerEngine::scale(std::vector<MapPoint>& points, const Features& vectors) {
  const Eigen::Index n = static_cast<Eigen::Index>(vectors.size());
  Matrix distances(n, n);
  computeDistances(distances, vectors);
  Matrix normalised(n, n);
  normalizeDistances(normalised, distances);
  Matrix eigenvectors(n, n);
  Vector eigenvalues(n);
  computeEigenVectors(eigenvectors, eigenvalues, normalised);
  extractResult(points, eigenvectors, eigenvalues);
  postNormalize(points);
}
