#include "startup/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "platform/pg_connection.h"
#include "startup/create_server_book.h"

namespace startup {

namespace {

// The options QGuiApplication, QApplication and the X11 platform take out of the command line
// themselves; they are known here only so that they are not refused before QApplication sees them.
const char* const kQtOptionsWithValue[] = {
    "platform",   "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowtitle",
    "title",      "qwindowicon",        "icon",          "session", "display",         "name",     "style",
    "stylesheet", "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

void addQtOptions(QCommandLineParser& parser) {
  for (const char* name : kQtOptionsWithValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kQtFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// A reply that only says something.
EarlyExit saying(int exitCode, const QString& text) {
  EarlyExit reply;
  reply.exitCode = exitCode;
  reply.text = text;
  return reply;
}

EarlyExit refused(const QString& reason) {
  return saying(1, QStringLiteral("nubrelo: %1\nTry 'nubrelo --help' for the options.\n").arg(reason));
}

// --add-server-user <url> <user> reader|writer.
EarlyExit serverUserStep(const QString& url, const QStringList& arguments) {
  if (const QString error = pg::parseUrl(url).error; !error.isEmpty()) return refused(error);
  const QStringList groups = {QStringLiteral("reader"), QStringLiteral("writer")};
  if (arguments.size() != 2 || arguments[0].isEmpty() || !groups.contains(arguments[1]))
    return refused(QStringLiteral("--add-server-user takes <url> <user> reader|writer."));
  EarlyExit reply;
  reply.serverUser = EarlyExit::ServerUser{
      url, arguments[0], arguments[1] == groups[1] ? server_book::Group::Writer : server_book::Group::Reader};
  return reply;
}

// --create-server-book <url> or --upgrade-server-book <url>: the work named by step.
EarlyExit serverBookStep(const QString& url, QString EarlyExit::*step) {
  if (const QString error = pg::parseUrl(url).error; !error.isEmpty()) return refused(error);
  EarlyExit work;
  work.*step = url;
  return work;
}

// The texts of --help, in English or in Japanese.
struct HelpTexts {
  QString description, help, version, serverBook, serverUpgrade, serverUser;
};

const HelpTexts& helpTexts(bool japanese) {
  static const HelpTexts englishTexts{
      QStringLiteral("Nubrelo, an e-mail address book for Japanese users.\n"
                     "The book (data.mdb) lives in $NUBRELO_HOME when it is set, else beside the\n"
                     "program when data.mdb is there, else in $XDG_DATA_HOME/nubrelo\n"
                     "(~/.local/share/nubrelo). See nubrelo(1)."),
      QStringLiteral("Show this help and exit."),
      QStringLiteral("Show the version and exit."),
      QStringLiteral("Copy the book into a new shared book in the empty database at <url>\n"
                     "(postgresql://host[:port]/dbname) and exit. The administrator logs in by\n"
                     "libpq's rules (PGUSER, PGPASSWORD, ~/.pgpass) or is asked for a password."),
      QStringLiteral("Bring the shared book at <url>, made by an earlier version, up to this version in one "
                     "transaction (the writers' lock table, the database closed to other roles, the current "
                     "password function) and exit; a current book is left as it is. The administrator logs in as "
                     "for --create-server-book."),
      QStringLiteral("With the arguments <user> reader|writer: give the person <user> a login of "
                     "their own to the shared book at <url>, in its reading or writing group, and exit. A new "
                     "login's password is asked on the terminal; the administrator logs in as for "
                     "--create-server-book.")};
  // Qt wraps by characters, not by their width: short lines keep the wide ones inside 80 columns.
  static const HelpTexts japaneseTexts{
      QStringLiteral("Nubrelo は日本語のメールアドレス帳です。\n"
                     "住所録（data.mdb）は、環境変数 $NUBRELO_HOME があればそのフォルダー、\n"
                     "プログラムと同じフォルダーに data.mdb があればそこ、\n"
                     "それ以外は $XDG_DATA_HOME/nubrelo（~/.local/share/nubrelo）にあります。\n"
                     "詳しくは nubrelo(1) をご覧ください。"),
      QStringLiteral("このヘルプを表示して終了します。"),
      QStringLiteral("バージョンを表示して終了します。"),
      QStringLiteral("住所録を <url>（postgresql://ホスト[:ポート]/\n"
                     "データベース名）の空のデータベースに写して、\n"
                     "共有住所録を作り、終了します。管理者は\n"
                     "libpq の方法（PGUSER、PGPASSWORD、\n"
                     "~/.pgpass）でログインし、パスワードが\n"
                     "なければ端末で尋ねます。"),
      QStringLiteral("以前の版で作った <url> の共有住所録を\n"
                     "今の版にして終了します（書き込みロックの\n"
                     "表を作り、データベースをほかのロールに\n"
                     "閉じ、パスワードの関数を今のものにします）。\n"
                     "今の版の住所録は何も変わりません。管理者の\n"
                     "ログインは --create-server-book と同じです。"),
      QStringLiteral("引数 <ユーザー> reader|writer とともに使います。\n"
                     "<url> の共有住所録に <ユーザー> 自身の\n"
                     "ログインを作り、読み取り専用（reader）か\n"
                     "更新あり（writer）の側に入れて終了します。\n"
                     "新しいログインのパスワードは端末で尋ねます。\n"
                     "管理者のログインは --create-server-book と\n"
                     "同じです。")};
  return japanese ? japaneseTexts : englishTexts;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set names the language of messages.
bool wantsJapanese(const QProcessEnvironment& environment) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString locale = environment.value(QString::fromLatin1(name));
    if (!locale.isEmpty()) return locale.startsWith(QStringLiteral("ja"));
  }
  return false;
}

// Qt's own headings, which its translations would give only to an application object.
QString inJapanese(QString help) {
  return help.replace(QStringLiteral("Usage: "), QStringLiteral("使い方: "))
      .replace(QStringLiteral("[options]"), QStringLiteral("[オプション]"))
      .replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nオプション:\n"));
}

bool isSet(const QProcessEnvironment& environment, const char* name) {
  return !environment.value(QString::fromLatin1(name)).isEmpty();
}

}  // namespace

std::optional<EarlyExit> readCommandLine(const QStringList& arguments, const QProcessEnvironment& environment) {
  QCommandLineParser parser;
  // Qt's options are single-dash words (-platform, -style); ours are also taken as --help, -h.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const bool japanese = wantsJapanese(environment);
  const HelpTexts& texts = helpTexts(japanese);
  parser.setApplicationDescription(texts.description);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, texts.help);
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, texts.version);
  const QCommandLineOption serverBook(QStringLiteral("create-server-book"), texts.serverBook, QStringLiteral("url"));
  const QCommandLineOption serverUpgrade(QStringLiteral("upgrade-server-book"), texts.serverUpgrade,
                                         QStringLiteral("url"));
  const QCommandLineOption serverUser(QStringLiteral("add-server-user"), texts.serverUser, QStringLiteral("url"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(serverBook);
  parser.addOption(serverUpgrade);
  parser.addOption(serverUser);
  addQtOptions(parser);

  if (!parser.parse(arguments)) return refused(parser.errorText());
  // Qt takes the program's name from the application object, which does not exist yet.
  if (parser.isSet(help)) {
    const QString text = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("nubrelo"));
    return saying(0, japanese ? inJapanese(text) : text);
  }
  if (parser.isSet(version)) return saying(0, QStringLiteral("nubrelo " NUBRELO_VERSION "\n"));
  if (parser.isSet(serverUser)) return serverUserStep(parser.value(serverUser), parser.positionalArguments());
  if (!parser.positionalArguments().isEmpty())
    return refused(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
  // Done on the terminal, so they need no display.
  if (parser.isSet(serverBook)) return serverBookStep(parser.value(serverBook), &EarlyExit::serverBookUrl);
  if (parser.isSet(serverUpgrade)) return serverBookStep(parser.value(serverUpgrade), &EarlyExit::upgradeUrl);
  // Without a display QApplication aborts with a long text about platform plugins.
  if (!parser.isSet(QStringLiteral("platform")) && !isSet(environment, "QT_QPA_PLATFORM") &&
      !isSet(environment, "DISPLAY") && !isSet(environment, "WAYLAND_DISPLAY"))
    return saying(1, QStringLiteral("nubrelo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                    "start it from a desktop session.\n"));
  return std::nullopt;
}

std::optional<int> answerBeforeWindow(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const std::optional<EarlyExit> reply = readCommandLine(arguments, QProcessEnvironment::systemEnvironment());
  if (!reply) return std::nullopt;
  if (reply->serverUser) {
    const EarlyExit::ServerUser& step = *reply->serverUser;
    return addServerUser(step.url, step.user, step.group);
  }
  if (!reply->upgradeUrl.isEmpty()) return upgradeServerBook(reply->upgradeUrl);
  if (!reply->serverBookUrl.isEmpty()) {
    // The book's folder may be the executable's, which only an application object knows.
    QCoreApplication app(argc, argv);
    return createServerBook(reply->serverBookUrl);
  }
  std::fputs(reply->text.toLocal8Bit().constData(), reply->exitCode == 0 ? stdout : stderr);
  return reply->exitCode;
}

}  // namespace startup
