#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <memory>

#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/row_list.h"
#include "platform/pg_connection.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "settings_window/settings_window.h"
#include "list_cells.h"
#include "shown_window.h"
#include "store/book.h"
#include "store/groups.h"
#include "store/presented_passwords.h"
#include "store/server_book.h"
#include "store/settings.h"
#include "test_home.h"
#include "throwaway_cluster.h"

// The windows on a server book, as two installations use it: one with the access password, one
// with the update password. Runs under tests/server/with_server.sh.
namespace {

const QString kDatabase = QStringLiteral("windows");
const QString kReaderPassword = QStringLiteral("読むだけ");
const QString kWriterPassword = QStringLiteral("書き込む");
constexpr int kEntries = 12;

int listedEntries(const MainWindow& form) { return list_cells::rows(form.addressList); }

}  // namespace

class TestServerWindows : public QObject {
  Q_OBJECT

  TestHome home;
  seams::TestSeams ui;

  // This installation presents the passwords to the server book.
  void present(const QString& access, const QString& update) {
    Database local;
    QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    settings::replace(local, settings::kSharedPath, clusterUrl(kDatabase));
    settings::replace(local, settings::kSharedUser, QString());
    settings::replace(local, settings::kSharedAccessPassword,
                      access.isEmpty() ? QString() : presented_passwords::sealed(access));
    settings::replace(local, settings::kSharedUpdatePassword,
                      update.isEmpty() ? QString() : presented_passwords::sealed(update));
  }

  std::unique_ptr<MainWindow> openMainWindow() {
    auto main = std::make_unique<MainWindow>();
    if (!main->load()) return nullptr;
    return main;
  }

  // A picture for a person to look at, when NUBRELO_SHOTS names a folder.
  static void keepPicture(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("NUBRELO_SHOTS");
    if (!folder.isEmpty()) window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariable("PGHOST").isEmpty())
      QSKIP("no PostgreSQL server: run it through tests/server/with_server.sh");
    book::create(program_folder::dataFile(), bookFilePassword());
    Database local;
    QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    for (int i = 0; i < kEntries; ++i)
      local.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備２) VALUES (?,?,?,?,' ')"),
                    {QStringLiteral("山田 花子%1").arg(i), QStringLiteral("hanako%1@example.jp").arg(i),
                     QStringLiteral("やまだ はなこ%1").arg(i), i % 2 ? QStringLiteral("友人/") : QStringLiteral(" ")});
    groups::add(local, QStringLiteral("友人"));
    pg::Connection(clusterAddress(QStringLiteral("postgres")), QString(), QString())
        .execute(QStringLiteral("CREATE DATABASE ") + kDatabase);
    pg::Connection admin(clusterAddress(kDatabase), QString(), QString());
    server_book::create(admin, local, kReaderPassword, kWriterPassword);
  }

  void readerWorksReadOnly() {
    present(kReaderPassword, QString());
    const auto main = openMainWindow();
    QVERIFY(main);
    QVERIFY2(ui.told.isEmpty(), qPrintable(ui.told.join(u'|')));
    QCOMPARE(main->modeIndicator->text(), QStringLiteral("共有モード"));
    QVERIFY(pg::isPostgresUrl(main->book().path()));
    QVERIFY(!main->newButton->isEnabled());
    QVERIFY(!main->settingsButton->isEnabled());
    QCOMPARE(listedEntries(*main), kEntries);
    // The selection is this role's to change.
    main->searchBox->setText(QStringLiteral("ハナコ1"));
    main->showAddresses();
    QCOMPARE(listedEntries(*main), 3);  // 1, 10, 11
    main->addAllClicked();
    QCOMPARE(list_cells::rows(main->selectionList), 3);
    keepPicture(*main, QStringLiteral("server-reader"));
    main->removeAllClicked();
    QVERIFY2(ui.told.isEmpty(), qPrintable(ui.told.join(u'|')));
    main->close();
  }

  // The role passwords are shown as stored, so "Ｏ Ｋ" on the settings window keeps them.
  void writerSettingsKeepTheRolePasswords() {
    present(QString(), kWriterPassword);
    const auto main = openMainWindow();
    QVERIFY(main);
    QVERIFY(main->settingsButton->isEnabled());
    main->settingsClicked();
    SettingsWindow* settingsWindow = shown<SettingsWindow>();
    QVERIFY(settingsWindow);
    QVERIFY(settingsWindow->shareBox->isChecked());
    QCOMPARE(settingsWindow->accessPasswordBox->text(), QStringLiteral("********"));
    QCOMPARE(settingsWindow->updatePasswordBox->text(), QStringLiteral("********"));
    settingsWindow->okClicked();
    QVERIFY2(ui.told.isEmpty(), qPrintable(ui.told.join(u'|')));
    main->close();
    const server_book::Roles roles = server_book::roles(kDatabase);
    QCOMPARE(pg::Connection(clusterAddress(kDatabase), roles.reader, kReaderPassword).user(), roles.reader);
    QCOMPARE(pg::Connection(clusterAddress(kDatabase), roles.writer, kWriterPassword).user(), roles.writer);
  }

  void refusedLoginIsToldWithTheServersReason() {
    present(QStringLiteral("違う"), QString());
    const auto main = openMainWindow();
    QVERIFY(main);
    QCOMPARE(ui.told.size(), 1);
    QVERIFY(ui.told.front().startsWith(QStringLiteral("共有パス名に誤りがあるため")));
    QVERIFY2(ui.told.front().contains(QStringLiteral("password authentication failed")), qPrintable(ui.told.front()));
    QVERIFY(!pg::isPostgresUrl(main->book().path()));
    QVERIFY(main->modeIndicator->text() != QStringLiteral("共有モード"));
    ui.told.clear();
    main->close();
  }

  // A person's own login, typed on the sharing page, opens the book with its group's rights,
  // whichever password box holds its password; the name is kept as typed.
  void namedLoginFromTheSettingsWindow() {
    const QString user = QStringLiteral("鈴木");
    const QString password = QStringLiteral("鈴木の pw");
    pg::Connection admin(clusterAddress(kDatabase), QString(), QString());
    server_book::addUser(admin, user, server_book::Group::Writer, password);
    {
      Database local;
      QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
      for (const QString& code :
           {settings::kSharedPath, settings::kSharedAccessPassword, settings::kSharedUpdatePassword})
        settings::replace(local, code, QString());
    }
    const auto main = openMainWindow();
    QVERIFY(main);
    QVERIFY(!pg::isPostgresUrl(main->book().path()));
    main->settingsClicked();
    SettingsWindow* settingsWindow = shown<SettingsWindow>();
    QVERIFY(settingsWindow);
    settingsWindow->tabs->setCurrentIndex(4);
    QVERIFY(settingsWindow->serverUser->isVisible());
    QCOMPARE(settingsWindow->serverUser->accessibleName(), QStringLiteral("ユーザー名"));
    settingsWindow->useSharedBox->setChecked(true);
    settingsWindow->sharedPathBox->setText(QStringLiteral("/srv/share"));
    QVERIFY(!settingsWindow->serverUser->isEnabled());  // a book file has no logins
    settingsWindow->sharedPathBox->setText(clusterUrl(kDatabase));
    QVERIFY(settingsWindow->serverUser->isEnabled());
    settingsWindow->serverUser->setText(user);
    settingsWindow->presentedAccessBox->setText(password);
    keepPicture(*settingsWindow, QStringLiteral("server-user"));
    settingsWindow->okClicked();
    QVERIFY2(ui.told.isEmpty(), qPrintable(ui.told.join(u'|')));
    QVERIFY(pg::isPostgresUrl(main->book().path()));
    QCOMPARE(main->book().server()->user(), user);
    QVERIFY(main->settingsButton->isEnabled());
    main->close();
    Database local;
    QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    QCOMPARE(settings::read(local, settings::kSharedUser), std::optional<QString>(user));
  }
};

QTEST_MAIN(TestServerWindows)
#include "tst_server_windows.moc"
