// Undo and redo of the book's changes from the keyboard (and from a menu, through the two
// handlers).
#include <QKeySequence>
#include <QShortcut>

#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/ui_seams.h"
#include "store/undo_journal.h"

// Window-wide: they work from the lists and the buttons alike; the search box keeps Ctrl+Z for its
// own text, as every text box does.
void MainWindow::connectUndoKeys() {
  const auto onKey = [this](const QKeySequence& key, void (MainWindow::*handler)()) {
    connect(new QShortcut(key, this, nullptr, nullptr, Qt::WindowShortcut), &QShortcut::activated, this, handler);
  };
  onKey(QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::undoClicked);
  onKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindow::redoClicked);
  onKey(QKeySequence(Qt::CTRL | Qt::Key_Y), &MainWindow::redoClicked);
}

// Every change of this run is this installation's: its steps carry the ID its own book keeps.
void MainWindow::markOwnSteps() {
  try {
    undo_journal::setAuthor(undo_journal::installationId(book_));
  } catch (const DbError& error) {
    // A book that takes no change now is listed read-only; the next start makes the ID.
    qInfo("this installation's ID is left for a later start: %s", qPrintable(error.message()));
  }
}

void MainWindow::undoClicked() { stepInJournal(false); }

void MainWindow::redoClicked() { stepInJournal(true); }

// A read-only book takes nothing back. The window has no status area to tell what was done in;
// the lists show it.
void MainWindow::stepInJournal(bool redoing) {
  if (!takesChanges()) return;
  seams::guarded(this, [this, redoing] {
    const undo_journal::Outcome outcome = redoing ? undo_journal::redo(book_) : undo_journal::undo(book_);
    if (!outcome.refusal.isEmpty())
      seams::messages().tell(this, outcome.refusal);
    else if (!outcome.done.isEmpty())
      refreshAll();
  });
}
