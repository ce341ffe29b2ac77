#include "analysis/eigenvalues.h"

#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace torvik::analysis {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kBalanceSweeps = 100;
// Eigenvalues closer than this, relative to the matrix's size, are one whatever their
// pattern: a semisimple repeated eigenvalue moves by about eps under rounding.
constexpr double kTightCluster = 1e-12;
// Rounding moves an eigenvalue by up to its condition number times the backward error,
// about this many eps of the matrix's size; members of a k-fold eigenvalue are
// ill-conditioned by about eps^(1/k - 1), so their spread stays within that bound, and two
// well-conditioned eigenvalues apart by more than it are two.
constexpr double kBackwardError = 1e3 * std::numeric_limits<double>::epsilon();
// However ill-conditioned its members, a k-fold eigenvalue's ring has a radius within
// kRingPerturbation^(1/k) of the matrix's size: what balancing leaves of the companion
// matrices' rings, with room.
constexpr double kRingPerturbation = 1e-8;
constexpr double kRingPowerSums = 0.5;
constexpr std::int64_t kOneByOnePowers = 512;
constexpr double kOneByOneBudget = 5e6;  // floating-point operations
constexpr std::int64_t kMinimumPowers = 8;
constexpr double kDecayed = 1e-6;

struct Cluster {
  std::vector<std::complex<double>> members;
  double condition = 1;  // the largest of the members' condition numbers
  std::complex<double> mean;
  bool valid = true;
  std::vector<std::size_t> children;  // dendrogram nodes merged into this one
};

double Spread(const Cluster& cluster) {
  double radius = 0;
  for (const auto& z : cluster.members) radius = std::max(radius, std::abs(z - cluster.mean));
  return radius;
}

bool LooksLikeOneEigenvalue(const Cluster& cluster, double scale) {
  const double radius = Spread(cluster);
  if (radius <= kTightCluster * scale) return true;
  const std::size_t k = cluster.members.size();
  const double ring = std::pow(kRingPerturbation, 1.0 / static_cast<double>(k));
  if (radius > std::min(kBackwardError * cluster.condition, ring) * scale) return false;
  // The eigenvalues of a real matrix come in conjugate pairs: a cluster that reaches across
  // the real axis holds both members of each pair, and its mean is real.
  const auto above = [&](const std::complex<double>& z) {
    return z.imag() > kTightCluster * scale;
  };
  const auto below = [&](const std::complex<double>& z) {
    return z.imag() < -kTightCluster * scale;
  };
  if (std::any_of(cluster.members.begin(), cluster.members.end(), above) &&
      std::any_of(cluster.members.begin(), cluster.members.end(), below) &&
      std::fabs(cluster.mean.imag()) > 1e-8 * radius) {
    return false;
  }
  // Rounding spreads a k-fold eigenvalue like the roots of z^k = const around the mean,
  // whose power sums of orders 1..k-1 vanish; distinct eigenvalues on a line or an arc
  // do not look like that.
  // Measured by the mean distance, which on a ring is the radius and on a line of evenly
  // spaced points half of it.
  double distance = 0;
  for (const auto& z : cluster.members) distance += std::abs(z - cluster.mean);
  distance /= static_cast<double>(k);
  for (std::size_t j = 2; j < std::min<std::size_t>(k, 4); ++j) {
    std::complex<double> sum = 0;
    for (const auto& z : cluster.members)
      sum += std::pow((z - cluster.mean) / distance, static_cast<int>(j));
    if (std::abs(sum) > kRingPowerSums * static_cast<double>(k)) return false;
  }
  return true;
}

}  // namespace

Eigen::MatrixXd Balanced(Eigen::MatrixXd a) {
  const Eigen::Index n = a.rows();
  for (int sweep = 0; sweep < kBalanceSweeps; ++sweep) {
    bool done = true;
    for (Eigen::Index i = 0; i < n; ++i) {
      // Off the diagonal, which the similarity leaves alone.
      double column = 0;
      double row = 0;
      for (Eigen::Index j = 0; j < n; ++j) {
        if (j == i) continue;
        column += std::fabs(a(j, i));
        row += std::fabs(a(i, j));
      }
      if (column == 0 || row == 0 || !std::isfinite(column) || !std::isfinite(row)) continue;
      // The power of two f that brings column * f and row / f nearest each other.
      const int e = std::clamp(
          static_cast<int>(std::lround((std::log2(row) - std::log2(column)) / 2)), -500, 500);
      if (e == 0) continue;
      const double f = std::ldexp(1.0, e);
      if ((column * f + row / f) >= 0.95 * (column + row)) continue;
      a.row(i) /= f;
      a.col(i) *= f;
      done = false;
    }
    if (done) break;
  }
  return a;
}

std::vector<Root> ClusteredEigenvalues(const Eigen::MatrixXd& a) {
  if (a.size() == 0 || !a.allFinite()) return {};
  const Eigen::MatrixXd balanced = Balanced(a);
  const Eigen::EigenSolver<Eigen::MatrixXd> solver(balanced, true);
  if (solver.info() != Eigen::Success) return {};
  const Eigen::VectorXcd values = solver.eigenvalues();
  const auto n = static_cast<std::size_t>(values.size());
  // Each eigenvalue's condition number |x| |y| / |y* x|, y* the rows of the inverse of the
  // eigenvectors; a singular set of eigenvectors (a defective matrix) has no bound.
  const Eigen::MatrixXcd vectors = solver.eigenvectors();
  const Eigen::PartialPivLU<Eigen::MatrixXcd> lu(vectors);
  const Eigen::MatrixXcd left = lu.inverse();
  double scale = 0;
  for (const auto& z : values) scale = std::max(scale, std::abs(z));
  scale = std::max(scale, balanced.norm() * std::numeric_limits<double>::epsilon());

  // Single linkage: the dendrogram of merges by increasing distance, each node tested.
  std::vector<Cluster> nodes(n);
  for (std::size_t i = 0; i < n; ++i) {
    nodes[i].members = {values[static_cast<Eigen::Index>(i)]};
    nodes[i].mean = nodes[i].members[0];
    const auto e = static_cast<Eigen::Index>(i);
    const double condition = vectors.col(e).norm() * left.row(e).norm();
    nodes[i].condition =
        std::isfinite(condition) ? condition : std::numeric_limits<double>::infinity();
  }
  std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> edges;
  edges.reserve(n * (n - 1) / 2);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      edges.push_back(
          {std::abs(values[static_cast<Eigen::Index>(i)] - values[static_cast<Eigen::Index>(j)]),
           {i, j}});
  std::sort(edges.begin(), edges.end());
  std::vector<std::size_t> owner(n);  // eigenvalue -> its current node
  std::iota(owner.begin(), owner.end(), 0);
  for (const auto& [distance, pair] : edges) {
    const std::size_t x = owner[pair.first];
    const std::size_t y = owner[pair.second];
    if (x == y) continue;
    Cluster merged;
    merged.members = nodes[x].members;
    merged.members.insert(merged.members.end(), nodes[y].members.begin(), nodes[y].members.end());
    merged.mean =
        std::accumulate(merged.members.begin(), merged.members.end(), std::complex<double>{}) /
        static_cast<double>(merged.members.size());
    merged.condition = std::max(nodes[x].condition, nodes[y].condition);
    merged.valid = LooksLikeOneEigenvalue(merged, scale);
    merged.children = {x, y};
    const std::size_t id = nodes.size();
    nodes.push_back(std::move(merged));
    for (std::size_t i = 0; i < n; ++i)
      if (owner[i] == x || owner[i] == y) owner[i] = id;
  }

  // The largest valid nodes, from the top of the dendrogram down.
  std::vector<Root> roots;
  std::vector<std::size_t> pending{nodes.size() - 1};
  while (!pending.empty()) {
    const std::size_t id = pending.back();
    pending.pop_back();
    const Cluster& node = nodes[id];
    if (node.valid) {
      roots.push_back({node.mean, static_cast<int>(node.members.size()), Spread(node)});
    } else {
      pending.insert(pending.end(), node.children.begin(), node.children.end());
    }
  }
  std::sort(roots.begin(), roots.end(), [](const Root& p, const Root& q) {
    return p.value.real() != q.value.real() ? p.value.real() > q.value.real()
                                            : p.value.imag() > q.value.imag();
  });
  return roots;
}

double LargestModulus(const std::vector<Root>& roots) {
  if (roots.empty()) return kNaN;
  double largest = 0;
  for (const Root& root : roots) largest = std::max(largest, std::abs(root.value));
  return largest;
}

double PowerSpectralRadius(const Eigen::MatrixXd& a, std::int64_t iterations) {
  if (!a.allFinite()) return kNaN;
  // Vectors, not squared matrices: rounding then perturbs the vector at each step, which
  // the matrix's own powers damp or grow, and never the matrix, whose repeated
  // eigenvalues it would scatter. The first half lets the transient settle.
  const Eigen::MatrixXd b = Balanced(a);
  Eigen::VectorXd x = Eigen::VectorXd::LinSpaced(b.cols(), 1, 2);
  x.normalize();
  double logGrowth = 0;
  for (std::int64_t k = 0; k < iterations; ++k) {
    x = (b * x).eval();
    const double norm = x.norm();
    if (norm == 0) return 0;
    if (!std::isfinite(norm)) return kNaN;
    x /= norm;
    if (2 * k >= iterations) logGrowth += std::log(norm);
  }
  return std::exp(logGrowth / static_cast<double>(iterations - iterations / 2));
}

double LargestFirstEntryGrowth(const Eigen::MatrixXd& a, const Eigen::VectorXd& start,
                               std::int64_t steps, bool decays) {
  if (!a.allFinite()) return std::numeric_limits<double>::infinity();
  steps = std::max<std::int64_t>(steps, 1);
  // What the first entry of a^k x shows of x's size: from `start` where there is one, else
  // the worst x, the norm of a^k's first row.
  const double size = start.norm();
  const auto growth = [&](const Eigen::MatrixXd& power) {
    return size > 0 ? std::fabs(power.row(0).dot(start)) / size : power.row(0).norm();
  };
  // a^k one k at a time while k is small, where the peak of a decaying map lies; squaring
  // only beyond, for a map still growing. Once the powers have fallen far below their peak,
  // what is left is rounding, which a defective map would only amplify. The stop looks at
  // the whole matrix: the first entry alone may pass near 0 on its way up.
  Eigen::MatrixXd power = a;
  double largest = a.norm();
  double peak = growth(a);
  std::int64_t k = 1;
  std::int64_t peakAt = 1;
  // A decaying map has its peak behind it once far past it or far below it.
  const auto decayed = [&](double norm) {
    return k >= kMinimumPowers &&
           (norm < kDecayed * largest || (decays && k > 4 * peakAt + kMinimumPowers));
  };
  // The products one by one cost n^3 each: at high orders fewer of them.
  const double n = static_cast<double>(a.rows());
  const auto oneByOne =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(kOneByOneBudget / (2 * n * n * n)),
                               kMinimumPowers, kOneByOnePowers);
  while (k < std::min(steps, oneByOne)) {
    power = (a * power).eval();
    ++k;
    const double norm = power.norm();
    if (!std::isfinite(norm)) return std::numeric_limits<double>::infinity();
    peak = std::max(peak, growth(power));
    if (norm > largest) {
      largest = norm;
      peakAt = k;
    }
    if (decayed(norm)) return peak;
  }
  while (!decays && 2 * k <= steps) {
    power = (power * power).eval();
    k *= 2;
    const double norm = power.norm();
    if (!std::isfinite(norm)) return std::numeric_limits<double>::infinity();
    peak = std::max(peak, growth(power));
    largest = std::max(largest, norm);
    if (decayed(norm)) break;
  }
  return peak;
}

}  // namespace torvik::analysis
