#pragma once
// A fresh program folder for one test, so no test ever touches the user's real book, and a fresh
// configuration folder, so the sealing key is the test's own and never reaches a real keyring.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

struct TestHome {
  QTemporaryDir dir;
  TestHome() {
    qputenv("NUBRELO_HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  QString file(const QString& name) const { return dir.filePath(name); }
};

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
