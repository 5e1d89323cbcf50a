#include "platform/ui_seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "platform/database.h"
#include "platform/keystroke_x11.h"

namespace seams {

namespace {

class RealMessageBoxes : public MessageBoxes {
 public:
  void tell(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, kMessageTitle, text, QMessageBox::Ok);
  }
  bool ask(QWidget* parent, const QString& text) override {
    return QMessageBox::question(parent, kMessageTitle, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  }
};

// "ＣＳＶファイル(*.csv)|*.csv" → "ＣＳＶファイル (*.csv)".
QString qtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  if (parts.size() < 2) return filter;
  QString description = parts[0];
  const int bracket = description.indexOf(QLatin1Char('('));
  if (bracket >= 0) description.truncate(bracket);
  return description + QStringLiteral(" (") + parts[1] + QLatin1Char(')');
}

class RealFileDialogs : public FileDialogs {
 public:
  std::optional<QString> openFile(QWidget* parent, const QString& filter) override {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), qtFilter(filter));
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
  std::optional<QString> saveFile(QWidget* parent, const QString& filter) override {
    const QString path = QFileDialog::getSaveFileName(parent, QString(), QString(), qtFilter(filter));
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
};

class RealKeystroke : public Keystroke {
 public:
  bool sendPaste() override { return x11::sendCtrlV(); }
};

class RealBrowser : public Browser {
 public:
  // No embedded browser here: the desktop's mail program opens the page's link.
  void navigate(const QString&, const QString& mailtoLink) override {
    if (isMailtoLink(mailtoLink)) QDesktopServices::openUrl(QUrl(mailtoLink));
  }
};

class RealProgramExit : public ProgramExit {
 public:
  void endNow() override { QApplication::exit(0); }
};

template <typename Seam, typename Real>
struct Slot {
  Real real;
  Seam* current = &real;
};

Slot<MessageBoxes, RealMessageBoxes>& messageSlot() { static Slot<MessageBoxes, RealMessageBoxes> s; return s; }
Slot<FileDialogs, RealFileDialogs>& dialogSlot() { static Slot<FileDialogs, RealFileDialogs> s; return s; }
Slot<Keystroke, RealKeystroke>& keystrokeSlot() { static Slot<Keystroke, RealKeystroke> s; return s; }
Slot<Browser, RealBrowser>& browserSlot() { static Slot<Browser, RealBrowser> s; return s; }
Slot<ProgramExit, RealProgramExit>& exitSlot() { static Slot<ProgramExit, RealProgramExit> s; return s; }

template <typename SlotT, typename Seam>
void put(SlotT& slot, Seam* seam) {
  slot.current = seam ? seam : &slot.real;
}

}  // namespace

MessageBoxes& messages() { return *messageSlot().current; }
FileDialogs& fileDialogs() { return *dialogSlot().current; }
Keystroke& keystroke() { return *keystrokeSlot().current; }
Browser& browser() { return *browserSlot().current; }
ProgramExit& programExit() { return *exitSlot().current; }

void install(MessageBoxes* seam) { put(messageSlot(), seam); }
void install(FileDialogs* seam) { put(dialogSlot(), seam); }
void install(Keystroke* seam) { put(keystrokeSlot(), seam); }
void install(Browser* seam) { put(browserSlot(), seam); }
void install(ProgramExit* seam) { put(exitSlot(), seam); }

bool guarded(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const DbError& error) {
    messages().tell(parent, QStringLiteral("アドレス帳の読み書きに失敗しました。\n") + error.message());
    return false;
  }
}

bool isMailtoLink(const QString& link) {
  return QUrl(link).scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}

TestSeams::TestSeams() {
  install(static_cast<MessageBoxes*>(this));
  install(static_cast<FileDialogs*>(this));
  install(static_cast<Keystroke*>(this));
  install(static_cast<Browser*>(this));
  install(static_cast<ProgramExit*>(this));
}

TestSeams::~TestSeams() {
  install(static_cast<MessageBoxes*>(nullptr));
  install(static_cast<FileDialogs*>(nullptr));
  install(static_cast<Keystroke*>(nullptr));
  install(static_cast<Browser*>(nullptr));
  install(static_cast<ProgramExit*>(nullptr));
}

void TestSeams::tell(QWidget*, const QString& text) { told << text; }

bool TestSeams::ask(QWidget*, const QString& text) {
  told << text;
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<QString> TestSeams::openFile(QWidget*, const QString& filter) {
  filters << filter;
  if (paths.empty()) return std::nullopt;
  const bool chosen = paths.front().has_value();
  const QString path = paths.front().value_or(QString());
  paths.pop_front();
  if (!chosen) return std::nullopt;
  return path;
}

std::optional<QString> TestSeams::saveFile(QWidget* parent, const QString& filter) {
  return openFile(parent, filter);
}

bool TestSeams::sendPaste() {
  if (!hasDisplay) return false;
  ++pastes;
  return true;
}

void TestSeams::navigate(const QString& pagePath, const QString& mailtoLink) {
  navigated << pagePath;
  links << mailtoLink;
}

void TestSeams::endNow() { ++exits; }

}  // namespace seams
