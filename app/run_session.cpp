#include "app/run_session.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScopeGuard>

#include "app/error_report.h"
#include "engine/errors.h"

namespace torvik::app {

namespace {

constexpr int kYLabelWidth = 40;
// Panel 0 after a run or scale button that failed, until the next command sets the panel.
constexpr std::string_view kFailedStatus = "Ошибка";

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The engine's host: the controls as the form reads them, the rest the session's own.
class RunSession::Host : public RunHost {
 public:
  explicit Host(RunSession& session) : session_(session), controls_(session.controls_) {}

  std::string StepText() const override { return controls_.StepText(); }
  void SetStepText(std::string_view text) override { controls_.SetStepText(text); }
  std::string StepCountText() const override { return controls_.StepCountText(); }
  bool AutoReset() const override { return controls_.AutoReset(); }
  int DisplayModeIndex() const override { return controls_.DisplayModeIndex(); }
  std::optional<Method> SelectedMethod() const override { return controls_.SelectedMethod(); }
  char DecimalSeparator() const override { return controls_.DecimalSeparator(); }
  void ShowMessage(std::string_view text) override { controls_.ShowMessage(text); }

  int PictureWidth() const override { return session_.picture_.Width(); }
  void SetStatus(std::string_view text) override { session_.SetStatus(text); }
  void ProcessEvents() override { QCoreApplication::processEvents(); }
  bool StopRequested() const override { return session_.StopRequested(); }
  void ReportProgress(std::int64_t done, std::int64_t total) override {
    session_.ReportProgress(done, total);
  }
  bool RecordPhase() const override { return session_.PhaseWanted(); }
  void HandOver(const RunResult& result) override { session_.HandOver(result); }

 private:
  RunSession& session_;
  RunControls& controls_;
};

RunSession::RunSession(RunControls& controls, const EquationRows& table, plot::Picture& picture,
                       const Panels& panels, QWidget* window)
    : controls_(controls),
      picture_(picture),
      panels_(panels),
      window_(window),
      host_(std::make_unique<Host>(*this)),
      integrator_(std::make_unique<Integrator>(table, *host_)) {}

RunSession::~RunSession() = default;

void RunSession::SetPhaseWanted(std::function<bool()> wanted) {
  phaseWanted_ = std::move(wanted);
}

void RunSession::Run(void (Integrator::*command)()) {
  // Pressed during a run, the command is ignored by the engine; the run keeps its own.
  if (integrator_->Running()) {
    Guarded(window_, [this, command] { ((*integrator_).*command)(); });
    return;
  }
  stopKey_ = false;
  handedOver_ = false;
  runClock_.start();
  const bool finished = Guarded(window_, [this, command] {
    // Also when the run fails: the panel is empty before the error box shows.
    const auto atRest = qScopeGuard([this] {
      stopKey_ = false;
      runClock_.invalidate();
      SetProgressText({});
    });
    try {
      ((*integrator_).*command)();
    } catch (const FloatError&) {
      // Told before the error box shows, so that the view window explains what it reports.
      if (integrator_->LastFailure()) emit RunFailed(*integrator_->LastFailure());
      throw;
    }
  });
  // The run's status text would claim it is still going.
  if (!finished) SetStatus(kFailedStatus);
  if (handedOver_) {
    handedOver_ = false;
    emit RunFinished(integrator_->LastResult());
  }
}

void RunSession::ResetSummator() {
  Guarded(window_, [this] { integrator_->Button1Click(); });
}

void RunSession::RequestStop() {
  if (integrator_->Running()) stopKey_ = true;
}

void RunSession::WindowClosing() {
  closing_ = true;
}

void RunSession::Redraw() {
  const bool hasPlot = integrator_->State().HasPlot && integrator_->HasResult();
  Render(controls_.DisplayModeIndex() == 0 ? DisplayMode::Redraw : DisplayMode::Overlay,
         hasPlot ? &integrator_->LastResult() : nullptr);
}

void RunSession::SetStatus(std::string_view text) {
  panels_.status->setText(FromUtf8(text));
}

void RunSession::ReportProgress(std::int64_t done, std::int64_t total) {
  constexpr qint64 kQuietMs = 500;  // a shorter run shows no progress at all
  if (total <= 0 || !runClock_.isValid() || runClock_.elapsed() < kQuietMs) return;
  SetProgressText(QStringLiteral("%1%").arg(done * 100 / total));
}

void RunSession::SetProgressText(const QString& text) {
  if (panels_.progress->text() != text) panels_.progress->setText(text);
}

void RunSession::HandOver(const RunResult& result) {
  const plot::YLabels captions = *Render(result.mode, &result);
  for (std::size_t k = 0; k < captions.size(); ++k) {
    QLabel* label = panels_.yLabels[k];
    label->setText(QString::fromStdString(captions[k]));
    label->resize(kYLabelWidth, label->height());
  }
  handedOver_ = true;
}

std::optional<plot::YLabels> RunSession::Render(DisplayMode mode, const RunResult* result) {
  const QString kept = panels_.status->text();
  SetStatus("Визуализация...");
  auto labels = plot::RenderRun(picture_, mode, result, controls_.DecimalSeparator());
  panels_.status->setText(kept);
  return labels;
}

}  // namespace torvik::app
