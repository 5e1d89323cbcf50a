#pragma once
// What the other windows may ask of the main window. They never touch its controls: they read
// the current entry and the modes here and ask it to refresh its lists after a change.
#include <QString>

class Database;
class QWidget;

// Whether the editor is opened on a new entry or on the current one.
enum class EditorMode { None, Insert, Update };
// A shared book opened with only its access password is read-only.
enum class BookAccess { Full, ReadOnly };

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;

  // The main window itself: children take its place on the screen and enable it when they close.
  virtual QWidget* window() = 0;
  // The book the program works on: the local one, or a shared book in its place.
  virtual Database& book() = 0;
  virtual EditorMode editorMode() const = 0;
  virtual BookAccess access() const = 0;
  // The ID of the current row of the address list; empty on the blank row of an empty list.
  virtual QString currentEntryId() const = 0;

  // After an entry was stored: the address list filled anew (the current row kept when keepRow),
  // then the group list, keeping the group choice by its name.
  virtual void refreshAfterStore(bool keepRow) = 0;
  // After entries or groups changed: the group list (which empties the selection) and the
  // address list filled anew, the current row kept.
  virtual void refreshAll() = 0;
  // The address list filled anew, as it is chosen now.
  virtual void refreshList() = 0;
  // The group list filled anew.
  virtual void refreshGroups() = 0;
  // Unload and load again, as after the settings window switched to a shared book.
  virtual void restart() = 0;
};
