#include "platform/wait_notice.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include "platform/database.h"

namespace wait_notice {

namespace {

constexpr int kShowAfterMs = 500;
// Statements that wait one after another keep one notice instead of a flicker of them.
constexpr int kHideAfterMs = 300;

class Notice {
 public:
  void waited(int waitedMs) {
    if (QThread::currentThread() != qApp->thread()) return;
    if (!dialog_) {
      if (waitedMs < kShowAfterMs) return;
      create();
    }
    dialog_->show();
    dialog_->raise();
    idle_.start(kHideAfterMs);
    // Drawn, but no click reaches a window while its statement waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  void create() {
    dialog_ = new QProgressDialog(text(), QString(), 0, 0);
    dialog_->setObjectName(QStringLiteral("waitNotice"));
    dialog_->setWindowTitle(QStringLiteral("処理中"));
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    idle_.setSingleShot(true);
    QObject::connect(&idle_, &QTimer::timeout, [this] {
      if (dialog_) dialog_->close();
    });
  }

  QPointer<QProgressDialog> dialog_;
  QTimer idle_;
};

}  // namespace

QString text() { return QStringLiteral("ほかのプログラムがアドレス帳に書き込んでいます。\n終わるまでお待ちください…"); }

void install() {
  // Never destroyed: its timer must not outlive the application object, which goes first.
  static Notice* const notice = new Notice;
  Database::setWaitObserver([](int waitedMs) { notice->waited(waitedMs); });
}

}  // namespace wait_notice
