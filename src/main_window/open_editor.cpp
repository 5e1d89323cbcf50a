// The main window's "新規" and "編集".
#include "editor/entry_editor.h"
#include "main_window/main_window.h"

namespace {

void showEditor(MainWindow* mainWindow) {
  mainWindow->setEnabled(false);
  auto* editor = new EntryEditor(mainWindow);
  // An editor that could not show its entry has told the user; closing it enables the main
  // window again.
  if (editor->loaded())
    editor->show();
  else
    editor->close();
}

}  // namespace

void MainWindow::newEntryClicked() {
  editorMode_ = EditorMode::Insert;
  showEditor(this);
}

void MainWindow::editClicked() {
  // An empty list has no entry to edit.
  if (currentEntryId().isEmpty()) return;
  editorMode_ = EditorMode::Update;
  showEditor(this);
}
