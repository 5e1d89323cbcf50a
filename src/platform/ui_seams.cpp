#include "platform/ui_seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <exception>
#include <utility>

#include "platform/database.h"
#include "platform/desktop_session.h"
#include "platform/keystroke_x11.h"
#include "platform/paste_portal.h"

namespace seams {

namespace {

class RealMessageBoxes : public MessageBoxes {
 public:
  void tell(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, kMessageTitle, text, QMessageBox::Ok);
  }
  bool ask(QWidget* parent, const QString& text) override {
    return QMessageBox::question(parent, kMessageTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
};

// "ＣＳＶファイル(*.csv)|*.csv" → "ＣＳＶファイル (*.csv)"; several pairs give several filters.
QString qtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  if (parts.size() < 2) return filter;
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    const int bracket = description.indexOf(QLatin1Char('('));
    if (bracket >= 0) description.truncate(bracket);
    filters << description + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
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

// Each desktop's own way to type into another program: XTest on X11; on Wayland the desktop's
// portal, and XTest too where the window that has the focus is an X11 one.
class RealKeystroke : public Keystroke {
 public:
  bool sendPaste() override {
    using desktop_session::Kind;
    switch (desktop_session::current()) {
      case Kind::X11:
        return x11::sendCtrlV();
      case Kind::XWayland:
        if (x11::focusOnX11Window()) return x11::sendCtrlV();
        [[fallthrough]];
      case Kind::Wayland:
        return paste_portal::sendCtrlV(QDBusConnection::sessionBus(), paste_portal::tokenFile());
      case Kind::None:
        break;
    }
    return false;
  }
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

Slot<MessageBoxes, RealMessageBoxes>& messageSlot() {
  static Slot<MessageBoxes, RealMessageBoxes> s;
  return s;
}
Slot<FileDialogs, RealFileDialogs>& dialogSlot() {
  static Slot<FileDialogs, RealFileDialogs> s;
  return s;
}
Slot<Keystroke, RealKeystroke>& keystrokeSlot() {
  static Slot<Keystroke, RealKeystroke> s;
  return s;
}
Slot<Browser, RealBrowser>& browserSlot() {
  static Slot<Browser, RealBrowser> s;
  return s;
}
Slot<ProgramExit, RealProgramExit>& exitSlot() {
  static Slot<ProgramExit, RealProgramExit> s;
  return s;
}

template <typename SlotT, typename Seam>
void put(SlotT& slot, Seam* seam) {
  slot.current = seam ? seam : &slot.real;
}

int openDialogs = 0;

// What the windows reach: the installed seam, with its dialog counted as open meanwhile.
class CountedMessageBoxes : public MessageBoxes {
 public:
  void tell(QWidget* parent, const QString& text) override {
    const DialogOpen open;
    messageSlot().current->tell(parent, text);
  }
  bool ask(QWidget* parent, const QString& text) override {
    const DialogOpen open;
    return messageSlot().current->ask(parent, text);
  }
};

class CountedFileDialogs : public FileDialogs {
 public:
  std::optional<QString> openFile(QWidget* parent, const QString& filter) override {
    const DialogOpen open;
    return dialogSlot().current->openFile(parent, filter);
  }
  std::optional<QString> saveFile(QWidget* parent, const QString& filter) override {
    const DialogOpen open;
    return dialogSlot().current->saveFile(parent, filter);
  }
};

}  // namespace

DialogOpen::DialogOpen() { ++openDialogs; }
DialogOpen::~DialogOpen() { --openDialogs; }

MessageBoxes& messages() {
  static CountedMessageBoxes counted;
  return counted;
}

FileDialogs& fileDialogs() {
  static CountedFileDialogs counted;
  return counted;
}

Keystroke& keystroke() { return *keystrokeSlot().current; }
Browser& browser() { return *browserSlot().current; }
ProgramExit& programExit() { return *exitSlot().current; }

void install(MessageBoxes* seam) { put(messageSlot(), seam); }
void install(FileDialogs* seam) { put(dialogSlot(), seam); }
void install(Keystroke* seam) { put(keystrokeSlot(), seam); }
void install(Browser* seam) { put(browserSlot(), seam); }
void install(ProgramExit* seam) { put(exitSlot(), seam); }

bool guarded(QWidget* parent, const std::function<void()>& handler) {
  if (openDialogs > 0) return false;
  try {
    handler();
    return true;
  } catch (const DbError& error) {
    messages().tell(parent, QStringLiteral("アドレス帳の読み書きに失敗しました。\n") + error.message());
  } catch (const std::exception& error) {
    messages().tell(parent, QStringLiteral("処理を完了できませんでした。\n") + QString::fromUtf8(error.what()));
  } catch (...) {
    messages().tell(parent, QStringLiteral("予期しないエラーのため、処理を完了できませんでした。"));
  }
  return false;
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

void TestSeams::actWhileOpen() {
  if (whileOpen) std::exchange(whileOpen, nullptr)();
}

void TestSeams::tell(QWidget*, const QString& text) {
  told << text;
  actWhileOpen();
}

bool TestSeams::ask(QWidget*, const QString& text) {
  told << text;
  actWhileOpen();
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<QString> TestSeams::openFile(QWidget*, const QString& filter) {
  filters << filter;
  actWhileOpen();
  if (paths.empty()) return std::nullopt;
  const bool chosen = paths.front().has_value();
  const QString path = paths.front().value_or(QString());
  paths.pop_front();
  if (!chosen) return std::nullopt;
  return path;
}

std::optional<QString> TestSeams::saveFile(QWidget* parent, const QString& filter) { return openFile(parent, filter); }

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
