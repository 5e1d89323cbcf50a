// The main window and the editor keep their designed places and grow with their lists and boxes;
// the main window keeps its size from one start to the next.
#include <QScreen>
#include <QtTest>

#include "editor/editor_fixture.h"
#include "platform/look.h"
#include "store/settings.h"

namespace {

QList<QWidget*> visibleControls(QWidget* window) {
  QList<QWidget*> shown;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && child->isVisibleTo(window)) shown << child;
  return shown;
}

// The pairs of controls that cover each other, by name.
QSet<QString> overlaps(QWidget* window) {
  const QList<QWidget*> controls = visibleControls(window);
  QSet<QString> pairs;
  for (qsizetype i = 0; i < controls.size(); ++i)
    for (qsizetype j = i + 1; j < controls.size(); ++j)
      if (controls[i]->geometry().intersects(controls[j]->geometry()))
        pairs << controls[i]->objectName() + QLatin1Char('|') + controls[j]->objectName();
  return pairs;
}

// A line from one point to another, in twips, as the editor draws its frame.
QRect line(int left, int top, int right, int bottom) {
  return look::rect(left, top, right - left, bottom - top).adjusted(0, 0, 1, 1);
}

QWidget* control(QWidget* window, const QString& name) {
  return window->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

}  // namespace

class TestWindowSizes : public QObject {
  Q_OBJECT

  EditorFixture f;

  QWidget* open(const QString& name) {
    if (name == "Form1") return f.main.get();
    return f.openNew();
  }

  void grow(QWidget* window, const QSize& growth) {
    window->resize(window->size() + growth);
    QCOMPARE(window->size(), window->minimumSize() + growth);
  }

 private slots:
  void init() { f.setUp(); }
  void cleanup() { f.tearDown(); }

  void designedPlaces_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");  // empty: the window itself
    QTest::addColumn<QRect>("place");      // without a size: sized to its text
    const auto row = [](const char* window, const char* control, const QRect& place) {
      QTest::addRow("%s %s", window, control) << window << control << place;
    };
    row("Form1", "", look::rect(0, 0, 7710, 5085));
    row("Form1", "Label5_2", look::rect(60, 30, 0, 0));
    row("Form1", "Combo1", look::rect(30, 300, 1695, 300));
    row("Form1", "Label5_3", look::rect(1770, 30, 0, 0));
    row("Form1", "Text1", look::rect(1740, 300, 2535, 270));
    row("Form1", "Command1", look::rect(4320, 240, 615, 375));
    row("Form1", "Command2", look::rect(3660, 660, 615, 375));
    row("Form1", "Command11", look::rect(4320, 660, 615, 375));
    row("Form1", "Label5_0", look::rect(60, 810, 0, 0));
    row("Form1", "Label1", look::rect(2220, 720, 1395, 255));
    row("Form1", "MSFlexGrid1", look::rect(30, 1080, 4935, 3975));
    row("Form1", "Command7", look::rect(4980, 1320, 615, 375));
    row("Form1", "Command6", look::rect(4980, 1920, 615, 375));
    row("Form1", "Command8", look::rect(4980, 2640, 615, 375));
    row("Form1", "Command9", look::rect(4980, 3240, 615, 375));
    row("Form1", "Label5_1", look::rect(5610, 810, 0, 0));
    row("Form1", "MSFlexGrid2", look::rect(5610, 1050, 2055, 2895));
    row("Form1", "Label6", look::rect(6300, 60, 1335, 255));
    row("Form1", "Label5_4", look::rect(5730, 420, 0, 0));
    row("Form1", "Combo2", look::rect(7050, 360, 615, 360));
    row("Form1", "Label5_5", look::rect(5040, 4080, 0, 0));
    row("Form1", "Check1", look::rect(6360, 3990, 1335, 255));
    row("Form1", "Combo3", look::rect(5040, 4350, 1695, 300));
    row("Form1", "Combo4", look::rect(5055, 45, 1170, 300));
    row("Form1", "Command5", look::rect(5040, 4680, 2655, 375));
    row("Form1", "Command10", look::rect(7080, 4680, 615, 375));
    row("Form1", "Command4", look::rect(7080, 4260, 615, 375));

    row("Form2", "", look::rect(0, 0, 6735, 5085));
    row("Form2", "Line2_1", line(120, 3510, 6600, 3510));
    row("Form2", "Line3_1", line(120, 4980, 6600, 4980));
    row("Form2", "Line4_1", line(120, 3510, 120, 4980));
    row("Form2", "Line5_1", line(6600, 3510, 6600, 4980));
    row("Form2", "Label1_0", look::rect(480, 241, 495, 255));
    row("Form2", "Label1_1", look::rect(120, 600, 855, 255));
    row("Form2", "Label1_2", look::rect(0, 960, 975, 255));
    row("Form2", "Label1_5", look::rect(240, 3660, 255, 255));
    row("Form2", "Label1_6", look::rect(1440, 3660, 255, 255));
    row("Form2", "Label1_7", look::rect(2640, 3660, 975, 255));
    row("Form2", "Label1_14", look::rect(5160, 3660, 495, 255));
    row("Form2", "Label1_9", look::rect(240, 3960, 975, 255));
    row("Form2", "Label1_10", look::rect(2790, 3960, 615, 255));
    row("Form2", "Label1_11", look::rect(4710, 3960, 615, 255));
    row("Form2", "Label1_12", look::rect(240, 4260, 615, 255));
    row("Form2", "Label1_13", look::rect(240, 4560, 615, 255));
    row("Form2", "Text1_0", look::rect(1080, 240, 4455, 270));
    row("Form2", "Text1_1", look::rect(1080, 600, 5415, 270));
    row("Form2", "Text1_2", look::rect(1080, 960, 3375, 270));
    row("Form2", "Command1", look::rect(5640, 120, 975, 375));
    row("Form2", "Command2", look::rect(4560, 960, 975, 375));
    row("Form2", "Command3", look::rect(5640, 960, 975, 375));
    row("Form2", "Label2", look::rect(120, 1350, 1335, 255));
    row("Form2", "MSFlexGrid1", look::rect(120, 1620, 2775, 1695));
    row("Form2", "Command4", look::rect(3000, 1800, 735, 375));
    row("Form2", "Command5", look::rect(3000, 2280, 735, 375));
    row("Form2", "Command6", look::rect(3000, 2760, 735, 375));
    row("Form2", "MSFlexGrid2", look::rect(3840, 1620, 2775, 1695));
    row("Form2", "Command9", look::rect(360, 3360, 1095, 255));
    row("Form2", "Command7", look::rect(5640, 3360, 735, 255));
    row("Form2", "Text2_0", look::rect(600, 3660, 735, 270));
    row("Form2", "Text2_1", look::rect(1800, 3660, 735, 270));
    row("Form2", "Text2_2", look::rect(3720, 3660, 1335, 270));
    row("Form2", "Text2_3", look::rect(5640, 3660, 855, 270));
    row("Form2", "Text2_4", look::rect(1200, 3960, 1095, 270));
    row("Form2", "Text2_5", look::rect(3360, 3960, 1215, 270));
    row("Form2", "Text2_6", look::rect(5280, 3960, 1215, 270));
    row("Form2", "Text2_7", look::rect(960, 4260, 5535, 270));
    row("Form2", "Text2_8", look::rect(960, 4560, 5535, 270));
  }
  void designedPlaces() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QWidget* w = open(window);
    QVERIFY(w);
    if (control.isEmpty()) {
      QCOMPARE(w->size(), place.size());
      QCOMPARE(w->minimumSize(), place.size());
      return;
    }
    QWidget* c = ::control(w, control);
    QVERIFY(c);
    QCOMPARE(c->geometry(), place.isEmpty() ? QRect(place.topLeft(), c->size()) : place);
  }

  // Growth as a share of the window's: where the control's left and top edges go, and how much
  // its width and height take.
  void growingWindowsGiveRoomToListsAndBoxes_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPointF>("moves");
    QTest::addColumn<QSizeF>("grows");
    const auto row = [](const char* window, const char* control, QPointF moves, QSizeF grows) {
      QTest::addRow("%s %s", window, control) << window << control << moves << grows;
    };
    row("Form1", "Combo1", {0, 0}, {0, 0});
    row("Form1", "Text1", {0, 0}, {0.5, 0});
    row("Form1", "Command11", {0.5, 0}, {0, 0});
    row("Form1", "MSFlexGrid1", {0, 0}, {0.5, 1});
    row("Form1", "Command7", {0.5, 0.5}, {0, 0});
    row("Form1", "MSFlexGrid2", {0.5, 0}, {0.5, 1});
    row("Form1", "Combo2", {1, 0}, {0, 0});
    row("Form1", "Check1", {1, 1}, {0, 0});
    row("Form1", "Command5", {1, 1}, {0, 0});
    row("Form2", "Label1_0", {0, 0}, {0, 0});
    row("Form2", "Text1_1", {0, 0}, {1, 0});
    row("Form2", "Command1", {1, 0}, {0, 0});
    row("Form2", "Command3", {1, 0}, {0, 0});
    row("Form2", "MSFlexGrid1", {0, 0}, {0.5, 1});
    row("Form2", "Command4", {0.5, 0}, {0, 0});
    row("Form2", "MSFlexGrid2", {0.5, 0}, {0.5, 1});
    row("Form2", "Command7", {1, 1}, {0, 0});
    row("Form2", "Line3_1", {0, 1}, {1, 0});
  }
  void growingWindowsGiveRoomToListsAndBoxes() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QPointF, moves);
    QFETCH(QSizeF, grows);
    QWidget* w = open(window);
    QVERIFY(w);
    QWidget* c = ::control(w, control);
    QVERIFY(c);
    const QRect before = c->geometry();
    const QSet<QString> overlapping = overlaps(w);
    const QSize growth(200, 120);
    grow(w, growth);
    const QPoint moved(qRound(moves.x() * growth.width()), qRound(moves.y() * growth.height()));
    const QSize grown(qRound(grows.width() * growth.width()), qRound(grows.height() * growth.height()));
    QCOMPARE(c->geometry(), QRect(before.topLeft() + moved, before.size() + grown));
    QCOMPARE(overlaps(w) - overlapping, QSet<QString>());
    // Back at its least size, every control is where it began.
    w->resize(w->minimumSize());
    QCOMPARE(c->geometry(), before);
  }

  void sizeComesBackAtTheNextStart() {
    const QSize least = f.main->minimumSize();
    f.main->close();
    QVERIFY(f.loadMainWindow());
    QVERIFY(!settings::read(f.book(), settings::kSizeX));  // the least size takes no row
    QCOMPARE(f.main->size(), least);
    grow(f.main.get(), QSize(150, 90));
    f.main->close();
    QVERIFY(f.loadMainWindow());
    QCOMPARE(f.main->size(), least + QSize(150, 90));
    QCOMPARE(f.main->addressList->size(), look::rect(0, 0, 4935, 3975).size() + QSize(75, 90));
  }

  void storedSizeFitsTheScreen_data() {
    QTest::addColumn<QSize>("stored");  // twips
    QTest::addColumn<bool>("screenSized");
    QTest::newRow("larger than the screen: cut to it") << QSize(99990, 99990) << true;
    QTest::newRow("smaller than the window's least: not used") << QSize(1500, 1500) << false;
  }
  void storedSizeFitsTheScreen() {
    QFETCH(QSize, stored);
    QFETCH(bool, screenSized);
    settings::insert(f.book(), settings::kSizeX, QString::number(stored.width()));
    settings::insert(f.book(), settings::kSizeY, QString::number(stored.height()));
    QVERIFY(f.loadMainWindow());
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(f.main->size(), screenSized ? screen : look::rect(0, 0, 7710, 5085).size());
  }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
