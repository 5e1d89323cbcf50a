#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QtTest>
#include <sys/stat.h>

#include "editor/entry_editor.h"
#include "main_window/address_list_model.h"
#include "main_window/clipboard_notice.h"
#include "main_window/main_window.h"
#include "platform/row_list.h"
#include "platform/program_folder.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "book_rows.h"
#include "list_cells.h"
#include "shown_window.h"
#include "test_home.h"
#include "window_fixture.h"

namespace {

// A small book: readings in hiragana, katakana and half-width, groups with a space and a
// shared ending, an apostrophe record, an imported entry, and one address twice.
const Entry kBook[] = {
    {"山田", "yamada@x.jp", "やまだ", "友人/", " "},
    {"ヤマシタ", "yamashita@x.jp", "ﾔﾏｼﾀ", "旧友人/仕事/", " "},
    {"obrien", "ob@x.jp", "オブライエン", "my friends/", "N2"},
    {"阿部", "abe@x.jp", "あべ", " ", nullptr},
    {"阿部二", "ABE@x.jp", "あべに", "仕事/", " "},
};

}  // namespace

class TestMainWindow : public QObject, WindowFixture {
  Q_OBJECT

  MainWindow* form = nullptr;  // main, the window under test

  QStringList names() { return list_cells::column(form->addressList, 0); }
  // Keys reach the window's shortcuts only while it is the active window.
  void showActive() {
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  QStringList selected() { return list_cells::column(form->selectionList, 0); }
  QPoint rowCenter(int row) {
    return form->addressList->visualRect(form->addressList->model()->index(row, 0)).center();
  }
  void clickRow(int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(form->addressList->viewport(), Qt::LeftButton, modifiers, rowCenter(row));
  }
  void choose(const QString& group) {
    form->groupFilter->setCurrentIndex(form->groupFilter->findText(group));
    form->groupChosen();
  }
  void clickHeading(int col) {
    QHeaderView* header = form->addressList->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }
  static QAction* item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
      if (action->text() == text) return action;
    return nullptr;
  }

 private slots:
  void init() {
    makeBook();
    {
      Database db;
      QCOMPARE(db.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
      for (const Entry& e : kBook) insertEntry(db, e);
      for (const char* group : {"友人", "仕事", "my friends"})
        db.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール')"), {QString::fromUtf8(group)});
    }
    QVERIFY(loadMainWindow());
    form = main.get();
  }
  void cleanup() { tearDown(); }

  void listsInReadingOrder() {
    QCOMPARE(names(), QStringList({"阿部", "阿部二", "o'brien", "ヤマシタ", "山田"}));
    QCOMPARE(form->rowCount->text(), QStringLiteral("5件"));
    QCOMPARE(form->groupFilter->count(), 6);
    QCOMPARE(form->groupFilter->itemText(1), QStringLiteral("友人"));
    QCOMPARE(form->groupFilter->itemText(5), QStringLiteral("重複チェック"));
  }

  void filters_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("group by its whole name, not a longer name's end") << "友人"
                                                                      << "" << QStringList{"山田"};
    QTest::newRow("group named with a space") << "my friends"
                                              << "" << QStringList{"o'brien"};
    QTest::newRow("no group leaves out names with a space") << "未グループ"
                                                            << "" << QStringList{"阿部"};
    QTest::newRow("duplicates ignore letter case") << "重複チェック"
                                                   << "" << QStringList{"阿部", "阿部二"};
    QTest::newRow("search ignores kana type and width") << ""
                                                        << "やま" << QStringList{"ヤマシタ", "山田"};
    QTest::newRow("search ignores spaces") << ""
                                           << "や　ま" << QStringList{"ヤマシタ", "山田"};
    QTest::newRow("search as a pattern") << ""
                                         << "a?e@" << QStringList{"阿部", "阿部二"};
    QTest::newRow("search with an apostrophe finds nothing") << ""
                                                             << "'; DROP TABLE メール; --" << QStringList();
  }
  void filters() {
    QFETCH(QString, group);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    if (search.isEmpty()) {
      choose(group);
    } else {
      form->searchBox->setText(search);
      QTest::keyClick(form->searchBox, Qt::Key_Return);
    }
    QCOMPARE(names(), expected);
    QCOMPARE(form->rowCount->text(), QStringLiteral("%1件").arg(expected.size()));
  }

  void groupAndSearchResetEachOther() {
    form->searchBox->setText(QStringLiteral("abe"));
    choose(QStringLiteral("仕事"));
    QVERIFY(form->searchBox->text().isEmpty());
    QCOMPARE(names(), QStringList({"阿部二", "ヤマシタ"}));
    form->searchBox->setText(QStringLiteral("yama"));
    form->searchButton->click();
    QCOMPARE(form->groupFilter->currentIndex(), 0);
    QCOMPARE(names(), QStringList({"ヤマシタ", "山田"}));
    QCOMPARE(form->searchBox->text(), QStringLiteral("yama"));
  }

  // Typing searches once it pauses, without 検索; a group chosen meanwhile is not undone by it.
  void searchFollowsTyping() {
    choose(QStringLiteral("仕事"));
    QTest::keyClicks(form->searchBox, QStringLiteral("ya ma"));
    QTRY_COMPARE(names(), QStringList({"ヤマシタ", "山田"}));
    QCOMPARE(form->groupFilter->currentIndex(), 0);
    for (int typed = 0; typed < 5; ++typed) QTest::keyClick(form->searchBox, Qt::Key_Backspace);
    QTRY_COMPARE(names().size(), 5);

    QTest::keyClicks(form->searchBox, QStringLiteral("abe"));
    choose(QStringLiteral("仕事"));
    QTest::qWait(MainWindow::kSearchPauseMs * 3);
    QCOMPARE(form->groupFilter->currentText(), QStringLiteral("仕事"));
    QCOMPARE(names(), QStringList({"阿部二", "ヤマシタ"}));
  }

  // The names stay in sight: neither grid scrolls sideways, after a click or after 編集.
  void listsNeverScrollSideways() {
    form->addAllButton->click();  // every entry in the selection
    form->removeAllButton->click();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    list_cells::select(form->addressList, 1);
    form->editButton->click();
    EntryEditor* editor = shown<EntryEditor>();
    QVERIFY(editor);
    editor->close();
    const QRect cell = form->addressList->visualRect(form->addressList->model()->index(2, 1));
    QTest::mouseClick(form->addressList->viewport(), Qt::LeftButton, {}, cell.center());
    form->addSelectedButton->click();
    for (RowList* grid : {form->addressList, form->selectionList}) {
      QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
      QCOMPARE(grid->horizontalScrollBar()->value(), 0);
    }
  }

  // "名前付コピー" shows whole beside its box in the designed 1335 × 255 twips.
  void copyWithNamesCaptionFits() {
    QCheckBox* box = form->withNamesBox;
    QCOMPARE(box->size(), QSize(89, 17));
    const QStyle* style = box->style();
    const int needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                       style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                       box->fontMetrics().horizontalAdvance(box->text());
    QVERIFY2(needed <= box->width(), qPrintable(QString::number(needed)));
    QVERIFY(box->sizeHint().width() <= box->width());
  }

  // The keys do what the buttons beside the lists do, each only where it belongs.
  void keysMoveEntriesAcross() {
    showActive();
    form->addressList->setFocus();
    list_cells::select(form->addressList, 0, 1);
    QTest::keyClick(form->addressList, Qt::Key_Return);
    QCOMPARE(selected(), QStringList({"阿部", "阿部二"}));
    // The list keeps the focus, so Enter goes on adding.
    QVERIFY(form->addressList->hasFocus());
    QTest::keyClick(form->addressList, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(selected(), QStringList({"阿部", "阿部二", "o'brien"}));
    QTest::keyClick(form->addressList, Qt::Key_Delete);
    QCOMPARE(selected().size(), 3);

    form->selectionList->setFocus();
    list_cells::select(form->selectionList, 1);
    QTest::keyClick(form->selectionList, Qt::Key_Delete);
    QCOMPARE(selected(), QStringList({"阿部", "o'brien"}));
    QVERIFY(form->selectionList->hasFocus());
    QTest::keyClick(form->selectionList, Qt::Key_Return);
    QCOMPARE(selected().size(), 2);
  }

  void keysOpenTheEditor_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
  }
  void keysOpenTheEditor() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    showActive();
    form->selectAddressRow(2);
    form->addressList->setFocus();
    QTest::keyClick(form->addressList, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    EntryEditor* editor = shown<EntryEditor>();
    QVERIFY(editor);
    QCOMPARE(editor->entryBoxes[0]->text(), QStringLiteral("o'brien"));
    QVERIFY(!form->isEnabled());
    QVERIFY(selected().isEmpty());
    editor->close();
  }

  void ctrlFGoesToTheSearchBox() {
    showActive();
    form->searchBox->setText(QStringLiteral("yama"));
    form->addressList->setFocus();
    QTest::keyClick(form->addressList, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(form->searchBox->hasFocus());
    QCOMPARE(form->searchBox->selectedText(), QStringLiteral("yama"));
  }

  void selectionMovesEntriesAcross() {
    // Rows 3 up to 1, selected upwards, go in top to bottom.
    list_cells::select(form->addressList, 2, 0);
    form->addSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "阿部二", "o'brien"}));
    QCOMPARE(names(), QStringList({"ヤマシタ", "山田"}));
    QCOMPARE(form->nextSelectionPosition_, 3);

    list_cells::select(form->selectionList, 1);
    form->removeSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "o'brien"}));
    form->addAllButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "o'brien", "阿部二", "ヤマシタ", "山田"}));
    QCOMPARE(names(), QStringList());
    QCOMPARE(form->rowCount->text(), QStringLiteral("0件"));
    QCOMPARE(form->nextSelectionPosition_, 6);

    // The blank row of an empty list adds nothing.
    form->addSelectedButton->click();
    QCOMPARE(form->nextSelectionPosition_, 6);
    form->removeAllButton->click();
    QCOMPARE(selected(), QStringList());
    QCOMPARE(names().size(), 5);
  }

  void duplicateAddedTwiceGoesAtOnce() {
    choose(QStringLiteral("重複チェック"));
    form->addSelectedButton->click();
    choose(QStringLiteral("重複チェック"));
    form->addSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "阿部"}));
    list_cells::select(form->selectionList, 0);
    form->removeSelectedButton->click();
    QCOMPARE(selected(), QStringList());
  }

  void copyRefusesWhatCannotBeSent() {
    form->handOffButton->click();
    QCOMPARE(ui->told.takeLast(), QStringLiteral("メールアドレスが設定されていません。\n設定してください。"));
    form->addAllButton->click();
    form->separatorChoice->setEditText(QStringLiteral(" "));
    form->handOffButton->click();
    QCOMPARE(ui->told.takeLast(),
             QStringLiteral("メールアドレスが複数設定されています。\n区切り記号を入力してください"));
    QCOMPARE(selected().size(), 5);
  }

  // Whatever another user planted under the page's name is replaced, never written through or
  // read: the link followed is the one built from the selection.
  void plantedPageIsReplaced_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to another file") << "link";
    QTest::newRow("pipe") << "fifo";
  }
  void plantedPageIsReplaced() {
    QFETCH(QString, planted);
    const QString page = program_folder::handOffPage();
    const QString victim = program_folder::path() + QStringLiteral("/victim");
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("precious");
    v.close();
    if (planted == "link")
      QVERIFY(QFile::link(victim, page));
    else
      QCOMPARE(::mkfifo(QFile::encodeName(page).constData(), 0666), 0);
    list_cells::select(form->addressList, 0);
    form->addSelectedButton->click();
    form->handOffButton->click();
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
    QVERIFY(QFileInfo(page).isFile() && !QFileInfo(page).isSymLink());
    QCOMPARE(QFileInfo(page).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QCOMPARE(ui->links.size(), 1);
    QVERIFY(ui->links[0].startsWith(QStringLiteral("MAILTO:")));
  }

  void onlyMailtoLinksReachTheDesktop_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("handed");
    QTest::newRow("page's own") << "MAILTO:a@x.jp;b@x.jp" << true;
    QTest::newRow("lower case") << "mailto:a@x.jp" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("web") << "https://example.com/" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "a@x.jp" << false;
  }
  void onlyMailtoLinksReachTheDesktop() {
    QFETCH(QString, link);
    QFETCH(bool, handed);
    QCOMPARE(seams::isMailtoLink(link), handed);
  }

  void newMessageWritesThePage() {
    list_cells::select(form->addressList, 2, 1);
    form->addSelectedButton->click();
    form->separatorChoice->setEditText(QStringLiteral(";"));
    form->handOffButton->click();
    QCOMPARE(ui->navigated, QStringList{program_folder::handOffPage()});
    QCOMPARE(ui->links, QStringList{QStringLiteral("MAILTO:ABE@x.jp;ob@x.jp")});
    const QByteArray page = fileBytes(program_folder::handOffPage());
    QVERIFY(page.endsWith("<BODY OnLoad='opend()'>\r\n"));
    QVERIFY(
        page.contains(text_codec::encodeCp932(QStringLiteral("  location.href = \"MAILTO:ABE@x.jp;ob@x.jp\" ;\r\n"))));
    QCOMPARE(page.count("\r\n"), 8);
    QCOMPARE(selected(), QStringList());
  }

  // The field chosen outlives a restart, and a new message puts the addresses in it.
  void newMessageFieldIsRemembered() {
    QCOMPARE(form->newMessageField->currentText(), QStringLiteral("宛先"));
    form->newMessageField->setCurrentIndex(form->newMessageField->findText(QStringLiteral("BCC")));
    form->close();
    QVERIFY(loadMainWindow());
    form = main.get();
    QCOMPARE(form->newMessageField->currentText(), QStringLiteral("BCC"));
    list_cells::select(form->addressList, 2, 1);
    form->addSelectedButton->click();
    form->separatorChoice->setEditText(QStringLiteral(";"));
    form->handOffButton->click();
    QCOMPARE(ui->links, QStringList{QStringLiteral("MAILTO:?bcc=ABE@x.jp,ob@x.jp")});
    QVERIFY(fileBytes(program_folder::handOffPage()).contains("\"MAILTO:?bcc=ABE@x.jp,ob@x.jp\""));
  }

  void clipboardWithNamesAndNotice() {
    form->handOffMode->setCurrentIndex(2);
    form->withNamesBox->setChecked(true);
    form->separatorChoice->setEditText(QStringLiteral(","));
    list_cells::select(form->addressList, 2, 3);
    form->addSelectedButton->click();
    form->handOffButton->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("o'brien <ob@x.jp> ,ヤマシタ <yamashita@x.jp> "));
    QVERIFY(!form->isEnabled());
    // The notice's tick while a dialog of ours is open is not lost, only put off.
    ui->whileOpen = [this] {
      QTest::qWait(1500);
      QVERIFY(!form->isEnabled());
    };
    seams::messages().tell(nullptr, QStringLiteral("…"));
    QTRY_VERIFY_WITH_TIMEOUT(form->isEnabled(), 3000);
  }

  // The selection list and the hand-off take the entries as the book has them now, also after
  // another program renamed or deleted one of them.
  void selectionFollowsAnotherProgram_data() {
    QTest::addColumn<bool>("listShownAgain");
    QTest::newRow("before the list is read again") << false;
    QTest::newRow("after it") << true;
  }
  void selectionFollowsAnotherProgram() {
    QFETCH(bool, listShownAgain);
    list_cells::select(form->addressList, 0, 1);
    form->addSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "阿部二"}));
    {
      Database other;
      QCOMPARE(other.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
      other.execute(QStringLiteral("UPDATE メール SET 名前 = '阿部一', アドレス = 'abe1@x.jp' WHERE 名前 = '阿部'"));
      other.execute(QStringLiteral("DELETE FROM メール WHERE 名前 = '阿部二'"));
    }
    if (listShownAgain) form->showAddresses();
    form->showSelection();
    QCOMPARE(selected(), QStringList({"阿部一"}));
    form->handOffMode->setCurrentIndex(2);
    form->handOffButton->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abe1@x.jp"));
    delete shown<ClipboardNotice>();
  }

  void openMessageGetsOnePaste() {
    form->handOffMode->setCurrentIndex(1);
    form->withNamesBox->setChecked(true);  // disabled in this mode: no names
    form->addSelectedButton->click();
    form->handOffButton->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abe@x.jp"));
    QCOMPARE(ui->pastes, 1);
    QVERIFY(form->isVisible());
    // A paste that could not be sent: no error, the notice tells the user to paste.
    ui->hasDisplay = false;
    form->addSelectedButton->click();
    form->handOffButton->click();
    QVERIFY(ui->told.isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abe@x.jp"));
    QVERIFY(!form->isEnabled());
    ClipboardNotice* notice = shown<ClipboardNotice>();
    QVERIFY(notice);
    QVERIFY(notice->findChild<QLabel*>()->text().contains(QStringLiteral("Ctrl+V")));
    delete notice;
  }

  // Rows picked with the mouse, a click and a Shift+click in either order, go across as one block.
  void clickedRowsMoveAcross_data() {
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("shiftClicked");
    QTest::newRow("downwards") << 1 << 3;
    QTest::newRow("upwards") << 3 << 1;
  }
  void clickedRowsMoveAcross() {
    QFETCH(int, clicked);
    QFETCH(int, shiftClicked);
    showActive();
    clickRow(clicked, {});
    clickRow(shiftClicked, Qt::ShiftModifier);
    form->addSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部二", "o'brien", "ヤマシタ"}));
    QCOMPARE(names(), QStringList({"阿部", "山田"}));
  }

  // Ctrl+click picks rows apart; ▶ moves exactly those, and they stay highlighted where they went.
  void ctrlClickedRowsMoveAcross() {
    showActive();
    clickRow(0, {});
    clickRow(2, Qt::ControlModifier);
    form->addSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "o'brien"}));
    QCOMPARE(names(), QStringList({"阿部二", "ヤマシタ", "山田"}));
    QCOMPARE(form->selectionList->selectedRows(), std::vector<int>({0, 1}));
    QCOMPARE(form->addressList->selectedRows(), std::vector<int>{0});

    // Ctrl+click takes a row out again; Ctrl+A picks the whole selection, ◀ sends it back.
    clickRow(0, {});
    clickRow(2, Qt::ControlModifier);
    clickRow(0, Qt::ControlModifier);
    form->addSelectedButton->click();
    QCOMPARE(selected(), QStringList({"阿部", "o'brien", "山田"}));
    form->selectionList->setFocus();
    QTest::keyClick(form->selectionList, Qt::Key_A, Qt::ControlModifier);
    form->removeSelectedButton->click();
    QCOMPARE(selected(), QStringList());
    QCOMPARE(form->addressList->selectedRows(), std::vector<int>({0, 2, 4}));
  }

  void shiftArrowPicksRows() {
    showActive();
    clickRow(1, {});
    QTest::keyClick(form->addressList, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(form->addressList, Qt::Key_Return);
    QCOMPARE(selected(), QStringList({"阿部二", "o'brien"}));
  }

  // A click on a heading sorts by it, a second reverses; alike keys stay in reading order, the
  // picked rows stay picked, and the order outlives a search.
  void headingSortsTheList_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("名前") << int(AddressListModel::kName) << 1
                          << QStringList{"阿部", "阿部二", "o'brien", "ヤマシタ", "山田"};
    QTest::newRow("名前 reversed") << int(AddressListModel::kName) << 2
                                   << QStringList{"山田", "ヤマシタ", "o'brien", "阿部二", "阿部"};
    QTest::newRow("アドレス, letter case folded")
        << int(AddressListModel::kAddress) << 1 << QStringList{"阿部", "阿部二", "o'brien", "山田", "ヤマシタ"};
    QTest::newRow("アドレス reversed") << int(AddressListModel::kAddress) << 2
                                       << QStringList{"ヤマシタ", "山田", "o'brien", "阿部", "阿部二"};
    QTest::newRow("ID as a number") << int(AddressListModel::kId) << 1
                                    << QStringList{"ヤマシタ", "o'brien", "阿部", "阿部二", "山田"};
    QTest::newRow("ID reversed") << int(AddressListModel::kId) << 2
                                 << QStringList{"山田", "阿部二", "阿部", "o'brien", "ヤマシタ"};
  }
  void headingSortsTheList() {
    QFETCH(int, col);
    QFETCH(int, clicks);
    QFETCH(QStringList, expected);
    // ID 10 sorts after 2 to 5 as a number, before them as a text.
    form->book().execute(QStringLiteral("UPDATE メール SET ID = 10 WHERE 名前 = '山田'"));
    form->showAddresses();
    showActive();
    // The picked rows follow their entries.
    for (const char* name : {"阿部", "山田"})
      form->addressList->selectionModel()->select(
          form->addressList->model()->index(int(names().indexOf(QString::fromUtf8(name))), 0),
          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int click = 0; click < clicks; ++click) clickHeading(col);
    QCOMPARE(names(), expected);
    QStringList picked;
    for (const QModelIndex& index : form->addressList->selectionModel()->selectedRows(0))
      picked << index.data().toString();
    picked.sort();
    QCOMPARE(picked, (QStringList{"山田", "阿部"}));
    form->searchBox->setFocus();
    form->searchBox->setText(QStringLiteral("やま"));
    QTest::keyClick(form->searchBox, Qt::Key_Return);
    expected.removeIf([](const QString& name) { return name != "山田" && name != "ヤマシタ"; });
    QCOMPARE(names(), expected);
    QCOMPARE(form->addressList->horizontalHeader()->sortIndicatorSection(), col);
  }

  void menuCopiesAndMailsThePicked() {
    form->separatorChoice->setEditText(QStringLiteral(";"));
    list_cells::select(form->addressList, 1, 2);
    std::unique_ptr<QMenu> menu(form->addressMenu());
    item(menu.get(), QStringLiteral("アドレスをコピー"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ABE@x.jp;ob@x.jp"));
    item(menu.get(), QStringLiteral("この人にメール"))->trigger();
    QCOMPARE(ui->links, QStringList{QStringLiteral("MAILTO:ABE@x.jp;ob@x.jp")});
    item(menu.get(), QStringLiteral("選択アドレスに追加"))->trigger();
    QCOMPARE(selected(), QStringList({"阿部二", "o'brien"}));

    list_cells::select(form->selectionList, 1);
    menu.reset(form->selectionMenu());
    item(menu.get(), QStringLiteral("アドレスをコピー"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ob@x.jp"));
    item(menu.get(), QStringLiteral("選択から外す"))->trigger();
    QCOMPARE(selected(), QStringList({"阿部二"}));
  }

  void menuDeleteAsksFirst() {
    list_cells::select(form->addressList, 2);
    std::unique_ptr<QMenu> menu(form->addressMenu());
    ui->answers = {false};
    item(menu.get(), QStringLiteral("削除"))->trigger();
    QCOMPARE(ui->told.takeLast(), QStringLiteral("o'brien <ob@x.jp>\nデータを１件削除します。よろしいですか。"));
    QCOMPARE(names().size(), 5);

    list_cells::select(form->addressList, 0, 2);
    menu.reset(form->addressMenu());
    ui->answers = {true};
    item(menu.get(), QStringLiteral("削除"))->trigger();
    QCOMPARE(ui->told.takeLast(), QStringLiteral("データを３件削除します。よろしいですか。"));
    QCOMPARE(names(), QStringList({"ヤマシタ", "山田"}));
    QCOMPARE(query(form->book(), QStringLiteral("SELECT count(*) FROM メール")), QStringList{"2"});
    // The three go as one step, and come back as one.
    item(menu.get(), QStringLiteral("元に戻す"))->trigger();
    QCOMPARE(names(), QStringList({"阿部", "阿部二", "o'brien", "ヤマシタ", "山田"}));
  }

  // Items that cannot apply are off: nothing picked in an empty list, no change to a read-only book.
  void menuItemsThatCannotApplyAreOff_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("writable") << false << false
                              << QStringList{
                                     "新規",           "編集",     "削除",    "選択アドレスに追加", "アドレスをコピー",
                                     "この人にメール", "元に戻す", "やり直す"};
    QTest::newRow("read-only") << true << false
                               << QStringList{"編集", "選択アドレスに追加", "アドレスをコピー", "この人にメール"};
    QTest::newRow("empty list") << false << true << QStringList{"新規", "元に戻す", "やり直す"};
  }
  void menuItemsThatCannotApplyAreOff() {
    QFETCH(bool, readOnly);
    QFETCH(bool, empty);
    QFETCH(QStringList, enabled);
    if (readOnly) {
      form->access_ = BookAccess::ReadOnly;
      form->newButton->setEnabled(false);
    }
    if (empty) form->addAllButton->click();
    std::unique_ptr<QMenu> menu(form->addressMenu());
    QStringList on;
    for (const QAction* action : menu->actions())
      if (action->isEnabled()) on << action->text();
    QCOMPARE(on, enabled);
  }

  void doubleClickedRowSendsItsAddress() {
    showActive();
    // As a user's double-click reaches the list: a click, then a press reported as a double-click.
    clickRow(2, {});
    QTest::mouseDClick(form->addressList->viewport(), Qt::LeftButton, {}, rowCenter(2));
    QCOMPARE(ui->links, QStringList{QStringLiteral("MAILTO:ob@x.jp")});
  }

  // A sort proxy on the list's model orders by the sort role as the list itself is ordered.
  void sortRoleKeepsTheReadingOrder() {
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(form->addressList->model());
    sorted.setSortRole(AddressListModel::kSortRole);
    sorted.sort(AddressListModel::kName, Qt::DescendingOrder);
    QStringList reversed;
    for (int row = sorted.rowCount() - 1; row >= 0; --row) reversed << sorted.index(row, 0).data().toString();
    QCOMPARE(reversed, names());
  }

  void doubleClickSendsOneAddress() {
    choose(QStringLiteral("my friends"));
    list_cells::select(form->addressList, 0);
    form->addressDoubleClicked();
    QVERIFY(fileBytes(program_folder::handOffPage()).contains("\"MAILTO:ob@x.jp\""));
    form->addAllButton->click();
    form->addressDoubleClicked();
    QVERIFY(fileBytes(program_folder::handOffPage()).contains("\"MAILTO:\" ;"));
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
