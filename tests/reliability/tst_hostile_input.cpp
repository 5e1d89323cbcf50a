// Hostile texts through every place a user or a file puts text: each is stored and shown back
// exactly, or refused with the program's own message; no statement fails, and the book stays
// sound after every one.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "book_rows.h"
#include "csv_import/import_preview.h"
#include "editor/clipboard_split.h"
#include "editor/editor_fixture.h"
#include "formats/csv_text.h"
#include "platform/jet_like.h"
#include "platform/secrets.h"
#include "platform/text_codec.h"
#include "settings_window/settings_window.h"
#include "startup/password_prompt.h"
#include "store/presented_passwords.h"
#include "store/settings.h"

namespace {

const QString kNoGroupName = QStringLiteral("グループ名が未入力です。");
const QString kSlashInGroup = QStringLiteral("グループ名に'/'は入力できません。");
const QString kGroupExists = QStringLiteral("グループ名は、既に登録済みです。");
const QString kQuoteRefused = QStringLiteral("名前、アドレス、ふりがなに「\"」は入力できません。");
const QString kDetailRefused =
    QStringLiteral("詳細情報に入力不可文字「'」or「\"」が入力されています。全角文字等に変換ください。");
const QString kNoAddress = QStringLiteral("アドレスが入力されていません。");
const QString kSharedPathWrong = QStringLiteral("共有パス名に誤りがあるため、共有データにアクセスできませんでした。");
const QString kStoredMark = QStringLiteral("********");
const QString kOld = QStringLiteral("old");

void hostileTexts() {
  QTest::addColumn<QString>("text");
  const QChar high(0xD83D), low(0xDE00);
  const std::pair<const char*, QString> rows[] = {
      {"apostrophes", QStringLiteral("O'Neil's 'x'")},
      {"double quotes", QStringLiteral("say \"hi\"")},
      {"SQL fragment", QStringLiteral("'; DROP TABLE メール; --")},
      {"percent", QStringLiteral("100%")},
      {"underscore", QStringLiteral("a_b")},
      {"star", QStringLiteral("*")},
      {"question mark", QStringLiteral("?")},
      {"hash", QStringLiteral("#")},
      {"open bracket", QStringLiteral("[")},
      {"close bracket", QStringLiteral("]")},
      {"bracket set", QStringLiteral("[a-z]")},
      {"backslash", QStringLiteral("C:\\メール\\")},
      {"slash", QStringLiteral("a/b")},
      {"comma", QStringLiteral("a,b")},
      {"CR LF inside", QStringLiteral("上\r\n下")},
      {"LF inside", QStringLiteral("a\nb")},
      {"CR inside", QStringLiteral("a\rb")},
      {"100,000 characters", QStringLiteral("長a").repeated(50000)},
      {"unpaired high surrogate", QStringLiteral("a") + high + QStringLiteral("b")},
      {"unpaired low surrogate", low + QStringLiteral("b")},
      {"emoji", QStringLiteral("😀👨‍👩‍👧")},
      {"combining marks", QStringLiteral("か\u3099e\u0301")},
      {"full-width forms", QStringLiteral("ＡＢＣ＠ｘ．ｊｐ")},
      {"half-width forms", QStringLiteral("ｶﾞｯｺｳ")},
      {"right-to-left marks", QStringLiteral("\u200Fabc\u202Edef\u202C\u200E")},
      {"empty", QString()},
      {"one space", QStringLiteral(" ")},
      {"only spaces", QStringLiteral("   ")},
      {"stored-password mark", kStoredMark},
      {"NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
      {"tab", QStringLiteral("a\tb")},
  };
  for (const auto& [name, text] : rows) QTest::newRow(name) << text;
}

// What UTF-8 makes of a text: an unpaired surrogate has no form there.
QString throughUtf8(const QString& text) { return QString::fromUtf8(text.toUtf8()); }

// The editor stores an empty box as " " and shows " " as an empty box.
QString shownBack(const QString& text) { return text == QLatin1String(" ") ? QString() : text; }

// The search and the group filter: pattern characters keep their meaning.
// As the main window's search matches: spaces ignored.
bool anyMatches(const QString& pattern, const QStringList& fields) {
  const jet::Pattern compiled(pattern, jet::Spaces::Ignored);
  for (const QString& field : fields)
    if (compiled.matches(field)) return true;
  return false;
}

QStringList items(QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

// How the tries ended, for the summary.
enum Outcome { kExact, kRefused, kDocumented, kHandled };
struct Tally {
  QSet<QString> texts, inputs;
  int counts[4] = {};
  int tries = 0;
} tally;

void record(const QString& input, Outcome outcome, int boxes = 1) {
  tally.texts << QString::fromLatin1(QTest::currentDataTag());
  for (int i = 0; i < boxes; ++i) tally.inputs << input + QString::number(i);
  tally.counts[outcome] += boxes;
  tally.tries += boxes;
}

// The CSV line of a text in each of its first four cells, as the file holds it afterwards:
// CP932 when every character has a code, else UTF-8, which has no form for an unpaired surrogate.
QString writeCsv(const QString& path, const QString& text) {
  const QString line = QStringList(4, text).join(u',') + QStringLiteral("\r\n");
  const std::optional<QByteArray> cp932 = text_codec::toCp932(line);
  const QByteArray bytes = cp932 ? *cp932 : line.toUtf8();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
  return cp932 ? text_codec::decodeCp932(bytes) : QString::fromUtf8(bytes);
}

}  // namespace

class TestHostileInput : public QObject {
  Q_OBJECT

  EditorFixture f;
  QString oldHash;  // of kOld, made once: hashing is slow on purpose

  EntryEditor* registerNew(const std::function<void(EntryEditor*)>& fill) {
    EntryEditor* editor = f.openNew();
    if (editor) {
      fill(editor);
      editor->registerButton->click();
    }
    return editor;
  }
  QString newestEntry() { return f.row("SELECT MAX(ID) FROM メール", {}, 1).value(0).toString(); }
  SettingsWindow* openSettings() {
    f.main->settingsButton->click();
    return f.shown<SettingsWindow>();
  }

 private slots:
  void initTestCase() { oldHash = secrets::hashPassword(kOld); }
  void init() { f.setUp(); }
  // Every try ends with a sound book and no message but the ones the test took as expected.
  void cleanup() {
    const QString integrity = f.book().isOpen()
                                  ? f.book().openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0)
                                  : QStringLiteral("closed");
    const QStringList told = f.ui->told;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<ImportPreview*>(w) || qobject_cast<SettingsWindow*>(w) || qobject_cast<PasswordPrompt*>(w))
        delete w;
    f.tearDown();
    QCOMPARE(integrity, QStringLiteral("ok"));
    QCOMPARE(told, QStringList());
  }
  void cleanupTestCase() {
    qInfo().noquote() << QStringLiteral(
                             "hostile input: %1 texts × %2 inputs = %3 tries; %4 stored and shown back exactly, "
                             "%5 refused by message, %6 kept or ignored as documented, %7 searched, pasted or "
                             "handed off without storing")
                             .arg(tally.texts.size())
                             .arg(tally.inputs.size())
                             .arg(tally.tries)
                             .arg(tally.counts[kExact])
                             .arg(tally.counts[kRefused])
                             .arg(tally.counts[kDocumented])
                             .arg(tally.counts[kHandled]);
  }

  void search_data() { hostileTexts(); }
  void search() {
    QFETCH(QString, text);
    const QStringList hostile = {text, QStringLiteral("s@x.jp"), QStringLiteral(" ")};
    const QStringList plain = {QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral("やまだ")};
    // Stored as an import stores it: no apostrophe record, so the text is shown as it is.
    for (const QStringList& e : {hostile, plain})
      f.run("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES (?,?,?,' ')", {e[0], e[1], e[2]});
    f.main->searchBox->setText(text);
    f.main->searchButton->click();
    const QString pattern = QLatin1Char('*') + text + QLatin1Char('*');
    const QStringList listed = list_cells::column(f.main->addressList, 0);
    QCOMPARE(listed.contains(text), text.isEmpty() || anyMatches(pattern, hostile));
    QCOMPARE(listed.contains(plain[0]), text.isEmpty() || anyMatches(pattern, plain));
    record(QStringLiteral("search"), kHandled);
  }

  // The add-group window: refused by its own messages, or stored, listed and usable as typed.
  void addGroupWindow_data() { hostileTexts(); }
  void addGroupWindow() {
    QFETCH(QString, text);
    EntryEditor* editor = f.openNew();
    QVERIFY(editor);
    const auto add = [&] {
      editor->addGroupButton->click();
      GroupAdd* adder = f.shown<GroupAdd>();
      QVERIFY(adder);
      adder->nameBox->setText(text);
      adder->addButton->click();
    };
    add();
    const QStringList before = {QStringLiteral("友人"), QStringLiteral("仕事"), QStringLiteral("家族")};
    if (text.isEmpty() || text.contains(u'/')) {
      QCOMPARE(f.ui->told.takeFirst(), text.isEmpty() ? kNoGroupName : kSlashInGroup);
      QCOMPARE(storedGroups(f.book()), before);
      record(QStringLiteral("add-group window"), kRefused);
      return;
    }
    QCOMPARE(storedGroups(f.book()), before + QStringList{text});
    QCOMPARE(f.listed(editor->allGroups), before + QStringList{text});
    add();
    QCOMPARE(f.ui->told.takeFirst(), kGroupExists);
    f.shown<GroupAdd>()->close();

    f.assign(editor, text);
    editor->entryBoxes[1]->setText(QStringLiteral("g@x.jp"));
    editor->registerButton->click();
    const QString key = f.entry(newestEntry()).value(3).toString();
    QCOMPARE(key, text + QLatin1Char('/'));
    QCOMPARE(f.listed(f.openEdit(newestEntry())->entryGroups), QStringList{text});
    f.shown<EntryEditor>()->close();
    // The main window's group filter finds its members by the whole name, whatever it holds.
    f.main->groupFilter->setCurrentIndex(f.main->groupFilter->findText(text));
    QCOMPARE(f.main->groupFilter->currentText(), text);
    f.main->groupChosen();
    QCOMPARE(list_cells::text(f.main->addressList, 0, 1), QStringLiteral("g@x.jp"));
    record(QStringLiteral("add-group window"), kExact);
  }

  void settingsAdd_data() { hostileTexts(); }
  void settingsAdd() {
    QFETCH(QString, text);
    SettingsWindow* form = openSettings();
    QVERIFY(form);
    form->groupNameBox->setText(text);
    form->addGroupButton->click();
    form->okButton->click();
    const QStringList before = {QStringLiteral("友人"), QStringLiteral("仕事"), QStringLiteral("家族")};
    if (text.isEmpty()) {
      QCOMPARE(storedGroups(f.book()), before);
      record(QStringLiteral("settings add"), kDocumented);
      return;
    }
    QCOMPARE(storedGroups(f.book()), before + QStringList{text});
    QVERIFY(items(f.main->groupFilter).contains(text));
    record(QStringLiteral("settings add"), kExact);
  }

  void settingsRename_data() { hostileTexts(); }
  void settingsRename() {
    QFETCH(QString, text);
    const QString id = f.addEntry(QStringLiteral("k"), QStringLiteral("k@x.jp"), QStringLiteral("友人/仕事/"));
    SettingsWindow* form = openSettings();
    QVERIFY(form);
    form->selectGroupRow(0);
    form->groupNameBox->setText(text);
    f.ui->answers = {true};
    form->renameGroupButton->click();
    form->okButton->click();
    if (text.isEmpty()) {
      QCOMPARE(f.entry(id).value(3), QVariant(QStringLiteral("友人/仕事/")));
      record(QStringLiteral("settings rename"), kDocumented);
      return;
    }
    QCOMPARE(f.ui->told.takeFirst(), QStringLiteral("'友人'→'%1'に変更します。よろしいですか。").arg(text));
    QCOMPARE(storedGroups(f.book()), QStringList({text, QStringLiteral("仕事"), QStringLiteral("家族")}));
    QCOMPARE(f.entry(id).value(3), QVariant(text + QStringLiteral("/仕事/")));
    QVERIFY(items(f.main->groupFilter).contains(text));
    record(QStringLiteral("settings rename"), kExact);
  }

  // The separator is stored when the main window closes and shown again by the next load.
  void separator_data() { hostileTexts(); }
  void separator() {
    QFETCH(QString, text);
    f.main->separatorChoice->setEditText(text);
    f.main->close();
    f.main = std::make_unique<MainWindow>();
    QVERIFY(f.main->load());
    QCOMPARE(settings::read(f.book(), settings::kSeparator), std::optional<QString>(text));
    QCOMPARE(f.main->separatorChoice->currentText(), text);
    record(QStringLiteral("separator"), kExact);
  }

  // The five password boxes and the shared path, each holding a stored value before.
  void passwordsAndSharedPath_data() { hostileTexts(); }
  void passwordsAndSharedPath() {
    QFETCH(QString, text);
    const QString demanded[] = {settings::kStartPassword, settings::kAccessPassword, settings::kUpdatePassword};
    const QString presented[] = {settings::kSharedAccessPassword, settings::kSharedUpdatePassword};
    for (const QString& code : demanded) settings::insert(f.book(), code, oldHash);
    for (const QString& code : presented) settings::insert(f.book(), code, presented_passwords::sealed(kOld));
    settings::insert(f.book(), settings::kSharedPath, QStringLiteral("/nowhere/old.mdb"));
    SettingsWindow* form = openSettings();
    QVERIFY(form);
    QVERIFY(form->shareBox->isChecked() && form->useSharedBox->isChecked());
    for (QLineEdit* box : {form->startPasswordBox, form->accessPasswordBox, form->updatePasswordBox,
                           form->presentedAccessBox, form->presentedUpdateBox, form->sharedPathBox})
      box->setText(text);
    form->okButton->click();
    // "Ｏ Ｋ" with sharing on loads again: the start-up password is asked, and the shared book
    // tried, which is not there.
    QCOMPARE(f.ui->told.takeFirst(), kSharedPathWrong);
    if (!text.isEmpty()) {
      PasswordPrompt* prompt = f.shown<PasswordPrompt>();
      QVERIFY(prompt);
      prompt->passwordBox->setText(text == kStoredMark ? kOld : text);
      prompt->okButton->click();
      QVERIFY(f.main->isVisible());
    }

    const Outcome outcome = text.isEmpty() || text == kStoredMark ? kDocumented : kExact;
    for (const QString& code : demanded) {
      const std::optional<QString> stored = settings::read(f.book(), code);
      if (text.isEmpty()) {
        QVERIFY(!stored);
      } else {
        QVERIFY(stored);
        QVERIFY(secrets::verifyPassword(*stored, text == kStoredMark ? kOld : text));
        // Nor does the text UTF-8 would make of it open it.
        if (throughUtf8(text) != text) QVERIFY(!secrets::verifyPassword(*stored, throughUtf8(text)));
      }
    }
    for (const QString& code : presented) {
      QCOMPARE(presented_passwords::read(f.book(), code),
               text.isEmpty() ? std::nullopt : std::optional<QString>(text == kStoredMark ? kOld : text));
    }
    record(QStringLiteral("password box"), outcome, 5);
    // An emptied path box keeps the stored path.
    const QString path = text.isEmpty() ? QStringLiteral("/nowhere/old.mdb") : text;
    QCOMPARE(settings::read(f.book(), settings::kSharedPath), std::optional<QString>(path));
    record(QStringLiteral("shared path"), text.isEmpty() ? kDocumented : kExact);
  }

  void editorMainFields_data() { hostileTexts(); }
  void editorMainFields() {
    QFETCH(QString, text);
    EntryEditor* editor = registerNew([&](EntryEditor* e) {
      for (QLineEdit* box : e->entryBoxes) box->setText(text);
    });
    QVERIFY(editor);
    if (text.contains(u'"') || text.isEmpty()) {
      QCOMPARE(f.ui->told.takeFirst(), text.isEmpty() ? kNoAddress : kQuoteRefused);
      QCOMPARE(f.count("メール"), 0);
      record(QStringLiteral("editor main field"), kRefused, 3);
      return;
    }
    const QString id = newestEntry();
    QCOMPARE(list_cells::text(f.main->addressList, 0, 0), text);
    QCOMPARE(list_cells::text(f.main->addressList, 0, 1), text);
    editor = f.openEdit(id);
    QVERIFY(editor);
    for (QLineEdit* box : editor->entryBoxes) QCOMPARE(box->text(), shownBack(text));
    record(QStringLiteral("editor main field"), text == shownBack(text) ? kExact : kDocumented, 3);
  }

  void editorDetailFields_data() { hostileTexts(); }
  void editorDetailFields() {
    QFETCH(QString, text);
    EntryEditor* editor = registerNew([&](EntryEditor* e) {
      e->entryBoxes[1]->setText(QStringLiteral("d@x.jp"));
      for (QLineEdit* box : e->detailBoxes) box->setText(text);
    });
    QVERIFY(editor);
    if (text.contains(u'"') || text.contains(u'\'')) {
      QCOMPARE(f.ui->told.takeFirst(), kDetailRefused);
      QCOMPARE(f.count("名簿"), 0);
      record(QStringLiteral("editor detail field"), kRefused, 9);
      return;
    }
    editor = f.openEdit(newestEntry());
    QVERIFY(editor);
    for (QLineEdit* box : editor->detailBoxes) QCOMPARE(box->text(), shownBack(text));
    record(QStringLiteral("editor detail field"), text == shownBack(text) ? kExact : kDocumented, 9);
  }

  // A line whose first four cells hold the text, mapped to name, address, reading and a group.
  // A comma, CR or LF in the text cuts cells and lines as they cut any CSV file; a control
  // character (NUL) is what bytes of another encoding read as, so the file is refused.
  void csvImport_data() { hostileTexts(); }
  void csvImport() {
    QFETCH(QString, text);
    const QString path = f.home->file(QStringLiteral("hostile.csv"));
    const QString fileText = writeCsv(path, text);
    QVERIFY(!fileText.isEmpty());
    QStringList lines = fileText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lines.removeLast();
    QStringList groups = storedGroups(f.book());
    auto* form = new ImportPreview(f.book(), nullptr, f.main.get(), path);
    // Every line holds the same characters: the first decides.
    if (!csv_text::readable(lines.first())) {
      QCOMPARE(f.ui->told.takeFirst(),
               QStringLiteral("ファイル「%1」を読み込めませんでした。\n1行目の%2").arg(path, csv_text::kUnreadable));
      QVERIFY(!form->isVisible());
      QCOMPARE(query(f.book(), QStringLiteral("SELECT count(*) FROM メール")), QStringList{"0"});
      record(QStringLiteral("CSV cells"), kRefused);
      return;
    }
    for (int box = 0; box < 4; ++box)
      form->columnChoices[size_t(box)]->setCurrentIndex(box + 1);  // item 0 maps nothing
    form->skipKnownBox->setChecked(false);                         // a line end in the text makes equal lines
    form->okButton->click();
    qsizetype widest = 0;
    for (const QString& line : lines) widest = std::max(widest, line.count(u',') + 1);
    QStringList expected;
    for (const QString& line : lines) {
      const QStringList cells = line.split(u',');
      QStringList fields;
      for (int col = 0; col < 4; ++col) fields << (col < widest ? cells.value(col) : QString());
      QString group = fields[3];
      group.replace(u'/', u'／');
      if (!group.isEmpty() && !groups.contains(group)) groups << group;
      for (int col = 0; col < 3; ++col)
        if (fields[col].isEmpty()) fields[col] = QStringLiteral(" ");
      fields[3] = group.isEmpty() ? QStringLiteral(" ") : group + QLatin1Char('/');
      expected << fields.join(u'|');
    }
    QCOMPARE(storedEntries(f.book()), expected);
    QCOMPARE(storedGroups(f.book()), groups);
    const bool oneWholeLine = lines.size() == 1 && widest == 4 && !text.isEmpty();
    record(QStringLiteral("CSV cells"), oneWholeLine ? kExact : kDocumented);
  }

  void clipboardPaste_data() { hostileTexts(); }
  void clipboardPaste() {
    QFETCH(QString, text);
    QGuiApplication::clipboard()->setText(text);
    EntryEditor* editor = f.openNew();
    QVERIFY(editor);
    editor->pasteButton->click();
    const clipboard_split::NameAndAddress pieces = clipboard_split::split(QGuiApplication::clipboard()->text());
    QCOMPARE(editor->entryBoxes[0]->text(), pieces.name.value_or(QString()));
    QCOMPARE(editor->entryBoxes[1]->text(), pieces.address.value_or(QString()));
    record(QStringLiteral("clipboard paste"), kHandled);
  }

  // The hand-off page for the text as an address: eight lines, the link's target percent-encoded
  // where the page's string or script would end, and the same address once decoded.
  void handOffPage_data() { hostileTexts(); }
  void handOffPage() {
    QFETCH(QString, text);
    f.run("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('h',?,' ',' ')", {text});
    f.main->showAddresses();
    f.main->addAllButton->click();
    f.main->handOffMode->setCurrentIndex(0);
    f.main->handOffButton->click();
    QCOMPARE(f.ui->navigated, QStringList{program_folder::handOffPage()});
    const QString page = text_codec::decodeCp932(fileBytes(program_folder::handOffPage()));
    QStringList lines = page.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.takeLast(), QString());
    const QString prefix = QStringLiteral("  location.href = \"MAILTO:");
    const QString suffix = QStringLiteral("\" ;");
    QVERIFY(lines[3].startsWith(prefix) && lines[3].endsWith(suffix));
    const QString target = lines[3].sliced(prefix.size(), lines[3].size() - prefix.size() - suffix.size());
    for (const QChar c : {u'"', u'\\', u'<', u'>', u'\r', u'\n'}) QVERIFY(!target.contains(c));
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(target.toUtf8())), throughUtf8(text));
    record(QStringLiteral("hand-off page"), kHandled);
  }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
