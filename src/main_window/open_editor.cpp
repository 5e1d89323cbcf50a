// The main window's "新規" and "編集".
#include "editor/form2.h"
#include "main_window/form1.h"
#include "platform/flex_grid.h"

namespace {

void showEditor(Form1* mainWindow) {
  mainWindow->setEnabled(false);
  auto* editor = new Form2(mainWindow);
  // An editor that could not show its entry has told the user; closing it enables the main
  // window again.
  if (editor->loaded())
    editor->show();
  else
    editor->close();
}

}  // namespace

void Form1::Command2_Click() {
  Label3 = EditorMode::Insert;
  showEditor(this);
}

void Form1::Command11_Click() {
  // The blank row of an empty list has no entry to edit.
  if (MSFlexGrid1->Text().isEmpty()) return;
  Label3 = EditorMode::Update;
  showEditor(this);
}
