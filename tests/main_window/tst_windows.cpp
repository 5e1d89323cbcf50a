// What every window of the program owes the desktop: dialog frames, names and roles for screen
// readers, colours that read on a dark desktop, and Escape.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QtTest>
#include <map>

#include "csv_import/import_preview.h"
#include "editor/editor_fixture.h"
#include "main_window/clipboard_notice.h"
#include "platform/look.h"
#include "settings_window/settings_window.h"
#include "startup/password_prompt.h"
#include "tab_walk.h"

namespace {

// A desktop palette with light text on dark grounds.
QPalette darkPalette() {
  QPalette dark(QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(42, 42, 42));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  return dark;
}

// How far the drawn pixels of an area stray in brightness from its most common colour, its
// background: text that cannot be read strays little.
int contrast(QWidget* control, const QRect& area) {
  const QImage image = control->grab(area).toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) std::tie(background, most) = std::pair(colour, count);
  int widest = 0;
  for (const auto& [colour, count] : counts) widest = std::max(widest, std::abs(qGray(colour) - qGray(background)));
  return widest;
}

}  // namespace

class TestWindows : public QObject {
  Q_OBJECT

  EditorFixture f;
  QPalette desktop;
  QFont desktopFont;

  // Opens a window as the user does and returns it.
  QWidget* open(const QString& name) {
    if (name == "Form1") return f.main.get();
    if (name == "Form6") {
      f.main->settingsButton->click();
      return f.shown<SettingsWindow>();
    }
    if (name == "Form5") {
      f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"));
      f.main->handOffMode->setCurrentIndex(2);
      f.main->addSelectedButton->click();
      f.main->handOffButton->click();
      return f.shown<ClipboardNotice>();
    }
    if (name == "Form8") {
      auto* prompt = new PasswordPrompt(f.main->book(), f.main.get());
      f.main->hide();
      prompt->show();
      return prompt;
    }
    if (name == "Form4") {
      QFile csv(f.home->file(QStringLiteral("a.csv")));
      if (!csv.open(QIODevice::WriteOnly) || csv.write("a,b\r\n") < 0) return nullptr;
      csv.close();
      auto* preview = new ImportPreview(f.book(), f.main.get(), f.main.get(), csv.fileName());
      preview->show();
      return preview;
    }
    EntryEditor* editor = f.openNew();
    if (name == "Form9") editor->addGroupButton->click();
    if (name == "Form7") editor->detailSearchButton->click();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
  }
  void makeActive(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
  }

 private slots:
  void initTestCase() {
    desktop = QApplication::palette();
    desktopFont = QApplication::font();
  }
  void init() { f.setUp(); }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<ClipboardNotice*>(w) || qobject_cast<SettingsWindow*>(w) || qobject_cast<PasswordPrompt*>(w) ||
          qobject_cast<ImportPreview*>(w))
        delete w;
    f.tearDown();
    QApplication::setPalette(desktop);
    QApplication::setFont(desktopFont);
  }

  void dialogsOfferNoMinimiseOrMaximise_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("editor") << "Form2" << true;
    QTest::newRow("settings") << "Form6" << true;
    QTest::newRow("association") << "Form7" << true;
    QTest::newRow("add group") << "Form9" << true;
    QTest::newRow("password prompt") << "Form8" << true;
    QTest::newRow("notice: no frame at all") << "Form5" << false;
  }
  void dialogsOfferNoMinimiseOrMaximise() {
    QFETCH(QString, window);
    QFETCH(bool, closeButton);
    QWidget* w = open(window);
    QVERIFY(w);
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    if (closeButton) {
      QCOMPARE(w->windowType(), Qt::Dialog);
      QVERIFY(flags & Qt::WindowCloseButtonHint);
    } else {
      QVERIFY(flags & Qt::FramelessWindowHint);
    }
  }

  void namedForScreenReaders_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");  // empty: the window itself
    QTest::addColumn<QString>("name");     // empty: not asked
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("labelledBy");
    QTest::newRow("main window") << "Form1"
                                 << ""
                                 << "Nubrelo Ver2.00" << QAccessible::Window << "";
    QTest::newRow("editor") << "Form2"
                            << ""
                            << "アドレス追加／編集" << QAccessible::Dialog << "";
    QTest::newRow("settings") << "Form6"
                              << ""
                              << "設定" << QAccessible::Dialog << "";
    QTest::newRow("association") << "Form7"
                                 << ""
                                 << "詳細情報関連付け" << QAccessible::Dialog << "";
    QTest::newRow("add group") << "Form9"
                               << ""
                               << "グループ追加" << QAccessible::Dialog << "";
    QTest::newRow("password prompt") << "Form8"
                                     << ""
                                     << "パスワード" << QAccessible::Dialog << "";
    QTest::newRow("＞＞") << "Form2"
                          << "Command4"
                          << "グループに追加" << QAccessible::Button << "";
    QTest::newRow("＜＜") << "Form2"
                          << "Command5"
                          << "グループから外す" << QAccessible::Button << "";
    QTest::newRow("▲") << "Form6"
                       << "Command1"
                       << "上へ移動" << QAccessible::Button << "";
    QTest::newRow("▼") << "Form6"
                       << "Command2"
                       << "下へ移動" << QAccessible::Button << "";
    // A combo box is named by its caption, not its text, and labelled by it too.
    QTest::newRow("copy destination") << "Form1"
                                      << "Combo3"
                                      << "コピー先" << QAccessible::ComboBox << "コピー先";
    QTest::newRow("separator") << "Form1"
                               << "Combo2"
                               << "区切り記号" << QAccessible::ComboBox << "区切り記号";
    QTest::newRow("group filter") << "Form1"
                                  << "Combo1"
                                  << "グループ指定" << QAccessible::ComboBox << "グループ指定";
  }
  void namedForScreenReaders() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, labelledBy);
    QWidget* w = open(window);
    QVERIFY(w);
    QWidget* target = control.isEmpty() ? w : w->findChild<QWidget*>(control);
    QVERIFY(target);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
    QVERIFY(face);
    if (!name.isEmpty()) QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->role(), role);
    if (labelledBy.isEmpty()) return;
    QStringList labels;
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) labels << label->text(QAccessible::Name);
    QVERIFY2(labels.contains(labelledBy), qPrintable(labels.join(',')));
  }

  // Every fixed background brings its own text colour.
  void fixedBackgroundsReadOnADarkDesktop_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::newRow("local mode") << "Form1"
                                << "Label6";
    QTest::newRow("row count") << "Form1"
                               << "Label1";
    QTest::newRow("selected settings tab") << "Form6"
                                           << "TabStrip1";
    QTest::newRow("white password box") << "Form6"
                                        << "Text3";
    QTest::newRow("notice") << "Form5"
                            << "Label1";
  }
  void fixedBackgroundsReadOnADarkDesktop() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QApplication::setPalette(darkPalette());
    QWidget* w = open(window);
    QVERIFY(w);
    if (auto* settings = qobject_cast<SettingsWindow*>(w)) {
      settings->shareBox->setChecked(true);
      settings->accessPasswordBox->setText(QStringLiteral("abc"));
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWidget* target = w->findChild<QWidget*>(control);
    QVERIFY(target);
    QRect area = target->rect();
    // Inside the frames, whose lines stray anyway.
    if (auto* tabs = qobject_cast<QTabBar*>(target)) area = tabs->tabRect(tabs->currentIndex()).adjusted(2, 2, -2, -2);
    if (qobject_cast<QLineEdit*>(target)) area = area.adjusted(3, 3, -3, -3);
    if (auto* label = qobject_cast<QLabel*>(target)) QVERIFY(!label->text().isEmpty());
    QVERIFY2(contrast(target, area) >= 128, qPrintable(QString::number(contrast(target, area))));
  }

  // The arrows are drawn in the buttons' text colour on a clear ground, whatever the palette.
  void arrowPicturesFollowThePalette() {
    QApplication::setPalette(darkPalette());
    for (QPushButton* arrow :
         {f.main->addAllButton, f.main->addSelectedButton, f.main->removeSelectedButton, f.main->removeAllButton}) {
      const QImage picture = arrow->icon().pixmap(50, 20).toImage();
      QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
      const QRgb ink = arrow->palette().color(QPalette::ButtonText).rgba();
      bool inked = false;
      for (int y = 0; y < picture.height() && !inked; ++y)
        for (int x = 0; x < picture.width() && !inked; ++x) inked = picture.pixel(x, y) == ink;
      QVERIFY2(inked, qPrintable(arrow->objectName()));
    }
  }

  // Escape is the window's cancel: it closes as the close button does, and its opener takes input.
  void escapeCloses_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("opener");
    QTest::newRow("editor") << "Form2"
                            << "Form1";
    QTest::newRow("settings") << "Form6"
                              << "Form1";
    QTest::newRow("association") << "Form7"
                                 << "Form2";
    QTest::newRow("add group") << "Form9"
                               << "Form2";
    QTest::newRow("password prompt: the program ends") << "Form8"
                                                       << "";
  }
  void escapeCloses() {
    QFETCH(QString, window);
    QFETCH(QString, opener);
    QPointer<QWidget> w = open(window);
    QVERIFY(w);
    makeActive(w);
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!w || !w->isVisible());
    if (opener.isEmpty()) {
      QCOMPARE(f.ui->exits, 1);
      return;
    }
    QWidget* openerWindow = opener == "Form1" ? static_cast<QWidget*>(f.main.get()) : f.shown<EntryEditor>();
    QVERIFY(openerWindow);
    QVERIFY(openerWindow->isEnabled());
    QCOMPARE(f.ui->exits, 0);
  }

  // Tab follows each window's layout once round, passing over labels and hidden controls.
  void tabFollowsTheLayout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("page");  // the settings window's tab; -1 elsewhere
    QTest::addColumn<QStringList>("order");
    QTest::newRow("main window") << "Form1" << -1 << QStringList{"Combo1",      "Text1",       "Command1", "Command2",
                                                                 "Command11",   "MSFlexGrid1", "Command7", "Command6",
                                                                 "Command8",    "Command9",    "Combo4",   "Combo2",
                                                                 "MSFlexGrid2", "Combo3",      "Command4", "Command5"};
    QTest::newRow("new entry") << "Form2" << -1
                               << QStringList{"Text1_0",     "Text1_1",  "Text1_2",  "Command1", "Command3",
                                              "MSFlexGrid1", "Command4", "Command5", "Command6", "MSFlexGrid2",
                                              "Command9",    "Command7", "Text2_0",  "Text2_1",  "Text2_2",
                                              "Text2_3",     "Text2_4",  "Text2_5",  "Text2_6",  "Text2_7",
                                              "Text2_8"};
    QTest::newRow("settings, group page")
        << "Form6" << 1 << QStringList{"TabStrip1", "MSFlexGrid1", "Text1",    "Command5", "Command6",
                                       "Command7",  "Command1",    "Command2", "Command3", "Command4"};
    QTest::newRow("association") << "Form7" << -1 << QStringList{"Text1", "Command1", "Command2", "MSFlexGrid1"};
    QTest::newRow("add group") << "Form9" << -1 << QStringList{"Text1", "Command1"};
    QTest::newRow("password prompt") << "Form8" << -1 << QStringList{"Text1", "Command1", "Command2"};
  }
  void tabFollowsTheLayout() {
    QFETCH(QString, window);
    QFETCH(int, page);
    QFETCH(QStringList, order);
    QWidget* w = open(window);
    QVERIFY(w);
    if (page >= 0) w->findChild<QTabBar*>()->setCurrentIndex(page);
    makeActive(w);
    QCOMPARE(tab_walk::walk(w, order.first(), int(order.size())), order + QStringList{order.first()});
  }

  // The user's way of adding an address: name, Tab, address, Enter.
  void enterRegistersTheNewEntry() {
    EntryEditor* editor = f.openNew();
    makeActive(editor);
    editor->entryBoxes[0]->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Yamada"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("y@x.jp"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.row("SELECT 名前,アドレス FROM メール", {}, 2), (QVariantList{"Yamada", "y@x.jp"}));
  }

  // Enter on a focused button presses that button, not the window's default one.
  void enterPressesTheFocusedButton() {
    EntryEditor* editor = f.openNew();
    makeActive(editor);
    editor->addGroupButton->setFocus();
    QTest::keyClick(editor->addGroupButton, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(f.shown<GroupAdd>());
    QCOMPARE(f.count("メール"), 0);
  }

  // With the desktop's font larger than the design's, every caption in it shows whole.
  void largeFontCaptionsFit_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"Form1", "Form2", "Form4", "Form5", "Form6", "Form7", "Form8", "Form9"})
      QTest::newRow(window) << window;
  }
  void largeFontCaptionsFit() {
    QFETCH(QString, window);
    f.tearDown();
    QApplication::setFont(look::font(16));
    f.setUp();
    QWidget* w = open(window);
    QVERIFY(w);
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // A control with a font of its own keeps it; the desktop's font is the application's.
      if (c->testAttribute(Qt::WA_SetFont)) continue;
      const QFontMetrics metrics = c->fontMetrics();
      int needed = 0;
      if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty())
        needed = label->wordWrap() ? 0 : metrics.horizontalAdvance(label->text());
      else if (auto* box = qobject_cast<QCheckBox*>(c))
        needed = box->sizeHint().width();
      else if (auto* button = qobject_cast<QPushButton*>(c))
        needed = button->text().isEmpty() ? 0 : metrics.horizontalAdvance(button->text()) + 4;
      else
        continue;
      QVERIFY2(needed <= c->width(), qPrintable(c->objectName()));
      QVERIFY2(metrics.height() <= c->height(), qPrintable(c->objectName()));
      if (auto* label = qobject_cast<QLabel*>(c); label && label->wordWrap())
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(c->objectName()));
    }
  }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
