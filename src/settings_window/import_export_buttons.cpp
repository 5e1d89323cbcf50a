// "アドレスインポート" and "アドレスエクスポート".
#include <QCheckBox>
#include <QComboBox>

#include "csv_import/import_preview.h"
#include "platform/database.h"
#include "platform/ui_seams.h"
#include "settings_window/address_export.h"
#include "settings_window/settings_window.h"

void SettingsWindow::importClicked() {
  const std::optional<QString> path =
      seams::fileDialogs().openFile(this, QStringLiteral("ＣＳＶファイル(*.csv)|*.csv|vCardファイル(*.vcf)|*.vcf"));
  if (!path) return;
  importPath_ = *path;
  auto* mapping = new ImportPreview(book_, this, mainWindow_, importPath_);
  mapping->show();
  setEnabled(false);
}

void SettingsWindow::exportClicked() {
  const QString group = exportChoice->currentIndex() > 0 ? exportChoice->currentText() : QString();
  if (exportAddresses(book_, this, group, withDetailsBox->isChecked())) close();
}
