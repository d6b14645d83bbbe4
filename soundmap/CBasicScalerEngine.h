#pragma once
// Places n presets on the map from their feature vectors: distances between the vectors, a
// normalisation of them, a symmetric eigen decomposition, two axes taken from it, and each axis
// stretched to 0..1023. scale() runs the steps in that order; an engine overrides the steps that
// make its method (CMDSScalerEngine: classical multidimensional scaling).
//
// An engine shares nothing: each thread that scales makes its own. Memory grows with n^2 (four
// n x n float matrices during a run), time with n^3 (the eigen decomposition).

#include <Eigen/Dense>

#include <vector>

#include "soundmap/MapPoint.h"

class CBasicScalerEngine {
 public:
  using Matrix = Eigen::MatrixXf;
  using Vector = Eigen::VectorXf;
  // One vector per preset, all of the same length.
  using Features = std::vector<std::vector<float>>;

  virtual ~CBasicScalerEngine() = default;

  // distances(i, j): the Euclidean distance between vectors i and j, in single precision.
  virtual void computeDistances(Matrix& distances, const Features& vectors);
  // The base keeps the distances as they are.
  virtual void normalizeDistances(Matrix& normalised, const Matrix& distances);
  // Eigenvalues in increasing order; column c of eigenvectors is the unit vector of value c. The
  // sign of each vector is the solver's choice (it only mirrors the map along that axis).
  virtual void computeEigenVectors(Matrix& eigenvectors, Vector& eigenvalues, const Matrix& normalised);
  // The base takes no axes.
  virtual void extractResult(std::vector<MapPoint>& points, const Matrix& eigenvectors, const Vector& eigenvalues);
  // Stretches each axis to 0..1023 (the aspect ratio is not kept).
  virtual void postNormalize(std::vector<MapPoint>& points);
  // Appends one point per vector, in the vectors' order.
  virtual void scale(std::vector<MapPoint>& points, const Features& vectors);
};
