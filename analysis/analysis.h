#pragma once
// The analysis of one finished run, read from its RunResult and nothing else: the exact
// solution of the loaded equation beside the run's envelope, the run's error, the
// stability of its step and the phase trajectory. It never writes into a run.
//
// For constant coefficients the exact solution is one matrix exponential of the companion
// system per sample interval and then only matrix-vector products; the step's stability
// is the spectral radius of the engine's own one-step map.

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_result.h"

namespace torvik::analysis {

// Highest equation order (MaxLvl + 1) up to which the tests check the exact solution of
// random stable equations against a quadruple-precision reference to 1e-9; a higher order
// is still computed, and refused where its own accuracy check fails.
inline constexpr int kTrustedOrder = 60;
// The exact solution is trusted when its double and extended-precision evaluations agree
// to this, relative to the largest |y|.
inline constexpr double kTrustTolerance = 1e-9;
// A spectral radius within this, relative, of the true growth follows the solution.
inline constexpr double kGrowthTolerance = 1e-9;
// A root with |Re| below this lies on the imaginary axis.
inline constexpr double kAxisTolerance = 1e-12;
// A run of more steps than AnalysisOptions::everyStepLimit is evaluated at evenly spaced
// steps, at least this many in every drawn column.
inline constexpr std::int64_t kSamplesPerColumn = 64;

struct AnalysisOptions {
  char decimalSeparator = ',';  // of the numbers in the verdict text
  bool measureOrder = false;    // also rerun at h/2 and 2N steps (costs about three runs)
  std::int64_t everyStepLimit = std::int64_t{1} << 20;
  // Above this equation order nothing is computed and both parts say why; 0 sets no limit.
  // An order-700 analysis takes seconds, too long for a window that follows every run.
  std::int32_t orderLimit = 0;
};

struct ExactSolution {
  bool trusted = false;
  std::string reason;                          // in Russian, when not trusted
  bool sampled = false;                        // evaluated at every stride-th step only
  std::int64_t stride = 1;                     // steps between two evaluated steps
  std::array<double, kLevelCount> envelope{};  // like ColumnPeak: columns 1..Width
  double discrepancy = 0;         // largest |double - extended| at the checkpoints, relative
  std::vector<PhasePoint> phase;  // (y, y') at step 0 and every PhaseStride(N)-th step
};

// The run's envelope against the exact one, columns 1..Width.
struct RunError {
  double absolute = 0;
  double relative = 0;  // to the exact envelope's largest magnitude; +inf where that is 0
};

// The measured order of the run: the largest |y_run - y_exact| over the steps of the run
// (errorStep) and of the same run at h/2 and 2N steps (errorHalfStep), both replayed by the
// engine's step; order = log2(errorStep / errorHalfStep).
struct MeasuredOrder {
  std::optional<double> order;
  double errorStep = 0;
  double errorHalfStep = 0;
  std::string reason;  // in Russian, when there is no order
};

enum class Verdict { Follows, Unstable, Damped, Unknown };

struct Stability {
  std::vector<std::complex<double>> roots;  // characteristic roots of the equation
  double trueGrowth = 1;                    // max |exp(root * h)|
  double spectralRadius = 1;                // of the method's one-step map M(h)
  Verdict verdict = Verdict::Unknown;
  std::string verdictText;                  // in Russian
  std::optional<double> largestStableStep;  // where rho = 1, to 3 significant digits
};

struct RunAnalysis {
  std::int32_t order = 0;  // m = MaxLvl + 1
  ExactSolution exact;
  std::optional<RunError> error;               // when the exact solution is trusted
  std::optional<MeasuredOrder> measuredOrder;  // when asked for
  Stability stability;
};

RunAnalysis AnalyseRun(const RunResult& run, const AnalysisOptions& options = {});

// The exact solution of `equation` (from its initial values) at the steps of a run of
// `stepCount` steps of `period`, folded into columns of a picture `width` wide.
ExactSolution SolveExactly(const LoadedEquation& equation, double period, std::int32_t stepCount,
                           int width, const AnalysisOptions& options = {});

Stability AnalyseStability(const LoadedEquation& equation, Method method, double period,
                           char decimalSeparator = ',');

// The method grows where the solution does not (Unstable), decays where it does not
// (Damped), or follows it, by kGrowthTolerance.
Verdict ClassifyStep(double trueGrowth, double spectralRadius);

// Spectral radius of the engine's one-step map of `method` for `equation` at `period`;
// NaN when it cannot be computed.
double StepSpectralRadius(const LoadedEquation& equation, Method method, double period);

}  // namespace torvik::analysis
