#pragma once
// A writer whose every transaction marks the first and the last entry alike. The two lie far
// apart in the file, so a copy whose two marks differ holds half a transaction.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/database.h"

inline bool marksAgree(const QString& path) {
  Database db;
  if (db.open(path, bookFilePassword()) != Database::OpenError::None) return false;
  const Recordset marks =
      db.openRecordset(QStringLiteral("SELECT (SELECT 予備１ FROM メール ORDER BY ID LIMIT 1) IS (SELECT 予備１ FROM "
                                      "メール ORDER BY ID DESC LIMIT 1)"));
  return marks.Fields(0).toInt() == 1;
}

inline void markUntil(const QString& path, const std::atomic<bool>& stop) {
  Database db;
  if (db.open(path, bookFilePassword()) != Database::OpenError::None) return;
  for (int mark = 0; !stop; ++mark) {
    Database::Transaction transaction(db);
    db.execute(QStringLiteral("UPDATE メール SET 予備１ = ? WHERE ID = (SELECT min(ID) FROM メール) "
                              "OR ID = (SELECT max(ID) FROM メール)"),
               {QString::number(mark)});
    transaction.commit();
    // Another program edits now and then; without a pause its lock would starve every reader.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
