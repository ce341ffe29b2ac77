#pragma once
// Eigenvalues that can be believed, and the growth of a matrix's powers: what the step's
// stability needs of a matrix that may be badly scaled and may have repeated eigenvalues.
//
// A k-fold eigenvalue of a defective matrix spreads under rounding into a ring of radius
// about eps^(1/k), while the ring's mean stays accurate; and an unbalanced matrix loses
// its small entries to the rounding of its large ones. So the eigenvalues come from a
// balanced matrix and are reported as clusters, and the spectral radius is checked against
// the powers of the matrix, which know nothing of eigenvectors.

#include <Eigen/Core>
#include <cstdint>
#include <vector>

#include "analysis/analysis.h"

namespace torvik::analysis {

// D^-1 A D with D a diagonal of powers of two (so the similarity is exact) that makes each
// row and its column of comparable size, as LAPACK's gebal scales.
Eigen::MatrixXd Balanced(Eigen::MatrixXd a);

// The eigenvalues of `a`, balanced first, as clusters; empty where they cannot be computed.
std::vector<Root> ClusteredEigenvalues(const Eigen::MatrixXd& a);

// The largest |mean| of the clusters; NaN for none.
double LargestModulus(const std::vector<Root>& roots);

// The growth per step of a^k x over the second half of `iterations` steps, which tends to
// the spectral radius as ||a^k||^(1/k) does, within about (q + 4) / iterations relative
// for a q-fold largest eigenvalue; NaN where a is not finite.
double PowerSpectralRadius(const Eigen::MatrixXd& a, std::int64_t iterations);

// The largest |(a^k start)_0| / |start| over 1 <= k <= steps, where start is not 0, else the
// largest 2-norm of a^k's first row: every k up to 512 (fewer at high orders, or until the
// powers have decayed), then powers of two. `decays`: the spectral radius is below 1, so
// that powers past the peak are rounding.
double LargestFirstEntryGrowth(const Eigen::MatrixXd& a, const Eigen::VectorXd& start,
                               std::int64_t steps, bool decays);

}  // namespace torvik::analysis
