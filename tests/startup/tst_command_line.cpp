#include <QtTest>

#include "startup/command_line.h"

// Runs without an application object, as the program reads its command line before it has one.
class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void answersBeforeAnyWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");  // -1: the program goes on to its window
    QTest::addColumn<QString>("said");

    const QString version = QStringLiteral("nubrelo " NUBRELO_VERSION "\n");
    const QStringList none;
    const QStringList x11{QStringLiteral("DISPLAY=:0")};
    QTest::newRow("--version without a display") << QStringList{"--version"} << none << 0 << version;
    QTest::newRow("-v") << QStringList{"-v"} << x11 << 0 << version;
    QTest::newRow("--help without a display") << QStringList{"--help"} << none << 0 << "--version";
    QTest::newRow("-h") << QStringList{"-h"} << x11 << 0 << "Usage: nubrelo [options]\n";
    QTest::newRow("no display") << none << none << 1 << "no display found";
    QTest::newRow("an empty DISPLAY") << none << QStringList{"DISPLAY="} << 1 << "no display found";
    QTest::newRow("X11") << none << x11 << -1 << "";
    QTest::newRow("Wayland") << none << QStringList{"WAYLAND_DISPLAY=wayland-0"} << -1 << "";
    QTest::newRow("platform in the environment") << none << QStringList{"QT_QPA_PLATFORM=offscreen"} << -1 << "";
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"} << none << -1 << "";
    QTest::newRow("Qt's -style and -reverse") << QStringList{"-style", "Fusion", "-reverse"} << x11 << -1 << "";
    QTest::newRow("--style=") << QStringList{"--style=Fusion"} << x11 << -1 << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << x11 << 1 << "frobnicate";
    QTest::newRow("unknown option without a display") << QStringList{"-x"} << none << 1 << "'x'";
    QTest::newRow("an argument") << QStringList{"book.csv"} << x11 << 1 << "book.csv";
    QTest::newRow("server book without a URL")
        << QStringList{"--create-server-book"} << none << 1 << "create-server-book";
    QTest::newRow("server book in a folder")
        << QStringList{"--create-server-book", "/srv/book"} << none << 1 << "postgresql://";
    QTest::newRow("server book URL with a password")
        << QStringList{"--create-server-book=postgresql://a:b@host/db"} << none << 1 << "パスワード";
    QTest::newRow("upgrade without a URL")
        << QStringList{"--upgrade-server-book"} << none << 1 << "upgrade-server-book";
    QTest::newRow("upgrade of a folder") << QStringList{"--upgrade-server-book", "/srv/book"} << none << 1
                                         << "postgresql://";
    const QString url = QStringLiteral("postgresql://host/db");
    QTest::newRow("a login without a group")
        << QStringList{"--add-server-user", url, "sato"} << none << 1 << "reader|writer";
    QTest::newRow("a login in no known group")
        << QStringList{"--add-server-user", url, "sato", "admin"} << none << 1 << "reader|writer";
    QTest::newRow("a login with its password")
        << QStringList{"--add-server-user", url, "sato", "writer", "secret"} << none << 1 << "reader|writer";
    QTest::newRow("a login for a folder")
        << QStringList{"--add-server-user", "/srv/book", "sato", "reader"} << none << 1 << "postgresql://";
  }
  void answersBeforeAnyWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcessEnvironment env;
    for (const QString& variable : environment)
      env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    arguments.prepend(QStringLiteral("nubrelo"));

    const std::optional<startup::EarlyExit> reply = startup::readCommandLine(arguments, env);
    QCOMPARE(reply ? reply->exitCode : -1, exitCode);
    if (!reply) return;
    QCOMPARE(reply->serverBookUrl, QString());
    QCOMPARE(reply->upgradeUrl, QString());
    QVERIFY2(reply->text.contains(said), qPrintable(reply->text));
    QVERIFY(reply->text.endsWith(QLatin1Char('\n')));
    if (said.startsWith(QStringLiteral("nubrelo "))) QCOMPARE(reply->text, said);
    // Qt's options are known only to be let through.
    QVERIFY(!reply->text.contains(QStringLiteral("-platform")));
  }

  // Done on the terminal: no display is needed, and the work is named, not done, here.
  void serverBookNeedsNoDisplay_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("upgrade");
    QTest::newRow("create") << "--create-server-book" << false;
    QTest::newRow("upgrade") << "--upgrade-server-book" << true;
  }
  void serverBookNeedsNoDisplay() {
    QFETCH(QString, option);
    QFETCH(bool, upgrade);
    const QString url = QStringLiteral("postgresql://db.example.jp:5433/addresses?sslmode=verify-full");
    const std::optional<startup::EarlyExit> reply =
        startup::readCommandLine({QStringLiteral("nubrelo"), option, url}, {});
    QVERIFY(reply);
    QCOMPARE(reply->serverBookUrl, upgrade ? QString() : url);
    QCOMPARE(reply->upgradeUrl, upgrade ? url : QString());
    QCOMPARE(reply->text, QString());
  }

  void serverUserNeedsNoDisplay_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<server_book::Group>("expected");
    QTest::newRow("reader") << "reader" << server_book::Group::Reader;
    QTest::newRow("writer") << "writer" << server_book::Group::Writer;
  }
  void serverUserNeedsNoDisplay() {
    QFETCH(QString, group);
    QFETCH(server_book::Group, expected);
    const QString url = QStringLiteral("postgresql://db.example.jp/addresses");
    const std::optional<startup::EarlyExit> reply = startup::readCommandLine(
        {QStringLiteral("nubrelo"), QStringLiteral("--add-server-user"), url, QStringLiteral("佐藤"), group}, {});
    QVERIFY(reply && reply->serverUser);
    QCOMPARE(reply->serverUser->url, url);
    QCOMPARE(reply->serverUser->user, QStringLiteral("佐藤"));
    QCOMPARE(reply->serverUser->group, expected);
    QCOMPARE(reply->text, QString());
  }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
