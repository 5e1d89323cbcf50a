#pragma once
// A main window on a small book, with the editor windows found as the user sees them.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "editor/entry_editor.h"
#include "editor/detail_search.h"
#include "editor/group_add.h"
#include "main_window/main_window.h"
#include "platform/flex_grid.h"
#include "platform/row_list.h"
#include "shown_window.h"
#include "window_fixture.h"
#include "list_cells.h"

struct EditorFixture : WindowFixture {
  // A fresh book with the groups 友人, 仕事, 家族 and a loaded main window.
  void setUp() {
    makeBook();
    QVERIFY(loadMainWindow());
    for (const char* group : {"友人", "仕事", "家族"})
      run("INSERT INTO コード (キー,区分) VALUES (?,'メール')", {QString::fromUtf8(group)});
    main->fillGroupFilter();
  }

  void tearDown() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<EntryEditor*>(w) || qobject_cast<DetailSearch*>(w) || qobject_cast<GroupAdd*>(w)) delete w;
    WindowFixture::tearDown();
  }

  void run(const char* sql, const QVariantList& values = {}) { book().execute(QString::fromUtf8(sql), values); }
  int count(const char* table) {
    return book().openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).Fields(0).toInt();
  }
  // The first row of a query as `columns` values, Null as an invalid QVariant; empty when none.
  QVariantList row(const char* sql, const QVariantList& values, int columns) {
    const Recordset rs = book().openRecordset(QString::fromUtf8(sql), values);
    QVariantList fields;
    for (int i = 0; i < columns && !rs.Eof(); ++i) fields << rs.Fields(i);
    return fields;
  }
  // 名前, アドレス, ふりがな, キー, 予備１, 予備２
  QVariantList entry(const QString& id) {
    return row("SELECT 名前,アドレス,ふりがな,キー,予備１,予備２ FROM メール WHERE ID = ?", {id}, 6);
  }
  // The nine detail columns, then メール and 携帯メール.
  QVariantList roster(const QString& id) {
    return row(
        "SELECT 姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２,メール,携帯メール FROM 名簿 WHERE "
        "ID = ?",
        {id}, 11);
  }

  // An entry straight into the book; the main list is refilled. Returns its ID.
  QString addEntry(const QString& name, const QString& address, const QString& key = QStringLiteral(" "),
                   const QVariant& record = QStringLiteral(" "), const QVariant& link = QVariant()) {
    run("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１,予備２) VALUES (?,?,' ',?,?,?)",
        {name, address, key, link, record});
    main->showAddresses();
    return QString::number(book().lastInsertRowId());
  }
  // A roster row with the first of its nine detail columns given; returns its ID.
  QString addRoster(const QStringList& details, const QVariant& mail = QVariant(), const QVariant& mobile = QVariant(),
                    bool spouse = false, const QVariant& reading = QVariant()) {
    QVariantList values;
    for (int i = 0; i < 9; ++i)  // columns not given are Null
      values << (i < details.size() && !details[i].isNull() ? QVariant(details[i]) : QVariant());
    values << mail << mobile << spouse << reading;
    run("INSERT INTO 名簿 "
        "(姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２,メール,携帯メール,配偶者フラグ,ふりがな) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
        values);
    return QString::number(book().lastInsertRowId());
  }

  template <typename W>
  static W* shown() {
    return ::shown<W>();
  }

  EntryEditor* openNew() {
    main->newButton->click();
    return shown<EntryEditor>();
  }
  // "編集" on the entry's row of the main list.
  EntryEditor* openEdit(const QString& id) {
    const RowList* list = main->addressList;
    for (int row = 0; row < list_cells::rows(list); ++row) {
      if (list_cells::text(list, row, 2) == id) {
        main->selectAddressRow(row);
        main->editButton->click();
        return shown<EntryEditor>();
      }
    }
    return nullptr;
  }
  QStringList listed(FlexGrid* grid, int firstRow = 0) const {
    QStringList texts;
    for (int row = firstRow; row < grid->Rows(); ++row) texts << grid->TextMatrix(row, 0);
    return texts;
  }
  // Makes a group of the editor's all-groups list current and assigns it.
  static void assign(EntryEditor* editor, const QString& group) {
    for (int row = 0; row < editor->allGroups->Rows(); ++row)
      if (editor->allGroups->TextMatrix(row, 0) == group) editor->allGroups->setRow(row);
    editor->assignButton->click();
  }
};
