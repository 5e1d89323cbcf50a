// nubrelo_bench [N]: fills a fresh book with N entries and times the main window's list
// operations against the same statements run bare through SQLite.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bare_sqlite.h"
#include "floors.h"
#include "held_book.h"
#include "bench_csv.h"
#include "book_generator.h"
#include "store/address_query.h"
#include "main_window/main_window.h"
#include "platform/flex_grid.h"
#include "platform/program_folder.h"
#include "platform/row_list.h"
#include "platform/ui_seams.h"
#include "report.h"
#include "settings_window/settings_window.h"
#include "startup/closing_backup.h"
#include "store/book.h"

namespace bench {

namespace {

constexpr int kDefaultEntries = 100000;
constexpr double kListShownGoalMb = 300;
constexpr double kImportPeakGoalMb = 500;
// Every click: within twice its floor and quicker than a user notices.
constexpr double kClickRatio = 2.0;
constexpr double kStartRatio = 1.5;
constexpr double kClickLimitMs = 100;
// Typing must not wait for the list.
constexpr double kKeystrokeLimitMs = 50;
// The time limit holds for books up to this size; a larger one is judged by its floors and growth.
constexpr int kClickLimitEntries = 100000;
// The close: the window goes at once, whatever the size of the book; its backup comes after.
constexpr double kCloseLimitMs = 200;

const QString kInsertSelected = QStringLiteral("INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES(?,?,' ',' ')");

// Layout, paint and deferred deletes, as the event loop would run them after a click.
void settle() { QApplication::processEvents(); }

int listedEntries(const MainWindow& form) { return form.addressList->model()->rowCount(); }

int selectedEntries(const MainWindow& form) { return form.selectionList->model()->rowCount(); }

floors::Ids listedIds(const MainWindow& form) {
  const QAbstractItemModel* rows = form.addressList->model();
  floors::Ids ids;
  for (int row = 0; row < rows->rowCount(); ++row) ids.push_back(rows->index(row, 2).data().toLongLong());
  return ids;
}

class Benchmark {
 public:
  Benchmark(const QString& bookPath, seams::TestSeams& seams) : bare_(bookPath), seams_(seams) {}

  void run(int entries) {
    entries_ = entries;
    measureStartUp();
    measureEmptyClick();
    const QString group = BookGenerator::typicalGroup();
    const QString token = BookGenerator::searchToken();
    measureList("list, no filter", QString(), QString(), [this] { return held_->all(bare_); });
    measureList("group filter", group, QString(), [&] { return held_->group(bare_, group); });
    measureList("no group", address_query::kNoGroup, QString(), [this] { return held_->noGroup(bare_); });
    measureList("duplicate check", address_query::kDuplicates, QString(), [this] { return held_->duplicates(); });
    measureList("search matching 1%", QString(), token, [&] { return held_->search(bare_, token); });
    searched_ = held_->search(bare_, token);
    measureSearchKeystroke("6b search keystroke, first", BookGenerator::searchToken().left(1));
    measureSearchKeystroke("6c search keystroke, added", BookGenerator::searchToken());
    measureAddAll();
    measureRemoveAll();
    measureHandOff();
    // The floors' book is let go, so that it weighs on no later operation's memory.
    held_.reset();
    measureGroupRename();
    const CsvPeaks csvPeaks =
        measureCsv(form_->book(), bare_, report_, seams_, QFileInfo(program_folder::dataFile()).path());
    measureClose();
    report_.print();
    std::printf(
        "\nan empty click, allowed beside each click's floor (+e): %.2f ms with the address list and its count "
        "drawn again, %.2f ms with both lists (the clicks that change the selection)\n",
        emptyClickMs_, emptyTwoListClickMs_);
    printMemory(csvPeaks);
    printGrowth(entries);
    printMessagesShown();
  }

 private:
  // A click that changes the selection; the floor's last redraw is checked against the list shown.
  void addClick(const QString& label, int rows, double ms, double floorMs, const QString& note) {
    Measurement m{label, rows, ms, floorMs, kClickRatio, clickLimit(kClickLimitMs), note};
    m.allowanceMs = emptyTwoListClickMs_;
    m.floorAgrees = redrawnByFloor_ == listedIds(*form_);
    report_.add(m);
  }

  void chooseFilter(const QString& group, const QString& search) {
    form_->groupFilter->setCurrentIndex(group.isEmpty() ? 0 : form_->groupFilter->findText(group));
    form_->searchBox->setText(search);
  }

  void measureStartUp() {
    startPeak();
    const double ms = medianOfFive(
        [this] {
          form_.reset();
          settle();
        },
        [this] {
          form_ = std::make_unique<MainWindow>();
          if (!form_->load()) throw std::runtime_error("the main window could not open the book");
          settle();
        });
    peakAfterStartUpMb_ = peakMegabytes();
    const double floorMs = medianOfFive([this] { held_.emplace(bare_); });
    report_.add({"1 start-up to a filled list", listedEntries(*form_), ms, floorMs, kStartRatio, std::nullopt,
                 QStringLiteral("MainWindow + load + first paint; floor: rows read once, folded once, sorted")});
  }

  // Each timed refill comes from another filter, so that no run finds its entries already picked.
  double timeListClick(const QString& group, const QString& search) {
    return medianOfFive(
        [&] {
          chooseFilter(QStringLiteral("-"), QStringLiteral("-"));
          form_->showAddresses();
          chooseFilter(group, search);
          settle();
        },
        [this] {
          form_->showAddresses();
          settle();
        });
  }

  // A click that changes nothing: the event loop and the lists a click shows laid out and drawn
  // again, the same rows, as every click pays.
  double emptyClick(const std::vector<RowList*>& lists) {
    return medianOfFive([&lists, this] {
      for (RowList* list : lists) {
        emit list->model()->layoutAboutToBeChanged();
        emit list->model()->layoutChanged();
      }
      form_->rowCount->update();
      settle();
    });
  }

  // A list click shows the address list and its count.
  void measureEmptyClick() { emptyClickMs_ = emptyClick({form_->addressList}); }

  // A click that changes the selection shows both lists: measured with both holding rows, the
  // whole book beside the selection.
  void measureEmptyTwoListClick() {
    chooseFilter(QString(), QString());
    form_->showAddresses();
    settle();
    emptyTwoListClickMs_ = emptyClick({form_->addressList, form_->selectionList});
    chooseFilter(QString(), BookGenerator::searchToken());
    form_->showAddresses();
    settle();
  }

  void addListClick(const QString& label, double ms, const std::function<floors::Ids()>& floor, const QString& note,
                    std::optional<double> limitMs) {
    floors::Ids answer;
    const double floorMs = medianOfFive([&] { answer = floor(); });
    Measurement m{label, listedEntries(*form_), ms, floorMs, kClickRatio, limitMs, note};
    m.allowanceMs = emptyClickMs_;
    m.floorAgrees = answer == listedIds(*form_);
    report_.add(m);
  }

  std::optional<double> clickLimit(double ms) const {
    return entries_ <= kClickLimitEntries ? std::optional(ms) : std::nullopt;
  }

  void measureList(const char* label, const QString& group, const QString& search,
                   const std::function<floors::Ids()>& floor) {
    const double ms = timeListClick(group, search);
    const QString shown = search.isEmpty() ? group : search;
    addListClick(QString::number(++listNumber_) + QLatin1Char(' ') + QLatin1String(label), ms, floor,
                 shown.isEmpty() ? QString() : QStringLiteral("「%1」").arg(shown), clickLimit(kClickLimitMs));
  }

  // A letter typed into the search box, to the list redrawn: the key's own handling and the search
  // the typing pause then starts, the pause itself not counted. Before it the list shows the
  // search without that letter, as while typing.
  void measureSearchKeystroke(const char* label, const QString& typed) {
    const QString before = typed.chopped(1);
    const double ms = medianOfFive(
        [&] {
          chooseFilter(QString(), before);
          form_->showAddresses();
          settle();
        },
        [&] {
          QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed.right(1));
          QApplication::sendEvent(form_->searchBox, &key);
          form_->searchClicked();
          settle();
        });
    if (form_->searchBox->text() != typed) throw std::runtime_error("the typed key did not reach the search box");
    // Before the first letter the whole list is shown: nothing to narrow.
    const floors::Ids shownBefore = before.isEmpty() ? floors::Ids() : held_->search(bare_, before);
    addListClick(
        QLatin1String(label), ms,
        [&] { return held_->search(bare_, typed, before.isEmpty() ? nullptr : &shownBefore); },
        QStringLiteral("「%1」 after 「%2」; pause of %3 ms not counted; floor: among the entries shown before")
            .arg(typed, before)
            .arg(MainWindow::kSearchPauseMs),
        clickLimit(kKeystrokeLimitMs));
  }

  // Half the book joins one group, bare; returns how many entries carry it.
  int giveHalfTheBookAGroup(const QString& group) {
    bare_.execute(
        QStringLiteral("UPDATE メール SET キー = '%1/' || CASE WHEN キー = ' ' THEN '' ELSE キー END WHERE ID % 2 = 0")
            .arg(group));
    bare_.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES ('%1','メール')").arg(group));
    return bare_.readAll(QStringLiteral("SELECT ID FROM メール WHERE ID % 2 = 0"));
  }

  SettingsWindow* openSettings() {
    form_->settingsClicked();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* settings = qobject_cast<SettingsWindow*>(window); settings && settings->isVisible()) return settings;
    throw std::runtime_error("the settings window did not open");
  }

  // Five times the program renames the group and the floor renames it back.
  void measureGroupRename() {
    const QString group = QStringLiteral("大量");
    const QString renamed = QStringLiteral("大量改");
    const int carriers = giveHalfTheBookAGroup(group);
    std::vector<double> times, floorTimes;
    for (int run = 0; run < 5; ++run) {
      SettingsWindow* settings = openSettings();
      for (int row = 0; row < settings->groupList->Rows(); ++row)
        if (settings->groupList->TextMatrix(row, 0) == group) settings->selectGroupRow(row);
      settings->groupNameBox->setText(renamed);
      seams_.answers.push_back(true);
      times.push_back(millisecondsOf([&] {
        settings->renameGroupClicked();
        settings->okClicked();
        settle();
      }));
      floorTimes.push_back(millisecondsOf([&] { floors::renameGroup(bare_, renamed, group); }));
      // The floor renames the entries' keys only; the group's own row goes back untimed, and the
      // floor's keys kept for an undo go.
      bare_.execute(
          QStringLiteral("UPDATE コード SET キー = '%1' WHERE 区分 = 'メール' AND キー = '%2'").arg(group, renamed));
      bare_.execute(QStringLiteral("DELETE FROM 取消行 WHERE 手順 = 0"));
    }
    report_.add({"10 group rename + OK", carriers, median(times), median(floorTimes), 2.0, std::nullopt,
                 QStringLiteral("「%1」→「%2」, floor: the keys kept for an undo, one UPDATE with replace()")
                     .arg(group, renamed)});
  }

  void insertBare(const floors::Ids& ids) {
    bare_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    {
      BareStatement insert(bare_.handle(), kInsertSelected);
      qlonglong position = 0;
      for (const qint64 id : ids) insert.run({position++, id});
    }
    bare_.execute(QStringLiteral("COMMIT"));
  }

  void clearSelectionBare() { bare_.execute(QStringLiteral("DELETE FROM クローン")); }

  // What the user sees after a change of the selection: the searched list, held from the search,
  // without the selection, and the selection.
  void redrawBare() {
    redrawnByFloor_ = floors::HeldBook::withoutSelection(bare_, searched_);
    floors::selectionRows(bare_);
  }

  void emptySelection() {
    if (selectedEntries(*form_) > 0) form_->removeAllClicked();
    settle();
  }

  void fillSelection() {
    if (selectedEntries(*form_) == 0) form_->addAllClicked();
    settle();
  }

  void measureAddAll() {
    chooseFilter(QString(), BookGenerator::searchToken());
    form_->showAddresses();
    const floors::Ids ids = listedIds(*form_);
    const double floorMs = medianOfFive([this] { clearSelectionBare(); },
                                        [&] {
                                          insertBare(ids);
                                          redrawBare();
                                        });
    clearSelectionBare();
    const double click = medianOfFive([this] { emptySelection(); },
                                      [this] {
                                        form_->addAllClicked();
                                        settle();
                                      });
    measureEmptyTwoListClick();
    addClick(QStringLiteral("7 add all"), int(ids.size()), click, floorMs,
             QStringLiteral("%1 selected after; floor: inserts in one transaction + both lists")
                 .arg(selectedEntries(*form_)));
  }

  void measureRemoveAll() {
    const int count = selectedEntries(*form_);
    // The floor empties the selection add all made: the searched entries.
    const double floorMs = medianOfFive(
        [this] {
          clearSelectionBare();
          insertBare(searched_);
        },
        [this] {
          bare_.execute(QStringLiteral("DELETE FROM クローン"));
          redrawBare();
        });
    const double click = medianOfFive([this] { fillSelection(); },
                                      [this] {
                                        form_->removeAllClicked();
                                        settle();
                                      });
    addClick(QStringLiteral("8 remove all"), count, click, floorMs, QStringLiteral("floor: one DELETE + both lists"));
  }

  // The selection read, the page written, the selection emptied and both lists shown again.
  void handOffBare() {
    QStringList addresses;
    {
      BareStatement select(
          bare_.handle(),
          QStringLiteral(
              "SELECT メール.アドレス FROM クローン JOIN メール ON メール.ID = クローン.ID2 ORDER BY クローン.ID"));
      while (select.step()) addresses << select.text(0);
    }
    QFile page(floorPagePath_);
    if (page.open(QIODevice::WriteOnly | QIODevice::Truncate))
      page.write(QStringLiteral("<a href=\"mailto:%1\"></a>").arg(addresses.join(QLatin1Char(','))).toUtf8());
    bare_.execute(QStringLiteral("DELETE FROM クローン"));
    redrawBare();
  }

  void measureHandOff() {
    form_->separatorChoice->setEditText(QStringLiteral(","));
    form_->handOffMode->setCurrentIndex(0);
    emptySelection();
    const floors::Ids ids = listedIds(*form_);
    fillSelection();
    const int count = selectedEntries(*form_);
    floorPagePath_ = program_folder::path() + QStringLiteral("/floor-page");
    const double floorMs = medianOfFive(
        [&] {
          clearSelectionBare();
          insertBare(ids);
        },
        [this] { handOffBare(); });
    clearSelectionBare();
    form_->showSelection();
    form_->showAddresses();
    fillSelection();

    const qsizetype pagesBefore = seams_.navigated.size();
    const double click = medianOfFive([this] { fillSelection(); },
                                      [this] {
                                        form_->handOffClicked();
                                        settle();
                                      });
    const bool handedOff = seams_.navigated.size() == pagesBefore + 5 && seams_.told.isEmpty() &&
                           QFile::exists(program_folder::handOffPage());
    addClick(QStringLiteral("9 hand-off"), count, click, floorMs,
             handedOff ? QStringLiteral("page written, browser called; floor: read, page, DELETE, both lists")
                       : QStringLiteral("HAND-OFF DID NOT HAPPEN"));
  }

  // Once, as it ends the window: from the close request to the window hidden (when the backup
  // starts), and on to the backup done (the window's destruction waits for it).
  void measureClose() {
    const QString backup = program_folder::backupFile();
    QFile::remove(backup);
    QElapsedTimer sinceRequest;
    double hiddenMs = -1;
    startup::ClosingBackup::onStart([&] {
      if (!form_->isVisible()) hiddenMs = double(sinceRequest.nsecsElapsed()) / 1e6;
    });
    sinceRequest.start();
    form_->close();
    form_.reset();
    const double doneMs = double(sinceRequest.nsecsElapsed()) / 1e6;
    startup::ClosingBackup::onStart(nullptr);
    if (hiddenMs < 0) throw std::runtime_error("no backup started after the window was hidden");
    report_.add({"13 close to the window hidden", entries_, hiddenMs, 0, std::nullopt, kCloseLimitMs,
                 QStringLiteral("settings written, book closed, window hidden; one run")});
    report_.add({"14 close to the backup done", entries_, doneMs, 0, std::nullopt, std::nullopt,
                 QFileInfo::exists(backup) ? QStringLiteral("backup made and checked; one run")
                                           : QStringLiteral("NO BACKUP MADE")});
  }

  // A message box during the run means a handler failed and its time means little.
  // Each message once, as the timed runs repeat them.
  void printMessagesShown() const {
    QStringList shown;
    for (const QString& text : seams_.told)
      if (!shown.contains(text)) shown << text;
    for (const QString& text : shown)
      std::printf("message shown during the run: %s\n",
                  qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
  }

  static void printPeak(const char* when, double megabytes, std::optional<double> goal) {
    if (!goal) {
      std::printf("peak memory %s: %.1f MB (for information)\n", when, megabytes);
      return;
    }
    std::printf("peak memory %s: %.1f MB (goal < %.0f MB)  %s\n", when, megabytes, *goal,
                megabytes < *goal ? "PASS" : "OVER");
  }

  void printMemory(const CsvPeaks& csvPeaks) const {
    std::printf("\n");
    printPeak("with the full list shown (start-up)", peakAfterStartUpMb_, kListShownGoalMb);
    printPeak("of the export, list shown", csvPeaks.exportMb, std::nullopt);
    printPeak("of the preview and import, list shown", csvPeaks.importMb, kImportPeakGoalMb);
  }

  // Each run keeps its times beside the binary; a larger run compares itself with the largest
  // smaller one kept.
  void printGrowth(int entries) const {
    const QString folder = QCoreApplication::applicationDirPath();
    report_.save(folder + QStringLiteral("/bench-%1.tsv").arg(entries));
    int smaller = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("bench-*.tsv")})) {
      const int kept = name.mid(6, name.size() - 10).toInt();
      if (kept < entries && kept > smaller) smaller = kept;
    }
    if (smaller > 0) report_.printGrowth(folder + QStringLiteral("/bench-%1.tsv").arg(smaller), smaller, entries);
  }

  BareConnection bare_;
  seams::TestSeams& seams_;
  std::unique_ptr<MainWindow> form_;
  Report report_;
  int entries_ = 0;
  int listNumber_ = 1;
  std::optional<floors::HeldBook> held_;  // the floors' book, read at the start-up floor
  double emptyClickMs_ = 0;
  double emptyTwoListClickMs_ = 0;
  floors::Ids searched_;        // the floor's search, which the selection clicks redraw
  floors::Ids redrawnByFloor_;  // the list the floor's last redraw gave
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
    bench::Benchmark(bookPath, seams).run(entries);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    return 1;
  }
  return 0;
}
