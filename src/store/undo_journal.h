#pragma once
// Undo and redo of the book's changes, kept in the book (取消手順, 取消行) so that they outlive a
// run. A step holds each row it changed as it was before and after (a row image), written in the
// change's own transaction; undo and redo put rows back only while every one of them is still as
// the step left it. On a shared book each installation takes back only its own steps.
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "store/entry.h"

class Database;

namespace undo_journal {

// Steps each installation keeps at least; older ones are dropped.
inline constexpr int kKept = 50;

// This installation's ID, kept in its own book's settings, made there the first time.
QString installationId(Database& local);
// Whose steps this run writes and takes back: this installation's, set when the main window opens
// its own book (every change of the run is this installation's). Empty until then.
void setAuthor(const QString& installation);

// Whether the open book keeps a journal: one shared from an earlier version keeps none.
bool kept(Database& db);

// The rows one change touches, taken before it and written with it, in its transaction.
class Recording {
 public:
  // what names the change for the user (「削除」). A book without a journal records nothing.
  Recording(Database& db, const QString& what);

  // The row of table with that ID as it is now (none is fine: one the change may add).
  void watchRow(const char* table, const QVariant& id);
  // Every group of the list, and the groups added.
  void watchGroups();
  // The keys a group rename rewrote, as entries::renameInKeys returns them: known before and
  // after, so that a large group's keys are not read again.
  void keysRewritten(const std::vector<entries::RewrittenKey>& keys);
  // The rows the change adds to table: those numbered past its last row now.
  void watchNewRows(const char* table);
  // An imported entry as stored: an import keeps its entries by ranges of IDs with a digest of
  // their rows, never row by row, so that a large one stays small and quick.
  void imported(const entries::Entry& entry);

  // Writes the step with the rows that changed and, for a new step, drops this installation's
  // redo steps and its oldest beyond kKept. continuing names the step of an earlier part of the
  // same change (an import's earlier batches), which these rows join. The step, or none when the
  // book keeps no journal or nothing changed.
  std::optional<qint64> save(std::optional<qint64> continuing = std::nullopt);

 private:
  // Each row's image by ID, none for no row.
  using RowImages = std::map<qint64, std::optional<QString>>;

  Database& db_;
  const bool kept_;
  const QString what_;
  std::map<QString, RowImages> before_;                   // by table
  std::map<QString, std::map<qint64, QString>> written_;  // images as the change told it wrote them, by table
  std::vector<std::pair<QString, qint64>> newPast_;       // table and its last ID before the change
  std::vector<std::pair<qint64, quint64>> imported_;      // each imported entry's ID and digest
};

struct Outcome {
  QString done;     // what was undone or redone, as its step names it; empty when nothing was
  QString refusal;  // why nothing changed, in Japanese
};
// Takes back this installation's latest step that is not undone.
Outcome undo(Database& db);
// Makes again this installation's earliest undone step.
Outcome redo(Database& db);

}  // namespace undo_journal
