#include "startup/create_server_book.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/database.h"
#include "platform/pg_connection.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/terminal.h"
#include "store/server_book.h"
#include "store/settings.h"

namespace startup {

namespace {

struct Refusal {
  QString reason;
};

void say(std::FILE* stream, const QString& text) {
  std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

QString ask(const QString& prompt) {
  const std::optional<QString> answer = terminal::readSecret(prompt);
  if (!answer) throw Refusal{QStringLiteral("入力が終わりました。")};
  return *answer;
}

// libpq's own rules first (PGUSER, PGPASSWORD, ~/.pgpass); a prompt only when the server asks
// for a password that they did not give.
std::unique_ptr<pg::Connection> administrator(const pg::ServerAddress& address) {
  try {
    return std::make_unique<pg::Connection>(address, QString(), QString());
  } catch (const pg::LoginError& refused) {
    if (!refused.passwordNeeded()) throw;
  }
  return std::make_unique<pg::Connection>(address, QString(), ask(QStringLiteral("管理者のパスワード: ")));
}

// A password the local book demands must be typed as it is; one it does not demand is typed
// twice. Empty: no program gets in with it.
QString bookPassword(Database& local, const QString& code, const QString& name) {
  const QString typed = ask(QStringLiteral("%1（空にするとこのパスワードでは開けません）: ").arg(name));
  const std::optional<QString> demanded = settings::read(local, code);
  if (demanded) {
    if (!secrets::verifyPassword(*demanded, typed))
      throw Refusal{QStringLiteral("%1がこのアドレス帳に設定されたものと一致しません。").arg(name)};
  } else if (ask(QStringLiteral("%1（確認）: ").arg(name)) != typed) {
    throw Refusal{QStringLiteral("%1が確認のものと一致しません。").arg(name)};
  }
  return typed;
}

// A password for a new login, typed twice.
QString newLoginPassword(const QString& user) {
  const QString typed = ask(QStringLiteral("ユーザー「%1」のパスワード: ").arg(user));
  if (typed.isEmpty()) throw Refusal{QStringLiteral("パスワードが空です。")};
  if (ask(QStringLiteral("ユーザー「%1」のパスワード（確認）: ").arg(user)) != typed)
    throw Refusal{QStringLiteral("パスワードが確認のものと一致しません。")};
  return typed;
}

// Runs an administrator's step and tells how it ended; the exit code.
int runStep(const QString& failed, const std::function<QString()>& step) {
  try {
    say(stdout, step());
    return 0;
  } catch (const Refusal& refusal) {
    say(stderr, QStringLiteral("nubrelo: ") + refusal.reason);
  } catch (const std::runtime_error& error) {
    say(stderr, QStringLiteral("nubrelo: %1: ").arg(failed) + QString::fromUtf8(error.what()));
  }
  return 1;
}

pg::ServerAddress addressOf(const QString& url) {
  const pg::ParsedUrl parsed = pg::parseUrl(url);
  if (!parsed.error.isEmpty()) throw Refusal{parsed.error};
  return parsed.address;
}

}  // namespace

int createServerBook(const QString& url) {
  return runStep(QStringLiteral("サーバーに共有アドレス帳を作成できませんでした"), [&url] {
    const pg::ServerAddress address = addressOf(url);
    Database local;
    if (const Database::OpenError error = local.open(program_folder::dataFile(), bookFilePassword());
        error != Database::OpenError::None)
      throw Refusal{describe(error)};
    const QString reader = bookPassword(local, settings::kAccessPassword, QStringLiteral("アクセスパスワード"));
    const QString writer = bookPassword(local, settings::kUpdatePassword, QStringLiteral("更新パスワード"));
    const std::unique_ptr<pg::Connection> admin = administrator(address);
    server_book::create(*admin, local, reader, writer);
    const server_book::Roles roles = server_book::roles(address.database);
    return QStringLiteral("サーバーに共有アドレス帳を作成しました: %1（読み取り用ロール %2、更新用ロール %3）")
        .arg(url, roles.reader, roles.writer);
  });
}

int upgradeServerBook(const QString& url) {
  return runStep(QStringLiteral("共有アドレス帳を今の版にできませんでした"), [&url] {
    const std::unique_ptr<pg::Connection> admin = administrator(addressOf(url));
    const QStringList changes = server_book::upgrade(*admin);
    if (changes.isEmpty()) return QStringLiteral("共有アドレス帳 %1 はすでに今の版です。何も変えていません。").arg(url);
    return QStringLiteral("共有アドレス帳 %1 を今の版にしました。\n").arg(url) + changes.join(QLatin1Char('\n'));
  });
}

int addServerUser(const QString& url, const QString& user, server_book::Group group) {
  return runStep(QStringLiteral("ユーザーを加えられませんでした"), [&] {
    const std::unique_ptr<pg::Connection> admin = administrator(addressOf(url));
    // A book of an earlier version takes logins too, before or after its upgrade.
    if (const QString missing = server_book::missingTable(*admin); !missing.isEmpty())
      throw Refusal{QStringLiteral("このデータベースは共有アドレス帳ではありません。") + missing};
    const QString password = server_book::roleExists(*admin, user) ? QString() : newLoginPassword(user);
    server_book::addUser(*admin, user, group, password);
    const server_book::Roles roles = server_book::roles(admin->database());
    return QStringLiteral("ユーザー「%1」を共有アドレス帳 %2 の%3（%4）に加えました。")
        .arg(user, url, group == server_book::Group::Writer ? QStringLiteral("更新用") : QStringLiteral("読み取り用"),
             group == server_book::Group::Writer ? roles.writer : roles.reader);
  });
}

}  // namespace startup
