// No password used with the program is ever found in the clear in a file it writes or in what
// it prints.
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "main_window/main_window.h"
#include "platform/program_folder.h"
#include "platform/sealing_key.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "settings_window/settings_window.h"
#include "startup/password_prompt.h"
#include "store/book.h"
#include "store/module1.h"
#include "store/presented_passwords.h"
#include "shown_window.h"
#include "test_home.h"

namespace {

QStringList printed;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { printed << message; }

// Every form a password could take in a file: UTF-8, UTF-16 (the book's own), CP932.
QList<QByteArray> encodings(const QString& password) {
  QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
  return {password.toUtf8(), utf16, QStringEncoder("CP932")(password)};
}

}  // namespace

class TestSecrets : public QObject {
  Q_OBJECT

 private slots:
  void noPasswordInTheClear() {
    TestHome home;
    seams::TestSeams ui;
    qInstallMessageHandler(capture);
    const QStringList passwords = {QStringLiteral("Start-Pw-731"), QStringLiteral("Access-Pw-842"),
                                   QStringLiteral("Update-Pw-953"), QStringLiteral("秘密の合言葉"),
                                   QStringLiteral("Present-Pw-175")};
    book::create(program_folder::dataFile(), bookFilePassword());
    {
      Form1 main;
      QVERIFY(main.Form_Load());
      Module1::db.execute(
          QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('a','a@x.jp','a',' ')"));
      main.Command4->click();
      Form6* settings = shown<Form6>();
      QVERIFY(settings);
      settings->Text2->setText(passwords[0]);
      settings->Check1->setChecked(true);
      settings->Text3->setText(passwords[1]);
      settings->Text4->setText(passwords[2]);
      settings->Check2->setChecked(true);
      settings->Text7->setText(program_folder::dataFile());
      settings->Text5->setText(passwords[3]);
      settings->Text6->setText(passwords[4]);
      settings->Command3->click();  // restarts the main window, which asks for the password
      PasswordPrompt* prompt = shown<PasswordPrompt>();
      QVERIFY(prompt);
      prompt->passwordBox->setText(passwords[0]);
      prompt->okButton->click();
      QVERIFY(main.isVisible());
      main.MSFlexGrid1_DblClick();
      main.close();
    }
    qInstallMessageHandler(nullptr);
    QStringList files;
    for (QDirIterator it(home.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
      files << it.next();
    QVERIFY(files.contains(program_folder::backupFile()));
    QVERIFY(files.contains(program_folder::handOffPage()));
    const QByteArray output = (printed.join(QLatin1Char('\n')) + ui.told.join(QLatin1Char('\n'))).toUtf8();
    for (const QString& password : passwords) {
      for (const QByteArray& form : encodings(password)) {
        for (const QString& file : files) QVERIFY2(!fileBytes(file).contains(form), qPrintable(file));
        QVERIFY(!output.contains(password.toUtf8()));
      }
    }
  }

  // What the program itself holds (the built-in file password) opens no presented password, nor
  // does another user's key: only this installation's.
  void presentedPasswordsOpenOnlyWithTheInstallationsKey() {
    TestHome home;
    const QString password = QStringLiteral("Present-Pw-175");
    const QString stored = presented_passwords::sealed(password);
    QVERIFY(stored.startsWith(QLatin1String("sealed2:")));
    QString asIfOld = stored;
    asIfOld.replace(0, 8, QStringLiteral("sealed1:"));
    QCOMPARE(secrets::unsealOld(asIfOld, bookFilePassword()), std::nullopt);
    QCOMPARE(secrets::unseal(stored, sealing_key::obtain()), std::optional<QString>(password));
    TestHome otherUser;
    QCOMPARE(secrets::unseal(stored, sealing_key::obtain()), std::nullopt);
  }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
