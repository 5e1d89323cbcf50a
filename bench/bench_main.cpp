// nubrelo_bench [N]: fills a fresh book with N entries and times the main window's list
// operations against the same statements run bare through SQLite.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "bare_sqlite.h"
#include "bench_csv.h"
#include "book_generator.h"
#include "store/address_query.h"
#include "store/selection.h"
#include "main_window/form1.h"
#include "main_window/hand_off.h"
#include "platform/flex_grid.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "report.h"
#include "settings_window/form6.h"
#include "store/book.h"
#include "store/module1.h"

namespace bench {

namespace {

constexpr int kDefaultEntries = 100000;
constexpr double kMemoryGoalMb = 150;

const QString kSelectionJoin = QStringLiteral(
    "SELECT メール.名前, メール.アドレス, メール.予備２, クローン.ID FROM クローン "
    "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;");
// What datasettin reads to redraw the selection list.
const QString kSelectionListJoin = QStringLiteral(
    "SELECT メール.名前, クローン.ID2, クローン.ID, メール.予備２ FROM クローン "
    "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;");
const QString kInsertSelected =
    QStringLiteral("INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES(?,?,' ',' ')");

// Layout, paint and deferred deletes, as the event loop would run them after a click.
void settle() { QApplication::processEvents(); }

// Rows of the address list that hold an entry (an empty list keeps one blank row).
int listedEntries(const Form1& form) {
  const int rows = form.MSFlexGrid1->Rows() - 1;
  return rows == 1 && form.MSFlexGrid1->TextMatrix(1, 2).isEmpty() ? 0 : rows;
}

int selectedEntries(const Form1& form) {
  const int rows = form.MSFlexGrid2->Rows();
  return rows == 1 && form.MSFlexGrid2->TextMatrix(0, 1).isEmpty() ? 0 : rows;
}

QList<qlonglong> listedIds(const Form1& form) {
  QList<qlonglong> ids;
  for (int row = 1; row <= listedEntries(form); ++row)
    ids << form.MSFlexGrid1->TextMatrix(row, 2).toLongLong();
  return ids;
}

class Benchmark {
 public:
  Benchmark(const QString& bookPath, seams::TestSeams& seams) : bare_(bookPath), seams_(seams) {}

  void run() {
    measureStartUp();
    measureList("list, no filter", QString(), QString());
    measureList("group filter", BookGenerator::typicalGroup(), QString());
    measureList("no group", address_query::kNoGroup, QString());
    measureList("duplicate check", address_query::kDuplicates, QString());
    measureList("search matching 1%", QString(), BookGenerator::searchToken());
    measureAddAll();
    measureHandOff();
    measureGroupRename();
    measureCsv(bare_, report_, seams_, QFileInfo(program_folder::dataFile()).path());
    report_.print();
    printMemory();
    printMessagesShown();
  }

  ~Benchmark() {
    form_.reset();
    Module1::db.close();
  }

 private:
  double bareRead(const QString& sql, const QVariantList& values = {}) {
    return bestOfThree([&] { bare_.readAll(sql, values); });
  }

  double bareRead(const address_query::Query& query) { return bareRead(query.sql, query.values); }

  void chooseFilter(const QString& group, const QString& search) {
    form_->Combo1->setCurrentIndex(group.isEmpty() ? 0 : form_->Combo1->findText(group));
    form_->Text1->setText(search);
  }

  void measureStartUp() {
    const double ms = bestOfThree(
        [this] {
          form_.reset();
          Module1::db.close();
          settle();
        },
        [this] {
          form_ = std::make_unique<Form1>();
          if (!form_->Form_Load()) throw std::runtime_error("the main window could not open the book");
          settle();
        });
    peakAfterStartUpMb_ = peakMegabytes();
    report_.add({"1 start-up to a filled list", listedEntries(*form_), ms,
                 bareRead(address_query::build(QString(), QString())), std::nullopt,
                 QStringLiteral("Form1 + Form_Load + first paint")});
  }

  void measureList(const char* label, const QString& group, const QString& search) {
    chooseFilter(group, search);
    const double ms = bestOfThree(settle, [this] {
      form_->datdisp();
      settle();
    });
    const QString shown = search.isEmpty() ? group : search;
    report_.add({QString::number(++listNumber_) + QLatin1Char(' ') + QLatin1String(label),
                 listedEntries(*form_), ms, bareRead(address_query::build(group, search)), 3.0,
                 shown.isEmpty() ? QString() : QStringLiteral("「%1」").arg(shown)});
  }

  // Half the book joins one group, bare; returns how many entries carry it.
  int giveHalfTheBookAGroup(const QString& group) {
    bare_.execute(QStringLiteral("UPDATE メール SET キー = '%1/' || CASE WHEN キー = ' ' THEN '' ELSE キー END WHERE ID % 2 = 0").arg(group));
    bare_.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES ('%1','メール')").arg(group));
    return bare_.readAll(QStringLiteral("SELECT ID FROM メール WHERE ID % 2 = 0"));
  }

  // The same rewrite as the settings window's "Ｏ Ｋ", with nothing of the program around it.
  void renameBare(const QString& from, const QString& to) {
    bare_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    {
      BareStatement select(bare_.handle(), QStringLiteral("SELECT ID,キー FROM メール WHERE instr(キー, ?) > 0"));
      BareStatement update(bare_.handle(), QStringLiteral("UPDATE メール SET キー = ? WHERE ID = ?"));
      select.bind({from});
      const QString slashed = QLatin1Char('/') + from + QLatin1Char('/');
      const QString leading = from + QLatin1Char('/');
      while (select.step()) {
        QString key = select.text(1);
        key.replace(slashed, QLatin1Char('/') + to + QLatin1Char('/'));
        if (key.startsWith(leading)) key.replace(0, leading.size(), to + QLatin1Char('/'));
        update.run({key, select.text(0).toLongLong()});
      }
    }
    bare_.execute(QStringLiteral("COMMIT"));
  }

  Form6* openSettings() {
    form_->Command4_Click();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* settings = qobject_cast<Form6*>(window); settings && settings->isVisible()) return settings;
    throw std::runtime_error("the settings window did not open");
  }

  void measureGroupRename() {
    const QString group = QStringLiteral("大量");
    const QString renamed = QStringLiteral("大量改");
    const int carriers = giveHalfTheBookAGroup(group);
    Form6* settings = openSettings();
    for (int row = 0; row < settings->MSFlexGrid1->Rows(); ++row)
      if (settings->MSFlexGrid1->TextMatrix(row, 0) == group) settings->rowset(row);
    settings->Text1->setText(renamed);
    seams_.answers.push_back(true);
    const double ms = millisecondsOf([&] {
      settings->Command6_Click();
      settings->Command3_Click();
      settle();
    });
    const double floorMs = millisecondsOf([&] { renameBare(renamed, group); });
    report_.add({"9 group rename + OK", carriers, ms, floorMs, 3.0,
                 QStringLiteral("「%1」→「%2」, floor: the key rewrite in one transaction").arg(group, renamed)});
  }

  // The inserts Command7 makes, bare: one prepared statement, one transaction.
  void insertBare(const QList<qlonglong>& ids) {
    bare_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    {
      BareStatement insert(bare_.handle(), kInsertSelected);
      qlonglong position = 0;
      for (const qlonglong id : ids) insert.run({position++, id});
    }
    bare_.execute(QStringLiteral("COMMIT"));
  }

  // The inserts as Command7 makes them through the program's database layer: one statement
  // prepared per row, inside one transaction.
  static void insertThroughDatabase(const QList<qlonglong>& ids) {
    Database::Transaction transaction(Module1::db);
    qlonglong position = 0;
    for (const qlonglong id : ids) selection::add(Module1::db, position++, id);
    transaction.commit();
  }

  void clearSelectionBare() { bare_.execute(QStringLiteral("DELETE FROM クローン")); }

  void emptySelection() {
    if (selectedEntries(*form_) > 0) form_->Command9_Click();
    settle();
  }

  void fillSelection() {
    if (selectedEntries(*form_) == 0) form_->Command7_Click();
    settle();
  }

  void measureAddAll() {
    chooseFilter(QString(), BookGenerator::searchToken());
    form_->datdisp();
    const QList<qlonglong> ids = listedIds(*form_);
    const int count = int(ids.size());
    const double insertFloor = bestOfThree([this] { clearSelectionBare(); }, [&] { insertBare(ids); });
    const double inserts = bestOfThree([this] { clearSelectionBare(); }, [&] { insertThroughDatabase(ids); });
    clearSelectionBare();

    const double click = bestOfThree([this] { emptySelection(); }, [this] {
      form_->Command7_Click();
      settle();
    });
    const int selected = selectedEntries(*form_);
    const double redraw = bestOfThree(settle, [this] {
      form_->datasettin();
      form_->datdisp();
      settle();
    });
    const double redrawFloor =
        bareRead(kSelectionListJoin) + bareRead(address_query::build(QString(), BookGenerator::searchToken()));

    // The whole click also redraws both lists, which the bare inserts do not: its goal is 7a's.
    report_.add({"7 add all (Command7, whole click)", count, click, insertFloor, std::nullopt,
                 QStringLiteral("floor: bare inserts; %1 selected after").arg(selected)});
    report_.add({"7a   inserts through Database, alone", count, inserts, insertFloor, 2.0,
                 QStringLiteral("Command7's statement, one execute per row")});
    report_.add({"7b   redraw (datasettin+datdisp), alone", listedEntries(*form_), redraw, redrawFloor,
                 std::nullopt, QStringLiteral("floor: bare selection join + search query")});
  }

  // The bare select of the selection and the joined addresses written out.
  void handOffBare() {
    QStringList addresses;
    {
      BareStatement select(bare_.handle(), kSelectionJoin);
      while (select.step()) {
        select.touchColumns();
        addresses << select.text(1);
      }
    }
    QFile page(floorPagePath_);
    if (page.open(QIODevice::WriteOnly | QIODevice::Truncate))
      page.write(addresses.join(QLatin1Char(',')).toUtf8());
  }

  // Command5's own work without the Command9 it ends with, from the same program functions:
  // read the selection, build the text, write the page.
  void handOffPieces() {
    Recordset selection = Module1::db.openRecordset(kSelectionJoin);
    std::vector<hand_off::Recipient> recipients;
    for (; !selection.Eof(); selection.MoveNext())
      recipients.push_back({Module1::shown(selection.Fields(0), selection.Fields(2), 0),
                            Module1::shown(selection.Fields(1), selection.Fields(2), 1)});
    const QString text = hand_off::joinedText(recipients, QStringLiteral(","), false);
    hand_off::writePage(program_folder::handOffPage(), text);
  }

  void measureHandOff() {
    form_->Combo2->setEditText(QStringLiteral(","));
    form_->Combo3->setCurrentIndex(0);
    fillSelection();
    const int count = selectedEntries(*form_);
    floorPagePath_ = program_folder::path() + QStringLiteral("/floor-page");
    const double floor = bestOfThree([this] { handOffBare(); });
    const double pieces = bestOfThree([this] { handOffPieces(); });

    const qsizetype pagesBefore = seams_.navigated.size();
    const double click = bestOfThree([this] { fillSelection(); }, [this] {
      form_->Command5_Click();
      settle();
    });
    const bool handedOff = seams_.navigated.size() == pagesBefore + 3 && seams_.told.isEmpty() &&
                           QFile::exists(program_folder::handOffPage());

    const double clear = bestOfThree([this] { fillSelection(); }, [this] {
      form_->Command9_Click();
      settle();
    });
    const double clearFloor =
        bareRead(kSelectionListJoin) + bareRead(address_query::build(QString(), BookGenerator::searchToken()));

    // As 7: the whole click ends by redrawing the lists; its goal is 8a's.
    report_.add({"8 hand-off (Command5, whole click)", count, click, floor, std::nullopt,
                 handedOff ? QStringLiteral("page written, browser called")
                           : QStringLiteral("HAND-OFF DID NOT HAPPEN")});
    report_.add({"8a   read + text + page, alone", count, pieces, floor, 3.0,
                 QStringLiteral("the same program functions without Command9")});
    report_.add({"8b   Command9_Click, alone", listedEntries(*form_), clear, clearFloor, std::nullopt,
                 QStringLiteral("floor: bare selection join + search query")});
  }

  // A message box during the run means a handler failed and its time means little.
  void printMessagesShown() const {
    for (const QString& text : seams_.told)
      std::printf("message shown during the run: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
  }

  static void printPeak(const char* when, double megabytes) {
    std::printf("peak memory %s: %.1f MB (goal < %.0f MB)  %s\n", when, megabytes, kMemoryGoalMb,
                megabytes < kMemoryGoalMb ? "PASS" : "OVER");
  }

  void printMemory() const {
    std::printf("\n");
    printPeak("after the full list was shown", peakAfterStartUpMb_);
    // The export and the preview run with the full list still shown: for information.
    std::printf("peak memory over the whole run, export and preview included: %.1f MB\n", peakMegabytes());
  }

  BareConnection bare_;
  seams::TestSeams& seams_;
  std::unique_ptr<Form1> form_;
  Report report_;
  int listNumber_ = 1;
  double peakAfterStartUpMb_ = 0;
  QString floorPagePath_;
};

int entriesFromArguments(int argc, char** argv) {
  if (argc < 2) return kDefaultEntries;
  bool ok = false;
  const int count = QString::fromLocal8Bit(argv[1]).toInt(&ok);
  return ok && count > 0 ? count : -1;
}

void printBook(const BookGenerator& generator, double fillMs) {
  std::printf("book: %d entries, %d with \"%s\", %d groups, filled in %.0f ms\n\n", generator.count(),
              generator.tokenEntries(), qPrintable(BookGenerator::searchToken()),
              int(BookGenerator::groupNames().size()), fillMs);
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  const int entries = bench::entriesFromArguments(argc, argv);
  if (entries < 0) {
    std::fprintf(stderr, "usage: nubrelo_bench [N]  (N entries, default %d)\n", bench::kDefaultEntries);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  qputenv("NUBRELO_HOME", home.path().toUtf8());
  seams::TestSeams seams;

  try {
    const QString bookPath = program_folder::dataFile();
    book::create(bookPath, bookFilePassword());
    const bench::BookGenerator generator(entries);
    const double fillMs = bench::millisecondsOf([&] { generator.fill(bookPath); });
    bench::printBook(generator, fillMs);
    bench::Benchmark(bookPath, seams).run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    return 1;
  }
  return 0;
}
