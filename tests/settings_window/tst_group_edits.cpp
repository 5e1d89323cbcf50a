#include <QtTest>

#include "settings_window/group_edits.h"

using group_edits::Edit;

Q_DECLARE_METATYPE(std::vector<Edit>)

class TestGroupEdits : public QObject {
  Q_OBJECT

 private slots:
  void replay_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<std::vector<Edit>>("edits");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << QStringList{"A", "B"} << std::vector<Edit>{} << QStringList{"A", "B"};
    QTest::newRow("add goes last") << QStringList{"A"} << std::vector<Edit>{{Edit::Add, "N", ""}}
                                   << QStringList{"A", "N"};
    QTest::newRow("rename in place") << QStringList{"A", "B"} << std::vector<Edit>{{Edit::Rename, "A", "C"}}
                                     << QStringList{"C", "B"};
    QTest::newRow("chained renames") << QStringList{"X"}
                                     << std::vector<Edit>{{Edit::Rename, "X", "Y"}, {Edit::Rename, "Y", "Z"}}
                                     << QStringList{"Z"};
    QTest::newRow("delete then add back")
        << QStringList{"A", "B"} << std::vector<Edit>{{Edit::Delete, "A", ""}, {Edit::Add, "A", ""}}
        << QStringList{"B", "A"};
    QTest::newRow("moves stop at the ends")
        << QStringList{"A", "B"}
        << std::vector<Edit>{{Edit::MoveUp, "A", ""}, {Edit::MoveDown, "A", ""}, {Edit::MoveDown, "A", ""}}
        << QStringList{"B", "A"};
    // Another program renamed B and added D meanwhile: both stay.
    QTest::newRow("on top of another program's list")
        << QStringList{"A", "B2", "C", "D"} << std::vector<Edit>{{Edit::Rename, "A", "A2"}, {Edit::MoveDown, "C", ""}}
        << QStringList{"A2", "B2", "D", "C"};
    QTest::newRow("a name gone meanwhile is skipped")
        << QStringList{"B"} << std::vector<Edit>{{Edit::Rename, "A", "C"}, {Edit::Delete, "A", ""}} << QStringList{"B"};
  }
  void replay() {
    QFETCH(QStringList, list);
    QFETCH(std::vector<Edit>, edits);
    QFETCH(QStringList, expected);
    QCOMPARE(group_edits::replay(list, edits), expected);
  }
};

QTEST_GUILESS_MAIN(TestGroupEdits)
#include "tst_group_edits.moc"
