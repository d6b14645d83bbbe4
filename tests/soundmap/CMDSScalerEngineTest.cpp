/*
 * Checks the scaler engine that turns feature vectors into points on a two-dimensional map. Each
 * test sends its vectors through `scaled`, which builds a new engine for each call. The points are
 * held against a second solver written here in double precision, against the ends of the 0 to 1023
 * range, and against the layout of reordered or degenerate input. Where an axis may come out
 * mirrored, the checks compare distances or accept either direction.
 */
#include "soundmap/CMDSScalerEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace cmds_scaler_engine_test {

using Features = CBasicScalerEngine::Features;

std::vector<MapPoint> scaled(const Features& vectors) {
  CMDSScalerEngine engine;
  std::vector<MapPoint> points;
  engine.scale(points, vectors);
  return points;
}

// An independent classical scaling in double precision: cyclic Jacobi rotations for the
// eigenvectors, then the same stretch of each axis to 0..1023.
std::vector<std::pair<double, double>> referenceScaling(const Features& vectors) {
  // Goes from squared distances to centred products, then to eigenvectors and coordinates. It
  // needs at least two vectors, since `order[1]` is read below, equal lengths, and some extent on
  // both axes, since the stretch divides by it.
  const size_t n = vectors.size();
  std::vector<std::vector<double>> b(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      double sum = 0.0;
      for (size_t k = 0; k < vectors[i].size(); ++k) {
        const double d = static_cast<double>(vectors[i][k]) - static_cast<double>(vectors[j][k]);
        sum += d * d;
      }
      b[i][j] = sum;
    }
  }
  // `b` is symmetric, so the row sums also serve as column sums in the centring.
  std::vector<double> rows(n, 0.0);
  double total = 0.0;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) rows[i] += b[i][j];
    total += rows[i];
  }
  const double count = static_cast<double>(n);
  // Double centring turns squared distances into inner products about the centroid. Two points 5
  // apart have 25 off the diagonal, row sums of 25 and a total of 50; that gives 6.25 on the
  // diagonal and -6.25 off it, the products of positions +2.5 and -2.5.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) b[i][j] = -0.5 * (b[i][j] - rows[i] / count - rows[j] / count + total / (count * count));

  // `v` starts as the identity and takes the same column rotations as `b`, so its columns end as
  // the eigenvectors while the eigenvalues gather on the diagonal of `b`.
  std::vector<std::vector<double>> v(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q) off += b[p][q] * b[p][q];
    // Zeroing one pair disturbs pairs zeroed earlier, so the sweeps repeat until the remainder is
    // negligible, 100 times at most.
    if (off < 1e-22) break;
    for (size_t p = 0; p < n; ++p) {
      for (size_t q = p + 1; q < n; ++q) {
        if (std::abs(b[p][q]) < 1e-300) continue;
        const double theta = (b[q][q] - b[p][p]) / (2.0 * b[p][q]);
        // The smaller root of t*t + 2*theta*t - 1 = 0, which keeps the rotation within 45 degrees.
        // For the 6.25 and -6.25 matrix theta is 0, t is 1 and c = s = 0.7071, leaving 12.5 and 0
        // on the diagonal.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (size_t k = 0; k < n; ++k) {
          const double bkp = b[k][p], bkq = b[k][q];
          b[k][p] = c * bkp - s * bkq;
          b[k][q] = s * bkp + c * bkq;
        }
        // Rotating the rows as well as the columns keeps `b` symmetric and its eigenvalues
        // unchanged.
        for (size_t k = 0; k < n; ++k) {
          const double bpk = b[p][k], bqk = b[q][k];
          b[p][k] = c * bpk - s * bqk;
          b[q][k] = s * bpk + c * bqk;
        }
        for (size_t k = 0; k < n; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Sorts indices, not the matrix, so a column of `v` can still be matched to its eigenvalue.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t c) { return b[a][a] > b[c][c]; });
  std::vector<std::pair<double, double>> points(n);
  for (size_t i = 0; i < n; ++i) {
    points[i] = {std::sqrt(b[order[0]][order[0]]) * v[i][order[0]], std::sqrt(b[order[1]][order[1]]) * v[i][order[1]]};
  }
  for (int axis = 0; axis < 2; ++axis) {
    auto coordinate = [axis](std::pair<double, double>& p) -> double& { return axis == 0 ? p.first : p.second; };
    double low = 1e300, high = -1e300;
    for (auto& p : points) low = std::min(low, coordinate(p)), high = std::max(high, coordinate(p));
    for (auto& p : points) coordinate(p) = 1023.0 * (coordinate(p) - low) / (high - low);
  }
  return points;
}

// Eight presets of twelve features, well spread in two directions and a little in others.
Features sampleFeatures() {
  Features vectors;
  for (int i = 0; i < 8; ++i) {
    std::vector<float> v(12, 0.0f);
    v[0] = 10.0f * std::cos(0.9f * static_cast<float>(i)) + static_cast<float>(i);
    v[1] = 6.0f * std::sin(1.7f * static_cast<float>(i));
    v[2] = 0.3f * static_cast<float>(i * i % 5);
    // Preset 7 wraps round to feature 5, which it shares with preset 0; features 3 and 4 stay zero
    // throughout.
    v[5 + i % 7] = 2.0f;
    vectors.push_back(v);
  }
  return vectors;
}

TEST(CMDSScalerEngineTest, PlacesPresetsAsAnIndependentDoublePrecisionScalingDoes) {
  const Features vectors = sampleFeatures();
  const std::vector<MapPoint> points = scaled(vectors);
  const auto reference = referenceScaling(vectors);
  ASSERT_EQ(points.size(), reference.size());
  // The axes' signs are the solvers' choice: distances do not see them.
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size(); ++j) {
      const double ours = std::hypot(points[i].x - points[j].x, points[i].y - points[j].y);
      const double theirs = std::hypot(reference[i].first - reference[j].first, reference[i].second - reference[j].second);
      EXPECT_NEAR(ours, theirs, 0.01 * theirs) << "presets " << i << " and " << j;
    }
  }
}

TEST(CMDSScalerEngineTest, EveryAxisIsStretchedToTheWholeMap) {
  const std::vector<MapPoint> points = scaled(sampleFeatures());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const MapPoint& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(minX, 0.0f);
  EXPECT_EQ(maxX, 1023.0f);
  EXPECT_EQ(minY, 0.0f);
  EXPECT_EQ(maxY, 1023.0f);
}

TEST(CMDSScalerEngineTest, IdenticalVectorsShareAPointAndSwappedVectorsSwapTheirPoints) {
  Features vectors = sampleFeatures();
  vectors.push_back(vectors[2]);
  const std::vector<MapPoint> points = scaled(vectors);
  EXPECT_NEAR(points[2].x, points.back().x, 1e-2f);
  EXPECT_NEAR(points[2].y, points.back().y, 1e-2f);

  Features swapped = vectors;
  std::swap(swapped[0], swapped[5]);
  const std::vector<MapPoint> after = scaled(swapped);
  // Up to a mirror along either axis, the same for every point.
  const auto axisMatches = [&](auto coordinate) {
    // Both readings are followed over the whole set, so one direction has to fit every point; a
    // mix of direct and mirrored points fails. A mirrored 200 is expected at 823.
    bool direct = true, mirrored = true;
    for (size_t i = 0; i < vectors.size(); ++i) {
      // Presets 0 and 5 changed places in the input, so the old point 0 is looked up at index 5
      // and the reverse.
      const size_t moved = i == 0 ? 5 : i == 5 ? 0 : i;
      direct = direct && std::abs(coordinate(after[moved]) - coordinate(points[i])) < 0.05f;
      mirrored = mirrored && std::abs(coordinate(after[moved]) - (1023.0f - coordinate(points[i]))) < 0.05f;
    }
    return direct || mirrored;
  };
  EXPECT_TRUE(axisMatches([](const MapPoint& p) { return p.x; }));
  EXPECT_TRUE(axisMatches([](const MapPoint& p) { return p.y; }));
}

// Layouts with less than two dimensions: no crash, no number that is not finite, and an axis
// without extent in the middle of the map.
TEST(CMDSScalerEngineTest, FlatLayoutsKeepEveryPointFiniteAndCentreTheAxesWithoutExtent) {
  struct Case {
    const char* name;
    Features vectors;
    std::vector<MapPoint> expected;  // for each point, -1 where any value will do
  };
  const std::vector<float> a = {1.0f, 2.0f, 3.0f};
  const std::vector<float> b = {4.0f, -2.0f, 0.5f};
  // The mean of `a` and `b` in each feature, so it belongs halfway along their line, at 1023 / 2 =
  // 511.5.
  const std::vector<float> middle = {2.5f, 0.0f, 1.75f};
  const std::vector<Case> cases = {
      {"no preset", {}, {}},
      {"one preset", {a}, {{511.5f, 511.5f}}},
      {"two presets", {a, b}, {{-1.0f, 511.5f}, {-1.0f, 511.5f}}},
      {"identical presets", {a, a, a}, {{511.5f, 511.5f}, {511.5f, 511.5f}, {511.5f, 511.5f}}},
      {"presets on a line", {a, middle, b}, {{-1.0f, 511.5f}, {511.5f, 511.5f}, {-1.0f, 511.5f}}},
  };
  for (const Case& c : cases) {
    const std::vector<MapPoint> points = scaled(c.vectors);
    ASSERT_EQ(points.size(), c.expected.size()) << c.name;
    std::vector<float> xs;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_TRUE(std::isfinite(points[i].x) && std::isfinite(points[i].y)) << c.name;
      if (c.expected[i].x >= 0.0f) {
        EXPECT_NEAR(points[i].x, c.expected[i].x, 0.01f) << c.name << " point " << i;
      }
      if (c.expected[i].y >= 0.0f) {
        EXPECT_EQ(points[i].y, c.expected[i].y) << c.name << " point " << i;
      }
      xs.push_back(points[i].x);
    }
    // A negative first x marks the layouts with one real extent: which preset gets 0 and which
    // 1023 is left open, but both ends must be reached. The size test comes first because
    // `front()` on an empty vector is undefined.
    if (c.expected.size() >= 2 && c.expected.front().x < 0.0f) {
      // The one axis with extent still spans the map.
      EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 0.0f) << c.name;
      EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 1023.0f) << c.name;
    }
  }
}

}  // namespace cmds_scaler_engine_test
