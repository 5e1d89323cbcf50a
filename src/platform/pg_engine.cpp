#include "platform/pg_engine.h"

namespace {

class RecordsetRow : public Row {
 public:
  explicit RecordsetRow(const Recordset& rows) : rows_(rows) {}
  QVariant value(int column) const override { return rows_.at(index, column); }
  qsizetype index = 0;

 private:
  const Recordset& rows_;
};

// Unquoted names are kept folded to lower case, ASCII letters only.
QString asUnquotedName(const QString& name) {
  QString folded = name;
  for (QChar& c : folded)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 0x20);
  return folded;
}

}  // namespace

namespace pg {

std::optional<int> storedVersion(Connection& connection) {
  const QString table = QString::fromLatin1(kVersionTable);
  if (connection.openRecordset(QStringLiteral("SELECT to_regclass($1)"), {table}).Fields(0).isNull())
    return std::nullopt;
  const Recordset version = connection.openRecordset(QStringLiteral("SELECT version FROM %1").arg(table));
  if (version.Eof()) return std::nullopt;
  return version.Fields(0).toInt();
}

void storeVersion(Connection& connection, int version) {
  const QString table = QString::fromLatin1(kVersionTable);
  if (storedVersion(connection)) {
    connection.execute(QStringLiteral("UPDATE %1 SET version = $1").arg(table), {version});
    return;
  }
  connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version integer NOT NULL)").arg(table));
  connection.execute(QStringLiteral("INSERT INTO %1 (version) VALUES ($1)").arg(table), {version});
}

}  // namespace pg

PgEngine::PgEngine(std::unique_ptr<pg::Connection> connection) : connection_(std::move(connection)) {}

void PgEngine::execute(const QString& sql, const QVariantList& values) {
  connection_->execute(inOwnPlaceholders(sql), values);
}

Recordset PgEngine::readAll(const QString& sql, const QVariantList& values) {
  return connection_->openRecordset(inOwnPlaceholders(sql), values);
}

// The server's answer comes whole in any case.
bool PgEngine::forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<bool(const Row&)>& visit) {
  const Recordset rows = readAll(sql, values);
  RecordsetRow row(rows);
  for (; row.index < rows.RecordCount(); ++row.index)
    if (!visit(row)) return false;
  return true;
}

qint64 PgEngine::lastInsertId() { return readAll(QStringLiteral("SELECT lastval()"), {}).Fields(0).toLongLong(); }

// ?N becomes $N, a bare ? the next number after the highest so far, as SQLite counts them. Texts
// in quotes are left alone.
QString PgEngine::inOwnPlaceholders(const QString& sql) const {
  QString result;
  result.reserve(sql.size() + 8);
  int highest = 0;
  QChar quote;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      result += c;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      result += c;
    } else if (c == u'?') {
      qsizetype end = i + 1;
      while (end < sql.size() && sql[end].isDigit()) ++end;
      const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : highest + 1;
      highest = qMax(highest, number);
      result += QLatin1Char('$') + QString::number(number);
      i = end - 1;
    } else {
      result += c;
    }
  }
  return result;
}

ChangeMark PgEngine::changeMark(const QString& table) {
  ChangeMark mark;
  mark.dataVersion = connection_->changeCount(table);
  return mark;
}

QStringList PgEngine::columns(const QString& table) {
  QStringList names;
  for (Recordset rs = readAll(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                             "WHERE table_schema = current_schema() AND table_name = ? "
                                             "ORDER BY ordinal_position"),
                              {asUnquotedName(table)});
       !rs.Eof(); rs.MoveNext())
    names << rs.text(0);
  return names;
}

bool PgEngine::hasIndex(const QString& name) {
  return !readAll(QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?"),
                  {asUnquotedName(name)})
              .Eof();
}

// The transaction that wrote the row last.
QString PgEngine::rowVersion() const { return QStringLiteral("CAST(CAST(xmin AS text) AS bigint)"); }

void PgEngine::snapshotInto(const QString&) {
  throw DbError(QStringLiteral("a server book is copied by its server, not by the program"));
}
