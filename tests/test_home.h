#pragma once
// A fresh program folder for one test, so no test ever touches the user's real book.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

struct TestHome {
  QTemporaryDir dir;
  TestHome() { qputenv("NUBRELO_HOME", dir.path().toUtf8()); }
  QString file(const QString& name) const { return dir.filePath(name); }
};

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
