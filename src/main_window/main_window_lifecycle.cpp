// The main window's load and unload sequences.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/look.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "startup/password_prompt.h"
#include "store/backup.h"
#include "store/settings.h"

namespace {

// A stored position on no screen (a monitor since removed) is not used.
bool onSomeScreen(const QPoint& point) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().contains(point)) return true;
  return QGuiApplication::screens().isEmpty();
}

// A setting that needs no row while it keeps its first value: a server book made before the
// setting existed takes no new row from its readers, so only a user who changes it can be refused.
void storeWhenChanged(Database& book, const QString& code, const QString& value, const QString& initial) {
  const std::optional<QString> stored = settings::read(book, code);
  if (!stored && value != initial)
    settings::insert(book, code, value);
  else if (stored && *stored != value)
    settings::update(book, code, value);
}

const QString kToField = QStringLiteral("宛先");

// A stored size below the window's least is not used; one beyond its screen is cut to fit.
std::optional<QSize> storedSize(Database& book, const QWidget& window) {
  bool widthOk = false, heightOk = false;
  const int width = settings::read(book, settings::kSizeX).value_or(QString()).toInt(&widthOk);
  const int height = settings::read(book, settings::kSizeY).value_or(QString()).toInt(&heightOk);
  const QSize size(look::px(width), look::px(height));
  if (!widthOk || !heightOk || size.width() < window.minimumWidth() || size.height() < window.minimumHeight())
    return std::nullopt;
  const QScreen* screen = QGuiApplication::screenAt(window.pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? size.boundedTo(screen->availableGeometry().size()) : size;
}

QString twipsText(int pixels) { return QString::number(look::twips(pixels)); }

}  // namespace

bool MainWindow::load() {
  applyDesign();
  fillChoiceBoxes();
  setUpLists();
  if (!openLocalBook()) return false;
  loaded_ = true;
  seams::guarded(this, [this] {
    checkWritable();
    restoreSettings();
    trySharedBook();
  });
  // Each step on its own: a selection that cannot be emptied now (another program writing)
  // must not leave the list of a book with entries empty.
  seams::guarded(this, [this] { fillGroupFilter(); });
  seams::guarded(this, [this] {
    showAddresses();
    selectAddressRow(0);
    selectSelectionRow(0);
  });
  if (!prompt_) show();
  return true;
}

bool MainWindow::openLocalBook() {
  const QString path = program_folder::dataFile();
  const Database::OpenError error = book_.open(path, bookFilePassword());
  if (error == Database::OpenError::None) {
    markOwnSteps();
    return true;
  }
  seams::messages().tell(this, describe(error) + QLatin1Char('\n') + path);
  seams::programExit().endNow();
  return false;
}

// A book that cannot take a change now (a full disk, a read-only folder) is still listed, read
// only: a start never shows an empty list for a book with entries.
void MainWindow::checkWritable() {
  const QString problem = book_.writeProblem();
  unwritable_ = !problem.isEmpty();
  if (!unwritable_) return;
  newButton->setEnabled(false);
  settingsButton->setEnabled(false);
  access_ = BookAccess::ReadOnly;
  seams::messages().tell(this, QStringLiteral("アドレス帳に書き込めないため、読み取り専用で開きます。\n") + problem);
}

// Restores the window's settings; the ones missing are added with their defaults while the book
// takes changes.
void MainWindow::restoreSettings() {
  bool leftOk = false, topOk = false;
  const int left = settings::read(book_, settings::kTopX).value_or(QString()).toInt(&leftOk);
  const int top = settings::read(book_, settings::kTopY).value_or(QString()).toInt(&topOk);
  const QPoint position(look::px(left), look::px(top));
  if (leftOk && topOk && onSomeScreen(position)) move(position);
  if (const std::optional<QSize> size = storedSize(book_, *this)) resize(*size);

  const auto readOrAdd = [this](const QString& code, const QString& initial) {
    std::optional<QString> value = settings::read(book_, code);
    if (!value && !unwritable_) settings::insert(book_, code, initial);
    return value;
  };
  if (const auto separator = readOrAdd(settings::kSeparator, QStringLiteral(" ")))
    separatorChoice->setEditText(*separator);
  if (const auto withNames = readOrAdd(settings::kCopyWithNames, QStringLiteral("0")))
    withNamesBox->setChecked(*withNames == QLatin1String("1"));
  if (const auto mode = readOrAdd(settings::kHandOffMode, QStringLiteral("新規メッセージ"))) {
    const int index = handOffMode->findText(*mode);
    if (index >= 0) handOffMode->setCurrentIndex(index);
  }
  const int field = newMessageField->findText(settings::read(book_, settings::kNewMessageField).value_or(kToField));
  if (field >= 0) newMessageField->setCurrentIndex(field);

  if (settings::read(book_, settings::kStartPassword)) {
    prompt_ = new PasswordPrompt(book_, this);
    prompt_->show();
    hide();
  }
}

bool MainWindow::unload() {
  if (!loaded_) return false;
  loaded_ = false;
  const bool saved = seams::guarded(this, [this] {
    if (!unwritable_) saveWindowSettings();
    book_.close();
  });
  if (!saved) book_.close();
  return saved;
}

void MainWindow::startBackup() {
  // The backup is always of this installation's own book, also after work on a shared one.
  seams::guarded(this, [this] {
    backup_.start(program_folder::dataFile(), program_folder::backupFile(), bookFilePassword(), QDate::currentDate());
  });
}

void MainWindow::saveWindowSettings() {
  const int left = look::twips(x());
  const int top = look::twips(y());
  if (left > 0) settings::update(book_, settings::kTopX, QString::number(left));
  if (top > 0) settings::update(book_, settings::kTopY, QString::number(top));
  settings::update(book_, settings::kSeparator, separatorChoice->currentText());
  settings::update(book_, settings::kCopyWithNames,
                   withNamesBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  settings::update(book_, settings::kHandOffMode, handOffMode->currentText());
  storeWhenChanged(book_, settings::kNewMessageField, newMessageField->currentText(), kToField);
  storeWhenChanged(book_, settings::kSizeX, twipsText(width()), twipsText(minimumWidth()));
  storeWhenChanged(book_, settings::kSizeY, twipsText(height()), twipsText(minimumHeight()));
}

void MainWindow::restart() {
  const bool backUp = unload();
  hide();
  // The user asked for the switch and waits for it: the book is not loaded while it is backed up.
  if (backUp) {
    startBackup();
    backup_.finish();
  }
  load();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // While another window of ours is open it has the book; the main window waits for it.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  const bool backUp = unload();
  // Gone before the backup starts: the user never waits for it.
  hide();
  emit closing();
  if (backUp) startBackup();
  event->accept();
}
