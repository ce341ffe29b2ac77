#pragma once
// The analysis of one finished run, read from its RunResult and nothing else: the exact
// solution of the loaded equation beside the run's own replay, the run's error, the
// stability of its step and the phase trajectory. It never writes into a run.
//
// Results are codes and figures; analysis_texts/ writes them as the user reads them.
//
// For constant coefficients the exact solution is one matrix exponential of the companion
// system per sample interval and then only matrix-vector products; the step's stability
// is the spectral radius of the engine's own one-step map.

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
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
// Errors below this many units in the last place of the exact solution's largest
// magnitude are rounding, and no order can be read from them.
inline constexpr double kRoundingUlps = 1000;
// Nor below what the run's own rounding accumulates: each step rounds every stored value by
// up to half an ulp, and where the values change slowly those roundings lean one way and add
// up rather than cancel, so n steps can leave n ulps of the largest magnitude; this many per
// step.
inline constexpr double kRoundingUlpsPerStep = 1;
// A growth of the step map above this over the run is worth a word beside "stable".
inline constexpr double kTransientGrowthNotice = 10;

struct AnalysisOptions {
  bool measureOrder = false;  // also replay at h/2 and 2N steps
  std::int64_t everyStepLimit = std::int64_t{1} << 20;
  // Above this equation order nothing is computed and every part says why; 0 sets no
  // limit. An order-700 analysis takes seconds, too long for a window that follows every run.
  std::int32_t orderLimit = 0;
};

enum class ExactStatus {
  Trusted,
  NotLoaded,         // an empty table, or an order outside 1..700
  OutOfDoubleRange,  // an input or a value of the solution is not a finite double
  Disagreement,      // the double and extended-precision evaluations differ by discrepancy
  OrderLimit,        // the order is above AnalysisOptions::orderLimit
  NoSteps,           // a run of 0 or fewer steps has nothing to compare
};

struct ExactSolution {
  ExactStatus status = ExactStatus::NotLoaded;
  std::int32_t orderLimit = 0;                 // the limit, for OrderLimit
  bool sampled = false;                        // evaluated at every stride-th step only
  std::int64_t stride = 1;                     // steps between two evaluated steps
  std::array<double, kLevelCount> envelope{};  // like ColumnPeak: columns 1..Width
  double largest = 0;             // largest |y| at the evaluated steps and at the start
  double discrepancy = 0;         // largest |double - extended| at the checkpoints, relative
  std::vector<PhasePoint> phase;  // (y, y') at step 0 and every PhaseStride(N)-th step

  bool Trusted() const { return status == ExactStatus::Trusted; }
};

// An absolute error and the same relative to the exact solution's largest magnitude;
// no relative figure where that magnitude is 0.
struct RunError {
  double absolute = 0;
  std::optional<double> relative;
};

enum class ErrorStatus {
  Measured,
  ExactUnavailable,        // see ExactSolution::status
  ReplayOutOfDoubleRange,  // the run's replay left the double range
  RunFailed,               // the run ended in a floating-point error
};

enum class OrderStatus {
  Measured,
  NotAsked,
  ExactUnavailable,        // at h (RunAnalysis::exact) or at h/2 (halfStepExact)
  StepCountOutOfRange,     // 2N steps do not fit the step counter
  ReplayOutOfDoubleRange,  // a replay left the double range
  UnstableStep,            // the step's verdict is ReduceStep or Grows
  ZeroError,               // one of the errors is exactly 0
  // Both errors are below the larger of kRoundingUlps and kRoundingUlpsPerStep per step of
  // the replay at h/2 of the largest |y|, or below the exact solutions' own discrepancy.
  RoundingLevel,
  ErrorNotFalling,  // the error at h/2 is no smaller than at h
  NoSteps,          // a run of 0 or fewer steps
  RunFailed,        // the run ended in a floating-point error
};

// The measured order of the run: the largest |y_run - y_exact| over the evaluated steps of
// the run (errorStep, the run's error) and of the same run at h/2 and 2N steps
// (errorHalfStep), both replayed by the engine's step; order = log2(errorStep / errorHalfStep).
struct MeasuredOrder {
  OrderStatus status = OrderStatus::NotAsked;
  std::optional<double> order;
  std::optional<double> errorStep;
  std::optional<double> errorHalfStep;
  ExactStatus halfStepExact = ExactStatus::Trusted;  // for ExactUnavailable at h/2
  double halfStepDiscrepancy = 0;                    // of the exact solution at h/2
};

enum class Verdict {
  Stable,      // the method follows the solution
  ReduceStep,  // the method grows where the solution does not; a smaller step is stable
  Grows,       // the same, and no smaller step is known to be stable
  Damps,       // the method decays where the solution does not
  Undecided,   // see UndecidedReason
};

enum class UndecidedReason {
  None,
  NotLoaded,
  OutOfDoubleRange,
  OrderLimit,
  EstimatesDisagree,  // the eigenvalues and the powers of M(h) give different radii
};

// A root or an eigenvalue: a cluster within what its conditioning allows counts as one,
// at the cluster's mean, which is well conditioned where the members are not.
struct Root {
  std::complex<double> value;
  int multiplicity = 1;
  double spread = 0;  // the members' largest distance from the mean
};

struct Stability {
  std::vector<Root> roots;    // characteristic roots of the equation
  double trueGrowth = 1;      // max |exp(root * h)|
  double spectralRadius = 1;  // of the method's one-step map M(h), from its eigenvalues
  // The same from the powers of M(h), the growth of M^k x for a large k, as an independent
  // check.
  double powerSpectralRadius = 1;
  // max ||M(h)^k||, 2-norm, over the run's k <= N steps (at least k = 1).
  double transientGrowth = 1;
  Verdict verdict = Verdict::Undecided;
  UndecidedReason undecided = UndecidedReason::NotLoaded;
  std::int32_t orderLimit = 0;              // the limit, for UndecidedReason::OrderLimit
  std::optional<double> largestStableStep;  // where rho = 1, to 3 significant digits
};

struct RunAnalysis {
  std::int32_t order = 0;  // m = MaxLvl + 1
  ExactSolution exact;
  ErrorStatus errorStatus = ErrorStatus::ExactUnavailable;
  // The largest |y_run - y_exact| over the evaluated steps, the run replayed by the engine.
  std::optional<RunError> error;
  // The largest difference of the run's and the exact envelopes, column by column.
  std::optional<RunError> envelopeError;
  MeasuredOrder measuredOrder;
  Stability stability;
};

RunAnalysis AnalyseRun(const RunResult& run, const AnalysisOptions& options = {});

// A run that ended in a floating-point error handed nothing over: its step's stability and
// whether the exact solution could be trusted, without an error or a measured order.
RunAnalysis AnalyseFailedRun(const FailedRun& run, const AnalysisOptions& options = {});

// Visits the exact solution's evaluated steps in order, a block at a time: ys[j] = y(i h)
// at step i = first + j stride, j < count (steps stride, 2 stride, ... <= N).
using StepVisitor = void (*)(void* context, std::int64_t first, std::int64_t stride,
                             const double* ys, std::size_t count);

// The exact solution of `equation` (from its initial values) at the steps of a run of
// `stepCount` steps of `period`, folded into columns of a picture `width` wide. `visit`
// sees each evaluated step; `withPhase` false leaves the phase trajectory out.
ExactSolution SolveExactly(const LoadedEquation& equation, double period, std::int32_t stepCount,
                           int width, const AnalysisOptions& options = {},
                           StepVisitor visit = nullptr, void* context = nullptr,
                           bool withPhase = true);

// `stepCount` sets the range of k for the transient growth.
Stability AnalyseStability(const LoadedEquation& equation, Method method, double period,
                           std::int32_t stepCount = 1);

// The method grows where the solution does not (Grows), decays where it does not
// (Damps), or follows it (Stable), by kGrowthTolerance.
Verdict ClassifyStep(double trueGrowth, double spectralRadius);

// Spectral radius of the engine's one-step map of `method` for `equation` at `period`,
// from its clustered eigenvalues; NaN when it cannot be computed.
double StepSpectralRadius(const LoadedEquation& equation, Method method, double period);

}  // namespace torvik::analysis
