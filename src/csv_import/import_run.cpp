#include "csv_import/import_run.h"

#include "csv_import/csv_text.h"
#include "platform/database.h"
#include "store/membership_key.h"

namespace import_run {

namespace {

const QString kBlank = QStringLiteral(" ");

QString mainField(const std::function<QString(int)>& cell, int column) {
  if (column < 0) return kBlank;
  const QString text = cell(column);
  return text.isEmpty() ? kBlank : text;
}

class Storer {
 public:
  Storer(Database& db, const std::vector<NewEntry>& entries) : db_(db), entries_(entries) {
    for (Recordset rs = db_.openRecordset(
             QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ;"));
         !rs.Eof(); rs.MoveNext())
      known_.insert(rs.text(0));
  }

  struct RangeFailure {
    qsizetype index;
    QString reason;
  };

  // Entries [from, to) in one transaction; on a failure none of them is stored.
  std::optional<RangeFailure> storeRange(qsizetype from, qsizetype to) {
    const QSet<QString> knownBefore = known_;
    qsizetype current = from;
    try {
      Database::Transaction transaction(db_);
      for (; current < to; ++current) storeOne(entries_[size_t(current)]);
      current = from;  // a failed commit stores none of the range
      transaction.commit();
      return std::nullopt;
    } catch (const DbError& error) {
      known_ = knownBefore;
      return RangeFailure{current, error.message()};
    }
  }

 private:
  void storeOne(const NewEntry& entry) {
    for (const QString& group : entry.groups) {
      if (known_.contains(group)) continue;
      db_.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール') ;"), {group});
      known_.insert(group);
    }
    db_.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES (?,?,?,?) ;"),
                {entry.name, entry.address, entry.reading, entry.key});
  }

  Database& db_;
  const std::vector<NewEntry>& entries_;
  QSet<QString> known_;
};

}  // namespace

bool mapsMainField(const Mapping& mapping) {
  return mapping[0] >= 0 || mapping[1] >= 0 || mapping[2] >= 0;
}

NewEntry entryFor(const std::function<QString(int)>& cell, const Mapping& mapping) {
  NewEntry entry;
  entry.name = mainField(cell, mapping[0]);
  entry.address = mainField(cell, mapping[1]);
  entry.reading = mainField(cell, mapping[2]);
  for (size_t box = kFirstGroupBox; box < mapping.size(); ++box) {
    if (mapping[box] < 0) continue;
    const QString group = cell(mapping[box]);
    if (!group.isEmpty()) entry.groups << csv_text::srchk(group);
  }
  entry.key = membership_key::build(entry.groups);
  return entry;
}

std::optional<Failure> store(Database& db, const std::vector<NewEntry>& entries,
                             qsizetype batchSize, const std::function<void(qsizetype)>& progress) {
  Storer storer(db, entries);
  const auto count = qsizetype(entries.size());
  for (qsizetype from = 0; from < count; from += batchSize) {
    const qsizetype to = std::min(count, from + batchSize);
    auto failure = storer.storeRange(from, to);
    // Keep the batch's lines before the failing one; storing them again may fail earlier.
    while (failure && failure->index > from) {
      auto again = storer.storeRange(from, failure->index);
      if (!again) break;
      failure = again;
    }
    if (failure) return Failure{entries[size_t(failure->index)].line, failure->reason};
    if (progress) progress(to);
  }
  return std::nullopt;
}

}  // namespace import_run
