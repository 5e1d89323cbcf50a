// "アドレスインポート" and "アドレスエクスポート".
#include <QCheckBox>
#include <QComboBox>

#include "csv_import/form4.h"
#include "platform/ui_seams.h"
#include "settings_window/address_export.h"
#include "settings_window/form6.h"

void Form6::Command10_Click() {
  const std::optional<QString> path =
      seams::fileDialogs().openFile(this, QStringLiteral("ＣＳＶファイル(*.csv)|*.csv|vCardファイル(*.vcf)|*.vcf"));
  if (!path) return;
  Label2 = *path;
  auto* mapping = new Form4(this, mainWindow_, Label2);
  mapping->show();
  setEnabled(false);
}

void Form6::Command11_Click() {
  const QString group = Combo1->currentIndex() > 0 ? Combo1->currentText() : QString();
  if (exportAddresses(this, group, Check3->isChecked())) close();
}
