#include "store/server_book.h"

#include <QStringList>
#include <map>
#include <optional>

#include "platform/database.h"
#include "platform/pg_connection.h"
#include "platform/pg_engine.h"
#include "store/book.h"
#include "store/settings.h"

namespace server_book {

namespace {

// The server keeps role names to 63 bytes and cuts longer ones, which could make the two alike.
constexpr int kLongestRoleName = 63;
// Rows per INSERT while copying: few round trips, far below the server's 65,535 parameters.
constexpr int kRowsPerInsert = 200;
// The stored forms the server takes as such (an MD5 digest, or a SCRAM-SHA-256 secret with its
// 32-byte keys); anything else it would take as a clear password and store its hash itself.
const QString kStoredPasswordForm = QStringLiteral(
    "^(md5[0-9a-f]{32}|SCRAM-SHA-256\\$[1-9][0-9]*:[A-Za-z0-9+/]+={0,2}\\$[A-Za-z0-9+/]{43}=:[A-Za-z0-9+/]{43}=)$");
// The table whose lock writers take for each change: only the writing role may lock it.
const QString kWriteLock = QStringLiteral("nubrelo_write_lock");

// Each column type of the local book in the server's words. Counters stay counters that no
// client can set, so a number once given is never given again. Texts compare by code point,
// whatever the server's locale, so that lower() changes only A to Z and an order by a text is
// the same as on the local engine.
QString serverType(const QString& localType) {
  static const std::map<QString, QString> kTypes = {
      {QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
       QStringLiteral("bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")},
      {QStringLiteral("INTEGER"), QStringLiteral("bigint")},
      {QStringLiteral("TEXT"), QStringLiteral("text COLLATE \"C\"")},
      {QStringLiteral("TEXT UNIQUE"), QStringLiteral("text COLLATE \"C\" UNIQUE")},
      {QStringLiteral("BOOLEAN DEFAULT 0"), QStringLiteral("boolean DEFAULT false")},
  };
  const auto found = kTypes.find(localType);
  if (found == kTypes.end()) throw DbError(QStringLiteral("no server type for column type ") + localType);
  return found->second;
}

bool isCounter(const char* definition) { return QByteArray(definition).endsWith("AUTOINCREMENT"); }

QStringList columnNames(const book::Table& table) {
  QStringList names;
  for (const char* column : table.columns) names << book::columnName(column);
  return names;
}

// Names are written unquoted, as every statement of the program writes them, so that ID and
// ID2 fold to the same lower-case names here and there.
void createTable(pg::Connection& admin, const book::Table& table) {
  QStringList columns;
  for (const char* column : table.columns) {
    const QString definition = QString::fromUtf8(column);
    columns << book::columnName(column) + QLatin1Char(' ') + serverType(definition.section(QLatin1Char(' '), 1));
  }
  admin.execute(
      QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromUtf8(table.name), columns.join(QStringLiteral(", "))));
}

void createIndexes(pg::Connection& admin) {
  for (const char* sql : book::indexes()) admin.execute(QString::fromUtf8(sql));
}

void createTables(pg::Connection& admin) {
  for (const book::Table& table : book::tables()) createTable(admin, table);
  createIndexes(admin);
  // The statements ask where a text occurs in a key, as the local engine's instr answers.
  admin.execute(
      QStringLiteral("CREATE FUNCTION instr(text, text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT "
                     "PARALLEL SAFE RETURN strpos($1, $2)"));
}

void countChangesOf(pg::Connection& admin, const QString& table) {
  admin.execute(QStringLiteral("INSERT INTO nubrelo_changes (name) VALUES ($1)"), {table});
  admin.execute(QStringLiteral("CREATE TRIGGER nubrelo_count_change AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                               "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION nubrelo_count_change()")
                    .arg(table));
}

// Every statement that changes a table counts one in nubrelo_changes, so that a program can tell
// cheaply whether its lists are still current. The count is kept with the owner's rights: the
// roles may read it, never set it.
void countChanges(pg::Connection& admin) {
  admin.execute(
      QStringLiteral("CREATE TABLE nubrelo_changes (name text COLLATE \"C\" PRIMARY KEY, "
                     "changes bigint NOT NULL DEFAULT 0)"));
  admin.execute(
      QStringLiteral("CREATE FUNCTION nubrelo_count_change() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                     "SET search_path = pg_catalog, public AS $$ BEGIN "
                     "UPDATE public.nubrelo_changes SET changes = changes + 1 WHERE name = TG_TABLE_NAME; "
                     "RETURN NULL; END $$"));
  admin.execute(QStringLiteral("REVOKE ALL ON FUNCTION nubrelo_count_change() FROM PUBLIC"));
  for (const book::Table& table : book::tables()) countChangesOf(admin, QString::fromUtf8(table.name));
}

void createRole(pg::Connection& admin, const QString& role, const QString& password) {
  // Role statements take no bound values: the name and the password's stored form are quoted by
  // libpq. A role without a password cannot log in with one.
  const QString stored =
      password.isEmpty() ? QStringLiteral("NULL") : admin.literal(admin.encryptedPassword(password, role));
  admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(admin.identifier(role), stored));
}

// The owner's settings window gives the roles new passwords through one function that runs with
// the book owner's rights, may change these two roles only, and takes only a password's stored
// form. Replaced in place, the function keeps its owner.
void defineSetPassword(pg::Connection& admin, const Roles& roles) {
  admin.execute(
      QStringLiteral("CREATE OR REPLACE FUNCTION nubrelo_set_password(which text, stored text) RETURNS void "
                     "LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $body$ "
                     "DECLARE target text; BEGIN "
                     "target := CASE which WHEN 'reader' THEN %1 WHEN 'writer' THEN %2 END; "
                     "IF target IS NULL THEN RAISE EXCEPTION 'no such role of the book: %', which; END IF; "
                     "IF stored IS NOT NULL AND stored !~ %3 THEN "
                     "RAISE EXCEPTION 'only the stored form of a password is taken'; END IF; "
                     "EXECUTE format('ALTER ROLE %I PASSWORD %L', target, stored); "
                     "UPDATE public.nubrelo_passwords SET given = stored IS NOT NULL WHERE role = which; END $body$")
          .arg(admin.literal(roles.reader), admin.literal(roles.writer), admin.literal(kStoredPasswordForm)));
  admin.execute(QStringLiteral("REVOKE ALL ON FUNCTION nubrelo_set_password(text, text) FROM PUBLIC"));
  admin.execute(QStringLiteral("GRANT EXECUTE ON FUNCTION nubrelo_set_password(text, text) TO %1")
                    .arg(admin.identifier(roles.writer)));
}

// nubrelo_passwords tells the settings window whether each role has a password.
void letWriterSetPasswords(pg::Connection& admin, const Roles& roles, bool readerHasOne, bool writerHasOne) {
  admin.execute(
      QStringLiteral("CREATE TABLE nubrelo_passwords (role text COLLATE \"C\" PRIMARY KEY, "
                     "given boolean NOT NULL)"));
  admin.execute(QStringLiteral("INSERT INTO nubrelo_passwords (role, given) VALUES ('reader', $1), ('writer', $2)"),
                {readerHasOne ? QStringLiteral("true") : QStringLiteral("false"),
                 writerHasOne ? QStringLiteral("true") : QStringLiteral("false")});
  admin.execute(QStringLiteral("GRANT SELECT ON nubrelo_passwords TO %1, %2")
                    .arg(admin.identifier(roles.reader), admin.identifier(roles.writer)));
  defineSetPassword(admin, roles);
}

// Only the book's roles and their members may connect; the database's owner keeps its own right.
void closeDatabase(pg::Connection& admin, const Roles& roles) {
  const QString database = admin.identifier(admin.database());
  admin.execute(QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(database));
  admin.execute(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2, %3")
                    .arg(database, admin.identifier(roles.reader), admin.identifier(roles.writer)));
}

// A table lock needs the right to change the table; the reading role has none on this one.
void createWriteLock(pg::Connection& admin, const Roles& roles) {
  admin.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ()").arg(kWriteLock));
  admin.execute(QStringLiteral("GRANT UPDATE ON %1 TO %2").arg(kWriteLock, admin.identifier(roles.writer)));
}

// The shape of the book's tables, which every program reads before it works on the book.
void recordVersion(pg::Connection& admin, const Roles& roles, int version) {
  pg::storeVersion(admin, version);
  admin.execute(
      QStringLiteral("GRANT SELECT ON %1 TO %2, %3")
          .arg(QString::fromLatin1(pg::kVersionTable), admin.identifier(roles.reader), admin.identifier(roles.writer)));
}

// The writer changes the table, the reader reads it; the writer asks for the number its last row
// was given.
void grantTable(pg::Connection& admin, const Roles& roles, const QString& table) {
  const QString writer = admin.identifier(roles.writer);
  admin.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, admin.identifier(roles.reader)));
  admin.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, writer));
  admin.execute(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(writer));
}

// The reading role changes what the read-only mode may change and nothing else: the selection
// and, through row policies, the window's own five settings.
// The reader may add and change the window's own settings and no other. Made again by an upgrade,
// so that a book made before a window setting existed takes it from its readers too.
void allowReaderWindowSettings(pg::Connection& admin, const QString& reader) {
  QStringList windowCodes;
  for (const QString& code : settings::kWindowSettings) windowCodes << admin.literal(code);
  const QString windowSetting = QStringLiteral("コード IN (%1)").arg(windowCodes.join(QStringLiteral(", ")));
  admin.execute(QStringLiteral("DROP POLICY IF EXISTS reader_adds_window_setting ON パラメータ"));
  admin.execute(QStringLiteral("DROP POLICY IF EXISTS reader_changes_window_setting ON パラメータ"));
  admin.execute(
      QStringLiteral("CREATE POLICY reader_adds_window_setting ON パラメータ FOR INSERT TO %1 WITH CHECK (%2)")
          .arg(reader, windowSetting));
  // Every row is visible to the update, so a change of any other row is refused with an error
  // instead of passing over it without a word.
  admin.execute(QStringLiteral("CREATE POLICY reader_changes_window_setting ON パラメータ FOR UPDATE TO %1 "
                               "USING (true) WITH CHECK (%2)")
                    .arg(reader, windowSetting));
}

// What the reader's policies on the settings allow, to tell whether an upgrade changed them.
QString readerWindowSettings(pg::Connection& admin) {
  return admin
      .openRecordset(QStringLiteral("SELECT string_agg(policyname || ': ' || coalesce(with_check, ''), '; ' ORDER BY "
                                    "policyname) FROM pg_policies WHERE tablename = 'パラメータ' AND policyname IN "
                                    "('reader_adds_window_setting', 'reader_changes_window_setting')"))
      .Fields(0)
      .toString();
}

void grantRights(pg::Connection& admin, const Roles& roles) {
  const QString reader = admin.identifier(roles.reader);
  const QString writer = admin.identifier(roles.writer);
  closeDatabase(admin, roles);
  createWriteLock(admin, roles);
  for (const book::Table& table : book::tables()) grantTable(admin, roles, QString::fromUtf8(table.name));
  admin.execute(QStringLiteral("GRANT SELECT ON nubrelo_changes TO %1, %2").arg(reader, writer));
  admin.execute(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON クローン TO %1").arg(reader));
  // Only the value may change, so a row's code stays what the policy checked.
  admin.execute(QStringLiteral("GRANT INSERT (コード, 値), UPDATE (値) ON パラメータ TO %1").arg(reader));

  admin.execute(QStringLiteral("ALTER TABLE パラメータ ENABLE ROW LEVEL SECURITY"));
  admin.execute(QStringLiteral("CREATE POLICY reader_reads ON パラメータ FOR SELECT TO %1 USING (true)").arg(reader));
  allowReaderWindowSettings(admin, reader);
  admin.execute(
      QStringLiteral("CREATE POLICY writer_all ON パラメータ TO %1 USING (true) WITH CHECK (true)").arg(writer));
}

// What a book demands or presents stays with this installation: the roles' passwords replace
// the first, the others are sealed or hashed for this computer alone.
bool staysLocal(const QString& table, const QVariant& firstColumn) {
  if (table != QStringLiteral("パラメータ")) return false;
  const QString code = firstColumn.toString();
  return code == settings::kAccessPassword || code == settings::kUpdatePassword || code == settings::kStartPassword ||
         code == settings::kSharedPath || code == settings::kSharedUser || code == settings::kSharedAccessPassword ||
         code == settings::kSharedUpdatePassword || code == settings::kInstallationId;
}

void insertRows(pg::Connection& admin, const QString& table, const QStringList& columns, const QVariantList& values) {
  if (values.isEmpty()) return;
  QStringList rows;
  for (qsizetype first = 0; first < values.size(); first += columns.size()) {
    QStringList parameters;
    for (qsizetype i = 0; i < columns.size(); ++i) parameters << QStringLiteral("$%1").arg(first + i + 1);
    rows << QLatin1Char('(') + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  admin.execute(QStringLiteral("INSERT INTO %1 (%2) OVERRIDING SYSTEM VALUE VALUES %3")
                    .arg(table, columns.join(QStringLiteral(", ")), rows.join(QStringLiteral(", "))),
                values);
}

void copyRows(pg::Connection& admin, Database& local) {
  for (const book::Table& table : book::tables()) {
    // The undo journal's steps are the local book's own.
    if (!table.essential) continue;
    const QString name = QString::fromUtf8(table.name);
    const QStringList columns = columnNames(table);
    Recordset rs = local.openRecordset(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QLatin1Char(',')), name));
    QVariantList batch;
    for (; !rs.Eof(); rs.MoveNext()) {
      if (staysLocal(name, rs.Fields(0))) continue;
      for (int i = 0; i < columns.size(); ++i) batch << rs.Fields(i);
      if (batch.size() == kRowsPerInsert * columns.size()) {
        insertRows(admin, name, columns, batch);
        batch.clear();
      }
    }
    insertRows(admin, name, columns, batch);
    // The counters go on where the local book's stopped, deleted rows included.
    if (!isCounter(table.columns.front())) continue;
    const Recordset last =
        local.openRecordset(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name});
    if (last.Eof() || last.Fields(0).toLongLong() < 1) continue;
    admin.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, 'id'), $2)"), {name, last.Fields(0)});
  }
}

}  // namespace

Roles roles(const QString& database) {
  return {database + QStringLiteral("_reader"), database + QStringLiteral("_writer")};
}

namespace {

void checkRoleName(const QString& role, const QString& tooLong) {
  if (role.toUtf8().size() > kLongestRoleName) throw DbError(tooLong.arg(role));
}

}  // namespace

void create(pg::Connection& admin, Database& local, const QString& readerPassword, const QString& writerPassword) {
  const Roles names = roles(admin.database());
  for (const QString& role : {names.reader, names.writer})
    checkRoleName(role, QStringLiteral("データベース名が長すぎます（ロール名「%1」が63バイトを超えます）。"));
  pg::Connection::Transaction transaction(admin);
  createTables(admin);
  countChanges(admin);
  createRole(admin, names.reader, readerPassword);
  createRole(admin, names.writer, writerPassword);
  grantRights(admin, names);
  recordVersion(admin, names, book::kVersion);
  letWriterSetPasswords(admin, names, !readerPassword.isEmpty(), !writerPassword.isEmpty());
  copyRows(admin, local);
  transaction.commit();
}

Access accessOf(pg::Connection& connection) {
  const Roles names = roles(connection.database());
  const Recordset rights = connection.openRecordset(
      QStringLiteral("SELECT pg_has_role($1, 'USAGE'), pg_has_role($2, 'USAGE')"), {names.writer, names.reader});
  if (rights.Fields(0).toBool()) return Access::Updates;
  return rights.Fields(1).toBool() ? Access::ReadOnly : Access::None;
}

bool roleExists(pg::Connection& admin, const QString& user) {
  return !admin.openRecordset(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {user}).Eof();
}

void addUser(pg::Connection& admin, const QString& user, Group group, const QString& password) {
  const Roles names = roles(admin.database());
  if (user.isEmpty() || user == names.reader || user == names.writer)
    throw DbError(
        QStringLiteral("「%1」はこのアドレス帳の共用のロールです。使う人のユーザー名を指定してください。").arg(user));
  checkRoleName(user, QStringLiteral("ユーザー名「%1」が63バイトを超えます。"));
  const QString joined = group == Group::Writer ? names.writer : names.reader;
  const QString left = group == Group::Writer ? names.reader : names.writer;
  pg::Connection::Transaction transaction(admin);
  if (!roleExists(admin, user)) {
    if (password.isEmpty()) throw DbError(QStringLiteral("新しいユーザーのパスワードが空です。"));
    createRole(admin, user, password);
  }
  const QString login = admin.identifier(user);
  admin.execute(QStringLiteral("GRANT %1 TO %2").arg(admin.identifier(joined), login));
  // Moved from one group to the other, a person keeps only the rights of the new one.
  const bool inOther =
      admin.openRecordset(QStringLiteral("SELECT pg_has_role($1, $2, 'MEMBER')"), {user, left}).Fields(0).toBool();
  if (inOther) admin.execute(QStringLiteral("REVOKE %1 FROM %2").arg(admin.identifier(left), login));
  transaction.commit();
}

namespace {

int versionOf(pg::Connection& connection) { return pg::storedVersion(connection).value_or(book::kFirstServerVersion); }

bool lacks(pg::Connection& connection, const QString& table) {
  return connection.openRecordset(QStringLiteral("SELECT to_regclass($1)"), {table}).Fields(0).isNull();
}

bool openToEveryone(pg::Connection& admin) {
  return admin
      .openRecordset(QStringLiteral("SELECT has_database_privilege('public', current_database(), 'CONNECT') OR "
                                    "has_database_privilege('public', current_database(), 'TEMPORARY')"))
      .Fields(0)
      .toBool();
}

// Empty when there is no such function.
QString setPasswordDefinition(pg::Connection& admin) {
  return admin
      .openRecordset(QStringLiteral("SELECT pg_get_functiondef(to_regprocedure('nubrelo_set_password(text, text)'))"))
      .Fields(0)
      .toString();
}

// The tables a later version added (the undo journal), made as create makes them, and the
// version raised; what it made, in Japanese.
QStringList addLaterTables(pg::Connection& admin, const Roles& roles) {
  QStringList made;
  for (const book::Table& table : book::tables()) {
    const QString name = QString::fromUtf8(table.name);
    if (!lacks(admin, name)) continue;
    createTable(admin, table);
    countChangesOf(admin, name);
    grantTable(admin, roles, name);
    made << QStringLiteral("表「%1」を作りました。").arg(name);
  }
  createIndexes(admin);
  if (versionOf(admin) < book::kVersion) pg::storeVersion(admin, book::kVersion);
  return made;
}

}  // namespace

QString missingTable(pg::Connection& connection) {
  QStringList names;
  for (const book::Table& table : book::tables())
    if (table.essential) names << QString::fromUtf8(table.name);
  names << QStringLiteral("nubrelo_changes") << QStringLiteral("nubrelo_passwords");
  for (const QString& name : names) {
    if (lacks(connection, name)) return QStringLiteral("表「%1」がありません。").arg(name);
  }
  return QString();
}

QString missingPart(pg::Connection& connection) {
  if (const QString missing = missingTable(connection); !missing.isEmpty()) return missing;
  if (const QString newer = book::newerVersion(versionOf(connection)); !newer.isEmpty()) return newer;
  if (lacks(connection, kWriteLock))
    return QStringLiteral(
               "このアドレス帳は以前の版で作られています。サーバーの管理者に「nubrelo --upgrade-server-book "
               "%1」を実行してもらってください。")
        .arg(connection.url());
  return QString();
}

QStringList upgrade(pg::Connection& admin) {
  const Roles names = roles(admin.database());
  pg::Connection::Transaction transaction(admin);
  if (const QString missing = missingTable(admin); !missing.isEmpty())
    throw DbError(QStringLiteral("このデータベースは共有アドレス帳ではありません。") + missing);
  if (const QString newer = book::newerVersion(versionOf(admin)); !newer.isEmpty()) throw DbError(newer);
  // That the lock table is there already is no news to the administrator.
  admin.execute(QStringLiteral("SET LOCAL client_min_messages = warning"));
  QStringList changes;
  if (openToEveryone(admin))
    changes << QStringLiteral("データベース「%1」に接続できるのを、このアドレス帳のロールとその利用者だけにしました。")
                   .arg(admin.database());
  closeDatabase(admin, names);
  if (lacks(admin, kWriteLock))
    changes << QStringLiteral("更新用のロールだけが取れる書き込みロックの表「%1」を作りました。").arg(kWriteLock);
  createWriteLock(admin, names);
  if (!pg::storedVersion(admin)) {
    recordVersion(admin, names, book::kFirstServerVersion);
    changes << QStringLiteral("表の形式を記録する表「%1」を作りました。").arg(QString::fromLatin1(pg::kVersionTable));
  }
  const QString readerSettings = readerWindowSettings(admin);
  allowReaderWindowSettings(admin, admin.identifier(names.reader));
  if (readerWindowSettings(admin) != readerSettings)
    changes << QStringLiteral("閲覧用のロールが保存できる画面の設定に、この版で増えた設定を加えました。");
  changes << addLaterTables(admin, names);
  const QString before = setPasswordDefinition(admin);
  defineSetPassword(admin, names);
  if (setPasswordDefinition(admin) != before)
    changes << QStringLiteral("関数「nubrelo_set_password」を、パスワードの検証用の形だけを受け取る今の版にしました。");
  transaction.commit();
  return changes;
}

namespace {

// The role that logs in with the password the setting names, as nubrelo_passwords calls it.
std::optional<QString> roleOf(const QString& code) {
  if (code == settings::kAccessPassword) return QStringLiteral("reader");
  if (code == settings::kUpdatePassword) return QStringLiteral("writer");
  return std::nullopt;
}

pg::Connection& serverOf(Database& db) {
  if (!db.server()) throw DbError(QStringLiteral("no server book is open"));
  return *db.server();
}

}  // namespace

bool demandedByRole(const Database& db, const QString& code) {
  return db.logsInWithRoles() && roleOf(code).has_value();
}

bool rolePasswordGiven(Database& db, const QString& code) {
  const Recordset given =
      db.openRecordset(QStringLiteral("SELECT given FROM nubrelo_passwords WHERE role = ?"), {roleOf(code).value()});
  return !given.Eof() && given.Fields(0).toBool();
}

QString rolePasswordForm(Database& db, const QString& code, const QString& password) {
  pg::Connection& server = serverOf(db);
  const Roles names = roles(server.database());
  return server.encryptedPassword(password,
                                  roleOf(code).value() == QLatin1String("reader") ? names.reader : names.writer);
}

void setRolePassword(Database& db, const QString& code, const QString& storedForm) {
  db.execute(QStringLiteral("SELECT nubrelo_set_password(?, ?)"),
             {roleOf(code).value(), storedForm.isEmpty() ? QVariant() : QVariant(storedForm)});
}

}  // namespace server_book
