#include <QtTest>

#include "editor/clipboard_split.h"

namespace {

// A text of `count` bracketed addresses followed by a name outside all brackets.
QString addressList(int count) {
  QString text;
  for (int i = 1; i <= count; ++i) text += QStringLiteral("<a%1@x.jp> ").arg(i);
  return text + QStringLiteral("山田");
}

}  // namespace

class TestClipboardSplit : public QObject {
  Q_OBJECT

 private slots:
  void pieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("kinds in their order, rest last")
        << "rest (P) [S] <A> \"Q\"" << QStringList{"Q", "A", "S", "P", "rest"};
    QTest::newRow("same kind from the left") << "<b> x <a>" << QStringList{"b", "a", "x"};
    QTest::newRow("empty brackets give an empty piece") << "<>" << QStringList{""};
    QTest::newRow("unclosed takes the rest, later kinds see what is left") << "(n <a@x" << QStringList{"a@x", "n "};
    QTest::newRow("line break trimmed") << " 山田 太郎 \r\n" << QStringList{"山田 太郎"};
    QTest::newRow("empty") << "" << QStringList{};
  }
  void pieces() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(clipboard_split::cutPieces(text), expected);
  }

  // A null expected text: the box is not touched.
  void nameAndAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("name <address>") << "山田 太郎 <taro@x.jp>"
                                    << "山田 太郎"
                                    << "taro@x.jp";
    QTest::newRow("\"name\" <address>") << "\"Yamada, Taro\" <taro@x.jp>"
                                        << "Yamada, Taro"
                                        << "taro@x.jp";
    QTest::newRow("name <address> (note): the outside text wins") << "山田 <taro@x.jp> (営業部)"
                                                                  << "山田"
                                                                  << "taro@x.jp";
    QTest::newRow("no brackets, no at sign") << "  山田 太郎  "
                                             << "山田 太郎" << QString();
    QTest::newRow("no brackets, an address") << "taro@x.jp" << QString() << "taro@x.jp";
    QTest::newRow("empty") << "" << QString() << QString();
    QTest::newRow("<>") << "<>" << QString() << QString();
    QTest::newRow("unclosed bracket") << "山田 <taro@x.jp"
                                      << "山田"
                                      << "taro@x.jp";
    QTest::newRow("later kind replaces earlier") << "[a@x.jp] <b@x.jp>" << QString() << "a@x.jp";
    QTest::newRow("eleven pieces: the eleventh unused") << addressList(10) << QString() << "a10@x.jp";
    QTest::newRow("more than eleven: only the first ten") << addressList(14) << QString() << "a10@x.jp";
    QTest::newRow("nine pieces and a name") << addressList(9) << "山田"
                                            << "a9@x.jp";
  }
  void nameAndAddress() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, address);
    const clipboard_split::NameAndAddress result = clipboard_split::split(text);
    QCOMPARE(result.name.has_value(), !name.isNull());
    QCOMPARE(result.name.value_or(QString()), name);
    QCOMPARE(result.address.has_value(), !address.isNull());
    QCOMPARE(result.address.value_or(QString()), address);
  }
};

QTEST_APPLESS_MAIN(TestClipboardSplit)
#include "tst_clipboard_split.moc"
