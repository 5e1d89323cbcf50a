#include "store/read_only_guard.h"

#include "store/settings.h"

#include "platform/database.h"

namespace read_only_guard {

namespace {

const char* const kRefusal = "SELECT RAISE(ABORT, '読み取り専用の共有アドレス帳です。'); END";

// The window's settings as a list of SQL literals: ('ＴＯＰx', …).
QString windowSettingsList() {
  QStringList literals;
  for (QString code : settings::kWindowSettings)
    literals << QLatin1Char('\'') + code.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  return QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace

void install(Database& db) {
  // Temporary triggers live in this connection only; the shared file itself is not changed.
  for (const char* table : {"メール", "コード", "名簿"}) {
    for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
      db.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS read_only_%1_%2 BEFORE %2 ON main.%1 BEGIN %3")
                     .arg(QString::fromUtf8(table), QString::fromLatin1(change), QString::fromUtf8(kRefusal)));
    }
  }
  const QString settings = windowSettingsList();
  db.execute(
      QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS read_only_settings_insert BEFORE INSERT ON main.パラメータ "
                     "WHEN NEW.コード NOT IN %1 BEGIN %2")
          .arg(settings, QString::fromUtf8(kRefusal)));
  db.execute(
      QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS read_only_settings_update BEFORE UPDATE ON main.パラメータ "
                     "WHEN OLD.コード NOT IN %1 OR NEW.コード NOT IN %1 BEGIN %2")
          .arg(settings, QString::fromUtf8(kRefusal)));
  db.execute(
      QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS read_only_settings_delete BEFORE DELETE ON main.パラメータ "
                     "WHEN OLD.コード NOT IN %1 BEGIN %2")
          .arg(settings, QString::fromUtf8(kRefusal)));
}

}  // namespace read_only_guard
