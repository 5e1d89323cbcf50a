// The main window's load and unload sequences.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include "main_window/form1.h"
#include "platform/look.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "startup/form8.h"
#include "store/backup.h"
#include "store/entries.h"
#include "store/module1.h"
#include "store/settings.h"

namespace {

using Module1::db;

// A stored position on no screen (a monitor since removed) is not used.
bool onSomeScreen(const QPoint& point) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().contains(point)) return true;
  return QGuiApplication::screens().isEmpty();
}

}  // namespace

bool Form1::Form_Load() {
  applyDesign();
  fillChoiceBoxes();
  setUpGrids();
  if (!openLocalBook()) return false;
  loaded_ = true;
  seams::guarded(this, [this] {
    restoreSettings();
    trySharedBook();
    groupset();
    datdisp();
    celset(1);
    celset2(0);
  });
  if (!prompt_) show();
  return true;
}

bool Form1::openLocalBook() {
  const QString path = program_folder::dataFile();
  const Database::OpenError error = db.open(path, bookFilePassword());
  if (error == Database::OpenError::None) return true;
  seams::messages().tell(this, describe(error) + QLatin1Char('\n') + path);
  seams::programExit().endNow();
  return false;
}

void Form1::restoreSettings() {
  bool leftOk = false, topOk = false;
  const int left = settings::read(db, settings::kTopX).value_or(QString()).toInt(&leftOk);
  const int top = settings::read(db, settings::kTopY).value_or(QString()).toInt(&topOk);
  const QPoint position(look::px(left), look::px(top));
  if (leftOk && topOk && onSomeScreen(position)) move(position);

  if (const auto separator = settings::read(db, settings::kSeparator))
    Combo2->setEditText(*separator);
  else
    settings::insert(db, settings::kSeparator, QStringLiteral(" "));

  if (const auto withNames = settings::read(db, settings::kCopyWithNames))
    Check1->setChecked(*withNames == QLatin1String("1"));
  else
    settings::insert(db, settings::kCopyWithNames, QStringLiteral("0"));

  if (const auto mode = settings::read(db, settings::kHandOffMode)) {
    const int index = Combo3->findText(*mode);
    if (index >= 0) Combo3->setCurrentIndex(index);
  } else {
    settings::insert(db, settings::kHandOffMode, QStringLiteral("新規メッセージ"));
  }

  if (settings::read(db, settings::kStartPassword)) {
    prompt_ = new Form8(this);
    prompt_->show();
    hide();
  }
}

void Form1::Form_Unload() {
  if (!loaded_) return;
  loaded_ = false;
  const bool saved = seams::guarded(this, [this] {
    const int left = look::twips(x());
    const int top = look::twips(y());
    if (left > 0) settings::update(db, settings::kTopX, QString::number(left));
    if (top > 0) settings::update(db, settings::kTopY, QString::number(top));
    settings::update(db, settings::kSeparator, Combo2->currentText());
    settings::update(db, settings::kCopyWithNames, Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    settings::update(db, settings::kHandOffMode, Combo3->currentText());
    const bool hasEntry = entries::any(db);
    db.close();
    if (!hasEntry) return;
    const QString backupFile = program_folder::backupFile();
    if (const QString failure = backup::take(program_folder::dataFile(), backupFile, bookFilePassword());
        !failure.isEmpty())
      seams::messages().tell(this, QStringLiteral("バックアップを作成できませんでした。\n") + failure);
    else if (const QString missed = backup::keepGeneration(backupFile, QDate::currentDate()); !missed.isEmpty())
      seams::messages().tell(this, QStringLiteral("今日の分のバックアップを残せませんでした。\n") + missed);
  });
  if (!saved) db.close();
}

void Form1::restart() {
  Form_Unload();
  hide();
  Form_Load();
}

void Form1::closeEvent(QCloseEvent* event) {
  // While another window of ours is open it has the book; the main window waits for it.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  Form_Unload();
  event->accept();
}
