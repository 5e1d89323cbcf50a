#include <QtTest>

#include "store/membership_key.h"

class TstMembershipKey : public QObject {
  Q_OBJECT

 private slots:
  void buildAndRead_data();
  void buildAndRead();
  void read_data();
  void read();
  void rewrite_data();
  void rewrite();
  void chainedRenames();
};

void TstMembershipKey::buildAndRead_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QStringList>("readBack");

  QTest::newRow("two groups in order") << QStringList{"友人", "仕事"} << "友人/仕事/" << QStringList{"友人", "仕事"};
  QTest::newRow("no names") << QStringList{} << " " << QStringList{};
  QTest::newRow("empty names skipped") << QStringList{"", "A", ""} << "A/" << QStringList{"A"};
  QTest::newRow("only empty names") << QStringList{"", ""} << " " << QStringList{};
}

void TstMembershipKey::buildAndRead() {
  QFETCH(QStringList, names);
  QFETCH(QString, key);
  QCOMPARE(membership_key::build(names), key);
  QTEST(membership_key::read(key), "readBack");
}

void TstMembershipKey::read_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QStringList>("names");

  QTest::newRow("blank") << " " << QStringList{};
  QTest::newRow("empty") << "" << QStringList{};
  QTest::newRow("null") << QString() << QStringList{};
  QTest::newRow("empty piece skipped") << "A//B/" << QStringList{"A", "B"};
  QTest::newRow("leading slash") << "/A/" << QStringList{"A"};
  QTest::newRow("last piece without slash") << "A/B" << QStringList{"A", "B"};
  QTest::newRow("spaces kept inside names") << "my team/x/" << QStringList{"my team", "x"};
}

void TstMembershipKey::read() {
  QFETCH(QString, key);
  QTEST(membership_key::read(key), "names");
}

void TstMembershipKey::rewrite_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("oldName");
  QTest::addColumn<QString>("newName");
  QTest::addColumn<QString>("expected");

  QTest::newRow("rename leading") << "A/B/"
                                  << "A"
                                  << "C"
                                  << "C/B/";
  QTest::newRow("rename inner") << "B/A/"
                                << "A"
                                << "C"
                                << "B/C/";
  QTest::newRow("rename both places") << "A/B/A/"
                                      << "A"
                                      << "C"
                                      << "C/B/C/";
  QTest::newRow("rename skips prefix match") << "AB/"
                                             << "A"
                                             << "C"
                                             << "AB/";
  QTest::newRow("rename skips suffix match") << "BA/"
                                             << "A"
                                             << "C"
                                             << "BA/";
  QTest::newRow("rename skips inner partials") << "X/AB/BA/"
                                               << "A"
                                               << "C"
                                               << "X/AB/BA/";
  QTest::newRow("rename is case-sensitive") << "a/B/"
                                            << "A"
                                            << "C"
                                            << "a/B/";
  QTest::newRow("delete leading") << "A/B/"
                                  << "A"
                                  << ""
                                  << "B/";
  QTest::newRow("delete only group") << "A/"
                                     << "A"
                                     << ""
                                     << " ";
  QTest::newRow("delete inner") << "B/A/C/"
                                << "A"
                                << ""
                                << "B/C/";
  QTest::newRow("delete both places") << "A/B/A/"
                                      << "A"
                                      << ""
                                      << "B/";
  QTest::newRow("rename to a space") << "A/B/"
                                     << "A"
                                     << " "
                                     << " /B/";
  QTest::newRow("blank key, rename") << " "
                                     << "A"
                                     << "C"
                                     << " ";
  QTest::newRow("blank key, delete") << " "
                                     << "A"
                                     << ""
                                     << " ";
  QTest::newRow("add row") << "A/B/"
                           << "A"
                           << "A"
                           << "A/B/";
  QTest::newRow("add row, absent") << "B/"
                                   << "A"
                                   << "A"
                                   << "B/";
  QTest::newRow("empty old name") << "A//B/"
                                  << ""
                                  << "C"
                                  << "A//B/";
  QTest::newRow("star literal") << "AB/*/"
                                << "*"
                                << "C"
                                << "AB/C/";
  QTest::newRow("question mark literal") << "A/?/"
                                         << "?"
                                         << "C"
                                         << "A/C/";
  QTest::newRow("bracket literal") << "A/[A]/"
                                   << "[A]"
                                   << "C"
                                   << "A/C/";
  QTest::newRow("dot literal") << "AxB/A.B/"
                               << "A.B"
                               << "C"
                               << "AxB/C/";
  QTest::newRow("backslash literal") << "A\\B/\\/"
                                     << "\\"
                                     << "C"
                                     << "A\\B/C/";
  QTest::newRow("percent literal") << "AB/%/"
                                   << "%"
                                   << ""
                                   << "AB/";
  QTest::newRow("japanese") << "家族/友人/"
                            << "友人"
                            << "親友"
                            << "家族/親友/";
}

void TstMembershipKey::rewrite() {
  QFETCH(QString, key);
  QFETCH(QString, oldName);
  QFETCH(QString, newName);
  QTEST(membership_key::rewrite(key, oldName, newName), "expected");
}

// Pending renames are applied one after another, so a later one sees the earlier result.
void TstMembershipKey::chainedRenames() {
  QString key = QStringLiteral("W/X/");
  key = membership_key::rewrite(key, QStringLiteral("X"), QStringLiteral("Y"));
  key = membership_key::rewrite(key, QStringLiteral("Y"), QStringLiteral("Z"));
  QCOMPARE(key, QStringLiteral("W/Z/"));
  key = membership_key::rewrite(QStringLiteral("X/"), QStringLiteral("X"), QStringLiteral("Y"));
  QCOMPARE(membership_key::rewrite(key, QStringLiteral("Y"), QStringLiteral("Z")), QStringLiteral("Z/"));
}

QTEST_GUILESS_MAIN(TstMembershipKey)
#include "tst_membership_key.moc"
