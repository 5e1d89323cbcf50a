#include "platform/long_work.h"

#include <QCoreApplication>

namespace {

constexpr qsizetype kItemsPerUpdate = 2000;
constexpr int kShowAfterMs = 500;
constexpr int kScale = 1000;  // the dialog counts in int; per mille is fine enough

}  // namespace

LongWork::LongWork(QWidget* parent, const QString& label, qsizetype total, bool cancellable)
    : dialog_(parent), total_(std::max<qsizetype>(total, 1)) {
  dialog_.setWindowTitle(QStringLiteral("処理中"));
  dialog_.setLabelText(label);
  dialog_.setRange(0, kScale);
  dialog_.setMinimumDuration(kShowAfterMs);
  dialog_.setWindowModality(Qt::ApplicationModal);
  dialog_.setAutoReset(false);
  dialog_.setAutoClose(false);
  if (cancellable)
    dialog_.setCancelButtonText(QStringLiteral("キャンセル"));
  else
    dialog_.setCancelButton(nullptr);
  dialog_.setValue(0);
}

bool LongWork::step(qsizetype done) { return done % kItemsPerUpdate != 0 || report(done); }

bool LongWork::report(qsizetype done) {
  dialog_.setValue(int(std::min(done, total_) * kScale / total_));
  // Until the dialog shows, nothing else may take clicks: the work is not re-entrant.
  QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  return !dialog_.wasCanceled();
}
